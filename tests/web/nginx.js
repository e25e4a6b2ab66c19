// A session through nginx as doc/serving.md sets it up: the configuration in
// doc/nginx-keyquill.conf, moved to free loopback ports with a certificate
// made for the test, run by a private nginx (no root, no system files) in
// front of `keyquill --serve=127.0.0.1:0`. Headless Chromium loads the page
// over https, its WebSocket goes through nginx's upgrade, the title screen
// appears and a key reaches the program. A WebSocket from another site's
// page is still refused through the proxy.
//
// Usage: node nginx.js PATH/TO/keyquill PATH/TO/nginx-keyquill.conf
// Exit code 77 (skipped) when nginx, openssl or chromium is missing.
'use strict';

const {spawn, execFileSync} = require('node:child_process');
const fs = require('node:fs');
const https = require('node:https');
const http = require('node:http');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const assert = require('node:assert/strict');
const serverProcess = require('./server_process');
const record = require('./test_record');

const [program, configFile] = process.argv.slice(2);
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
if (!program || !configFile) {
  console.error('usage: node nginx.js PATH/TO/keyquill PATH/TO/nginx-keyquill.conf');
  process.exit(2);
}
function found(command) {
  try {
    execFileSync('sh', ['-c', `command -v ${command}`], {stdio: 'ignore'});
    return true;
  } catch {
    return false;
  }
}
for (const [what, there] of [['nginx', found('nginx')],
                             ['openssl', found('openssl')],
                             ['chromium', fs.existsSync(chromium)]]) {
  if (!there) {
    console.log(`SKIPPED: no ${what} (apt-get install ${what})`);
    process.exit(77);
  }
}
const puppeteer = require('puppeteer-core');
const {launchBrowser} = require('./browser_session');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const asRoot = process.getuid && process.getuid() === 0;

const KEY = 'nginx-Class-Key_0123456789';

