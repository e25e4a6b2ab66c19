// The server against bad clients and faults, without a browser: the class
// key and where it is asked for, the headers of every answer, the session
// cap and a page reloaded at it, a session killed, a flood of connections
// that never upgrade, a trickling request, a message of 1 MiB, and the
// orderly stop. Each gets its documented answer and the server keeps
// serving. (server_attacks.js has the attacks on the stage before a
// session and on the strictness of HTTP.)
//
// Usage: node server_faults.js PATH/TO/keyquill
'use strict';

const {spawn} = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const assert = require('node:assert/strict');
const WebSocket = require('ws');
const serverProcess = require('./server_process');
const record = require('./test_record');

const program = process.argv[2];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const KEY = 'Class-Key_of.room~12abcDEF';

function startServer(args) {
  return serverProcess.startServer(program, args);
}

function request(port, target, headers = {}, method = 'GET') {
  return new Promise((resolve, reject) => {
    const req = http.request({host: '127.0.0.1', port, path: target, method,
                              headers, agent: false}, (res) => {
      let body = '';
      res.on('data', (d) => { body += d; });
      res.on('end', () => resolve({status: res.statusCode, headers: res.headers, body}));
    });
    req.on('upgrade', (res, socket) => {
      socket.destroy();
      resolve({status: res.statusCode, headers: res.headers});
    });
    req.on('error', reject);
    req.end();
  });
}

function safetyHeaders(res) {
  return [res.headers['content-security-policy'],
          res.headers['x-content-type-options'],
          res.headers['referrer-policy']];
}
const SAFE = [
  "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; " +
  "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'",
  'nosniff', 'no-referrer'];

// A session as the page opens it; resolves once the title screen is in.
function openSession(port, {cookie = `keyquill_key=${KEY}`, origin} = {}) {
  return new Promise((resolve, reject) => {
    const headers = {};
    if (cookie) headers.Cookie = cookie;
    const ws = new WebSocket(`ws://127.0.0.1:${port}/session`,
                             {headers, origin: origin || `http://127.0.0.1:${port}`});
    const s = {ws, text: '', closed: null, opened: false};
    ws.on('message', (d) => {
      s.text += d.toString();
      if (/Press Enter to continue/.test(s.text)) resolve(s);
    });
    ws.on('open', () => { s.opened = true; });
    ws.on('close', (code) => { s.closed = code; resolve(s); });
    ws.on('unexpected-response', (req, res) => {
      s.closed = res.statusCode;
      resolve(s);
    });
    ws.on('error', () => {});
  });
}
async function until(what, test, ms = 5000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await test()) return;
    await sleep(20);
  }
  throw new Error(`never: ${what}`);
}
function key(s, code) {
  s.ws.send(`d${code},0,0,0,`);
  s.ws.send(`u${code},0,0,0,`);
}
// A key gets its answer: the run is alive.
async function goesOn(s) {
  s.text = '';
  key(s, 'Enter');
  s.ws.send('dKeyX,0,0,0,x');
  s.ws.send('uKeyX,0,0,0,x');
  await until('the session goes on', () => s.text.length > 0);
}