// As the Debian unit starts it behind a proxy: the key from a file, the
// proxy's public name (here its loopback address, on its own port) and
// the proxy trusted to say the page came over https.
function startServer(dir) {
  const keyFile = path.join(dir, 'class-key');
  fs.writeFileSync(keyFile, KEY + '\n', {mode: 0o600});
  return serverProcess.startServer(program, [
    '--serve=127.0.0.1:0', `--key-file=${keyFile}`, '--allow-host=127.0.0.1',
    '--trusted-proxy=127.0.0.1']);
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.on('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const {port} = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// doc/nginx-keyquill.conf with its ports, upstream and certificate moved
// here; whatever else it says is used as written.
function privateConfig(dir, ports) {
  const replace = (text, pattern, by) => {
    assert.match(text, pattern, `the configuration has ${pattern}`);
    return text.replace(pattern, by);
  };
  let conf = fs.readFileSync(configFile, 'utf8');
  conf = replace(conf, /server 127\.0\.0\.1:8080;/, `server 127.0.0.1:${ports.keyquill};`);
  conf = replace(conf, /listen 80;/, `listen 127.0.0.1:${ports.http};`);
  conf = replace(conf, /listen \[::\]:80;\n/, '');
  conf = replace(conf, /listen 443 ssl;/, `listen 127.0.0.1:${ports.https} ssl;`);
  conf = replace(conf, /listen \[::\]:443 ssl;\n/, '');
  conf = replace(conf, /ssl_certificate \S+;/, `ssl_certificate ${dir}/cert.pem;`);
  conf = replace(conf, /ssl_certificate_key \S+;/, `ssl_certificate_key ${dir}/key.pem;`);
  // Debian's nginx keeps its logs and buffers in system folders: all of
  // them go to the test's folder.
  const temp = ['client_body', 'proxy', 'fastcgi', 'uwsgi', 'scgi']
      .map((t) => `    ${t}_temp_path ${dir}/${t};`).join('\n');
  return `${asRoot ? 'user root;\n' : ''}worker_processes 1;
error_log ${dir}/error.log;
events { worker_connections 64; }
http {
    access_log ${dir}/access.log;
${temp}
${conf}
}
`;
}

async function startNginx(dir, ports) {
  fs.writeFileSync(path.join(dir, 'nginx.conf'), privateConfig(dir, ports));
  const nginx = spawn('nginx', [
    '-e', `${dir}/error.log`, '-p', dir, '-c', `${dir}/nginx.conf`,
    '-g', `daemon off; pid ${dir}/nginx.pid;`,
  ], {stdio: ['ignore', 'inherit', 'inherit']});
  let ended = null;
  nginx.on('exit', (code) => { ended = code; });
  for (let i = 0; i < 100; ++i) {
    if (ended !== null) {
      const log = fs.existsSync(`${dir}/error.log`)
          ? fs.readFileSync(`${dir}/error.log`, 'utf8') : '';
      throw new Error(`nginx ended (${ended}):\n${log}`);
    }
    const up = await new Promise((resolve) => {
      const s = net.connect(ports.https, '127.0.0.1', () => { s.destroy(); resolve(true); });
      s.on('error', () => resolve(false));
    });
    if (up) return nginx;
    await sleep(50);
  }
  throw new Error('nginx never listened');
}

// The status of a request through nginx (an upgrade's too), with the
// headers that matter.
function request(client, url, headers = {}) {
  return new Promise((resolve, reject) => {
    const req = client.request(url, {headers, rejectUnauthorized: false}, (res) => {
      res.resume();
      resolve({status: res.statusCode, location: res.headers.location,
               cookie: res.headers['set-cookie']});
    });
    req.on('upgrade', (res, socket) => {
      socket.destroy();
      resolve({status: res.statusCode});
    });
    req.on('error', reject);
    req.end();
  });
}

function upgrade(url, origin) {
  return request(https, new URL('/session', url), {
    Connection: 'Upgrade', Upgrade: 'websocket', Origin: origin,
    Cookie: `keyquill_key=${KEY}`,
    'Sec-WebSocket-Version': '13',
    'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==',
  });
}

async function waitScreen(page, pattern, what) {
  const end = Date.now() + 10000;
  let text = '';
  while (Date.now() < end) {
    text = await page.evaluate(() => keyquill.screenText());
    if (pattern.test(text)) return text;
    await sleep(20);
  }
  throw new Error(`screen never showed ${what}:\n${text}`);
}

async function main() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'keyquill-nginx-'));
  if (asRoot) fs.chmodSync(dir, 0o755);
  execFileSync('openssl', [
    'req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1',
    '-nodes', '-days', '1', '-subj', '/CN=127.0.0.1',
    '-keyout', `${dir}/key.pem`, '-out', `${dir}/cert.pem`,
  ], {stdio: 'ignore'});
  let server = null;
  let nginx = null;
  let browser = null;
  let failed = false;
  try {
    const started = await startServer(dir);
    server = started.server;
    const ports = {keyquill: started.port, http: await freePort(),
                   https: await freePort()};
    nginx = await startNginx(dir, ports);
    const url = `https://127.0.0.1:${ports.https}/`;

    // Plain http sends the browser to https; the page comes over TLS.
    const plain = await request(http, `http://127.0.0.1:${ports.http}/`);
    assert.equal(plain.status, 301);
    assert.match(plain.location, /^https:\/\//);
    assert.equal((await request(https, url)).status, 403);
    // The key moves into a cookie sent over https alone.
    const opened = await request(https, `${url}?key=${KEY}`);
    assert.deepEqual([opened.status, opened.location, opened.cookie], [303, '/',
      [`keyquill_key=${KEY}; HttpOnly; SameSite=Strict; Path=/; Secure`]]);

    browser = await launchBrowser(puppeteer, chromium, ['--ignore-certificate-errors']);
    const page = await browser.newPage();
    page.on('pageerror', (e) => { throw e; });
    await page.goto(`${url}?key=${KEY}`);
    await waitScreen(page, /Keyquill, Student Program[\s\S]*Press Enter to continue/,
                     'the title screen');
    await page.keyboard.press('Enter');
    await waitScreen(page, /Press Enter to begin/, 'the notice after Enter');
    await browser.close();
    browser = null;

    // The session went through nginx's upgrade, and another site's page
    // gets no WebSocket through it.
    const log = fs.readFileSync(`${dir}/access.log`, 'utf8');
    assert.match(log, /"GET \/session HTTP\/1\.1" 101 /, 'the upgrade in nginx\'s log');
    const host = `127.0.0.1:${ports.https}`;
    assert.deepEqual({
      own: (await upgrade(url, `https://${host}`)).status,
      other: (await upgrade(url, 'https://elsewhere.example')).status,
    }, {own: 101, other: 403});
  } catch (e) {
    failed = true;
    const errors = `${dir}/error.log`;
    if (fs.existsSync(errors)) record.note('nginx error.log', fs.readFileSync(errors, 'utf8'));
    await record.report(e);
  } finally {
    if (browser) await browser.close().catch(() => {});
    for (const child of [nginx, server]) {
      if (!child || child.exitCode !== null) continue;
      child.kill('SIGTERM');
      await new Promise((resolve) => child.once('exit', resolve));
    }
    fs.rmSync(dir, {recursive: true, force: true});
  }
  record.finish(failed);
}

record.guard({deadlineMs: 90000});
main();