// A session opened by hand that sends one byte more than a message may
// hold, then reads the close that refuses it and neither answers nor
// closes. Resolves with the socket once the close has come.
function silentAfterTooBig(port) {
  return new Promise((resolve, reject) => {
    const sock = net.connect(port, '127.0.0.1', () => {
      sock.write('GET /session HTTP/1.1\r\nHost: 127.0.0.1:' + port + '\r\n' +
                 'Upgrade: websocket\r\nConnection: Upgrade\r\n' +
                 'Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n' +
                 `Sec-WebSocket-Version: 13\r\nCookie: keyquill_key=${KEY}\r\n\r\n`);
    });
    let got = Buffer.alloc(0);
    let upgraded = false;
    sock.on('data', (d) => {
      got = Buffer.concat([got, d]);
      if (!upgraded) {
        const end = got.indexOf('\r\n\r\n');
        if (end < 0) return;
        upgraded = true;
        got = got.subarray(end + 4);
        const payload = Buffer.alloc(4097, 'K');
        const header = Buffer.from([0x81, 0x80 | 126, 4097 >> 8, 4097 & 0xff, 0, 0, 0, 0]);
        sock.write(Buffer.concat([header, payload]));  // a mask of zeros
      }
      // The server's frames, unmasked: the screen's messages, then the close.
      for (;;) {
        if (got.length < 2) return;
        let size = got[1] & 0x7f;
        let at = 2;
        if (size === 126) {
          if (got.length < 4) return;
          size = got.readUInt16BE(2);
          at = 4;
        } else if (size === 127) {
          if (got.length < 10) return;
          size = Number(got.readBigUInt64BE(2));
          at = 10;
        }
        if (got.length < at + size) return;
        if (got[0] === 0x88) {
          const code = got.readUInt16BE(at);
          if (code === 1009) resolve(sock);
          else reject(new Error(`closed with ${code}`));
          return;
        }
        got = got.subarray(at + size);
      }
    });
    sock.on('error', reject);
  });
}

const {childrenOf} = serverProcess;
// The child whose socket is the server's end of a client's connection.
function processOf(serverPid, serverPort, clientPort) {
  const hex = (n) => n.toString(16).toUpperCase().padStart(4, '0');
  let inode = null;
  for (const line of fs.readFileSync('/proc/net/tcp', 'utf8').split('\n')) {
    const f = line.trim().split(/\s+/);
    if (f[1] && f[1].endsWith(':' + hex(serverPort)) &&
        f[2].endsWith(':' + hex(clientPort))) inode = f[9];
  }
  for (const [pid] of childrenOf(serverPid)) {
    if (serverProcess.socketsOf(pid).includes(`socket:[${inode}]`)) return pid;
  }
  return null;
}

async function keyAndHeaders(port) {
  const cookie = {Cookie: `keyquill_key=${KEY}`};
  const swapped = KEY.replace(/[a-z]/gi, (c) =>
      c === c.toLowerCase() ? c.toUpperCase() : c.toLowerCase());
  const answers = {
    noKey: await request(port, '/'),
    wrongKey: await request(port, '/?key=not-the-class-key-at-all'),
    wrongCase: await request(port, `/?key=${swapped}`),
    wrongCookie: await request(port, '/', {Cookie: 'keyquill_key=' + swapped}),
    rightKey: await request(port, `/?key=${KEY}`),
    page: await request(port, '/', cookie),
    script: await request(port, '/keyquill.js', cookie),
    passwd: await request(port, '/etc/passwd', cookie),
    upward: await request(port, '/../../../etc/passwd', cookie),
    sessionAsPage: await request(port, '/session', cookie),
    post: await request(port, '/', cookie, 'POST'),
  };
  const statuses = Object.fromEntries(
      Object.entries(answers).map(([k, v]) => [k, v.status]));
  assert.deepEqual(statuses, {
    noKey: 403, wrongKey: 403, wrongCase: 403, wrongCookie: 403,
    rightKey: 303, page: 200, script: 200, passwd: 404, upward: 404,
    sessionAsPage: 404, post: 405});
  for (const [name, res] of Object.entries(answers))
    assert.deepEqual(safetyHeaders(res), SAFE, name);
  assert.equal(answers.rightKey.headers.location, '/');
  assert.deepEqual(answers.rightKey.headers['set-cookie'],
                   [`keyquill_key=${KEY}; HttpOnly; SameSite=Strict; Path=/`]);
  assert.match(answers.noKey.body, /needs its class key/);

  const upgrades = {
    foreignOrigin: await openSession(port, {origin: 'http://elsewhere.example'}),
    lookalikeOrigin: await openSession(port, {origin: `http://127.0.0.1:${port}.example`}),
    noKey: await openSession(port, {cookie: null}),
    wrongCase: await openSession(port, {cookie: 'keyquill_key=' + swapped}),
  };
  assert.deepEqual(Object.fromEntries(Object.entries(upgrades).map(
      ([k, v]) => [k, [v.opened, v.closed]])), {
    foreignOrigin: [false, 403], lookalikeOrigin: [false, 403],
    noKey: [false, 403], wrongCase: [false, 403]});
  // Behind a TLS proxy the page's origin is https, with the same host.
  const tls = await openSession(port, {origin: `https://127.0.0.1:${port}`});
  assert.equal(tls.opened, true);
  tls.ws.close();
  await until('the closed session ended', () => tls.closed !== null);
}

async function main() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kq-faults-'));
  const keyFile = path.join(dir, 'key');
  fs.writeFileSync(keyFile, KEY + '\n', {mode: 0o644});
  const refused = spawn(program, ['--serve=127.0.0.1:0', `--key-file=${keyFile}`],
                        {stdio: ['ignore', 'pipe', 'pipe']});
  let refusal = '';
  refused.stderr.on('data', (d) => { refusal += d; });
  const refusedCode = await new Promise((r) => refused.on('exit', r));
  assert.equal(refusedCode, 64);
  assert.match(refusal, /may be read by others/);
  fs.chmodSync(keyFile, 0o600);

  const {server, out, port} = await startServer(
      // The address as the next word, as --help says a value may come.
      ['--serve', '127.0.0.1:0', `--key-file=${keyFile}`, '--max-sessions=2', '--still']);
  assert.ok(!out.includes(KEY), 'the key from the file never printed');
  let failed = false;
  try {
    // A request trickled a byte a second is closed 10 s after it came,
    // whatever else goes on meanwhile.
    const trickle = net.connect(port, '127.0.0.1');
    const trickleStart = Date.now();
    let trickleClosed = false;
    trickle.on('close', () => { trickleClosed = Date.now(); });
    trickle.on('error', () => {});
    const drip = setInterval(() => trickle.write('G'), 1000);

    await keyAndHeaders(port);

    // A request header over 8 KiB is not answered: the connection closes.
    const huge = await new Promise((resolve) => {
      const sock = net.connect(port, '127.0.0.1', () => {
        sock.write(`GET / HTTP/1.1\r\nHost: x\r\nX-Pad: ${'p'.repeat(9000)}\r\n\r\n`);
      });
      let answer = '';
      sock.on('data', (d) => { answer += d; });
      sock.on('close', () => resolve(answer));
      sock.on('error', () => {});
    });
    assert.equal(huge, '');

    // Two sessions at most: the third is told the server is full.
    const a = await openSession(port);
    let b = await openSession(port);
    const full = await openSession(port);
    await until('the full session closed', () => full.closed !== null);
    assert.equal(full.closed, 1013);
    assert.equal(a.closed, null);
    await goesOn(a);
    await goesOn(b);

    // A page reloaded at the cap is never told the server is full: the
    // session it leaves gives its place back as it ends.
    for (let i = 0; i < 5; ++i) {
      const left = b;
      left.ws.close(1001);
      await until('the left session closed', () => left.closed !== null);
      b = await openSession(port);
      assert.equal(b.closed, null, `reloaded at the cap, try ${i + 1}`);
    }
    await goesOn(b);

    // One session killed: it ends alone, and its place comes free.
    const victim = processOf(server.pid, port, b.ws._socket.localPort);
    assert.ok(victim, 'the session\'s process found');
    assert.equal(fs.readFileSync(`/proc/${victim}/comm`, 'utf8'), 'keyquill\n',
                 'the session\'s process by its name');
    assert.match(fs.readFileSync(`/proc/${victim}/status`, 'utf8'), /^SigBlk:\s*0+$/m,
                 'the session\'s process holds no signal of the server\'s');
    process.kill(victim, 'SIGKILL');
    await until('the killed session closed', () => b.closed !== null);
    assert.equal(b.closed, 1006);
    await goesOn(a);
    await until('the killed process reaped',
                () => !childrenOf(server.pid).some(([pid]) => pid === victim));
    const c = await openSession(port);
    assert.equal(c.closed, null, 'a new session in the freed place');

    // A message of 1 MiB closes its session as too big, and the client
    // hears why even while it is still sending: the rest is read, never
    // reset. Sent right after the session opens too, which is when a
    // reset used to cost the close frame.
    c.ws.send('d' + 'K'.repeat(1 << 20));
    await until('the big message refused', () => c.closed !== null);
    assert.equal(c.closed, 1009);
    for (let i = 0; i < 5; ++i) {
      const closed = await new Promise((resolve) => {
        const ws = new WebSocket(`ws://127.0.0.1:${port}/session`,
                                 {headers: {Cookie: `keyquill_key=${KEY}`},
                                  origin: `http://127.0.0.1:${port}`});
        ws.on('open', () => ws.send('d' + 'K'.repeat(1 << 20)));
        ws.on('close', resolve);
        ws.on('error', () => {});
      });
      assert.equal(closed, 1009, `big message at open, try ${i + 1}`);
    }

    // A session refused a message too big to a client that never answers
    // the close: its place is free at once, and the client is dropped
    // within about a second.
    const silent = await silentAfterTooBig(port);
    const told = Date.now();
    let dropped = null;
    silent.on('close', () => { dropped = Date.now() - told; });
    const e = await openSession(port);
    assert.equal(e.closed, null, 'a session beside one that lingers');
    await until('the silent client dropped', () => dropped !== null, 5000);
    assert.ok(dropped < 2500, `dropped ${dropped} ms after the close`);
    // Its place comes free only once its process has seen the connection
    // go, which a new session's upgrade can beat: that is waited for.
    const ePid = processOf(server.pid, port, e.ws._socket.localPort);
    e.ws.terminate();
    await until('the dropped session\'s process gone',
                () => !childrenOf(server.pid).some(([pid]) => pid === ePid));

    // A closed session's process ends at once.
    const d = await openSession(port);
    assert.equal(d.closed, null, 'a session after the big messages');
    const dPid = processOf(server.pid, port, d.ws._socket.localPort);
    d.ws.terminate();
    await until('a closed session\'s process gone',
                () => !childrenOf(server.pid).some(([pid]) => pid === dPid), 1500);

    // The trickle's deadline is the connection's, not one request's.
    await until('the trickling request closed', () => trickleClosed, 15000);
    clearInterval(drip);
    const trickled = trickleClosed - trickleStart;
    assert.ok(trickled > 9000 && trickled < 12000, `trickle closed after ${trickled} ms`);

    // 1,000 connections that never ask for anything: none costs a
    // process, the session already open goes on, and a page is served
    // while they hold on (the connection that waited longest makes room).
    const flood = [];
    for (let i = 0; i < 1000; ++i) {
      const sock = net.connect(port, '127.0.0.1');
      sock.on('error', () => {});
      flood.push(sock);
    }
    await Promise.all(flood.map((sock) => new Promise((r) => {
      sock.once('connect', r);
      sock.once('close', r);
    })));
    await sleep(300);
    const during = childrenOf(server.pid).length;
    assert.ok(during <= 2, `children during the flood: ${during}`);
    await goesOn(a);
    assert.equal((await request(port, `/?key=${KEY}`)).status, 303,
                 'a page served during the flood');
    for (const sock of flood) sock.destroy();

    // The stop: every session told the server stopped, nothing left.
    const children = childrenOf(server.pid).map(([pid]) => pid);
    const exited = new Promise((r) => server.once('exit', r));
    server.kill('SIGTERM');
    await exited;
    await until('the last session told', () => a.closed !== null);
    assert.equal(a.closed, 1001);
    await sleep(200);
    assert.deepEqual(children.filter((pid) => fs.existsSync(`/proc/${pid}`)), []);
  } catch (e) {
    failed = true;
    await record.report(e);
  } finally {
    server.kill('SIGKILL');
    fs.rmSync(dir, {recursive: true, force: true});
  }
  record.finish(failed);
}

record.guard({deadlineMs: 110000});
main();
