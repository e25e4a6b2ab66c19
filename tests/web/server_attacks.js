// The server against a hostile network, over node's own sockets: 200
// clients without the key holding connections and asking every 8 s while
// a student loads the page, and one with the key that keeps its
// connection asking (closed at the connection's deadline all the same); requests meant to mislead (a redirect to
// another site, a body in disguise, doubled or short headers, another
// site's name pointed at this machine); a session sent endless empty
// frames of one message that never answers the server's close; and the
// class key on loopback by default. None of the attacks may cost a
// process.
//
// Usage: node server_attacks.js PATH/TO/keyquill
'use strict';

const {spawn} = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const assert = require('node:assert/strict');
const serverProcess = require('./server_process');
const record = require('./test_record');

const program = process.argv[2];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const KEY = 'Attacked-Class_Key.0123456789';
const {childrenOf} = serverProcess;

function get(port, target, headers = {}) {
  return new Promise((resolve) => {
    const req = http.request({host: '127.0.0.1', port, path: target, headers,
                              agent: false, timeout: 5000}, (res) => {
      res.resume();
      res.on('end', () => resolve({status: res.statusCode, headers: res.headers}));
    });
    req.on('timeout', () => req.destroy());
    req.on('error', () => resolve({status: 0}));
    req.end();
  });
}

// An honest student's page load: the address with the key, then the page
// and its script with the cookie.
async function pageLoad(port) {
  const opened = await get(port, `/?key=${KEY}`);
  if (opened.status !== 303) return false;
  const cookie = {Cookie: opened.headers['set-cookie'][0].split(';')[0]};
  return (await get(port, '/', cookie)).status === 200 &&
         (await get(port, '/keyquill.js', cookie)).status === 200;
}

// A client without the key that holds a keep-alive connection and sends
// `HEAD /` every 8 s (at once, or first after 8 s), connecting again
// whenever the server closes it.
function attacker(port, waitFirst, stats) {
  let stopped = false;
  let sock = null;
  let timer = null;
  const connect = () => {
    if (stopped) return;
    sock = net.connect(port, '127.0.0.1');
    const ask = () => sock.write('HEAD / HTTP/1.1\r\nHost: 127.0.0.1:' + port + '\r\n\r\n');
    sock.on('connect', () => {
      ++stats.connections;
      if (!waitFirst) ask();
      timer = setInterval(ask, 8000);
    });
    sock.on('data', (d) => {
      const m = /^HTTP\/1\.1 (\d+)/.exec(String(d));
      if (m) stats.answers[m[1]] = (stats.answers[m[1]] || 0) + 1;
    });
    sock.on('error', () => {});
    sock.on('close', () => {
      clearInterval(timer);
      setTimeout(connect, 50);
    });
  };
  connect();
  return () => {
    stopped = true;
    clearInterval(timer);
    if (sock) sock.destroy();
  };
}

// A client with the key that keeps one connection and asks for the page
// every 3 s: answered each time, but the deadline is the connection's,
// so it is closed 10 s after it came whatever it asks.
function keptAlive(port) {
  return new Promise((resolve) => {
    const start = Date.now();
    const sock = net.connect(port, '127.0.0.1');
    let answers = 0;
    const ask = () => sock.write(`HEAD / HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n` +
                                 `Cookie: keyquill_key=${KEY}\r\n\r\n`);
    const timer = setInterval(ask, 3000);
    sock.on('connect', ask);
    sock.on('data', (d) => { answers += (String(d).match(/^HTTP\/1\.1 200/mg) || []).length; });
    sock.on('error', () => {});
    sock.on('close', () => {
      clearInterval(timer);
      resolve({answers, closedAfterMs: Date.now() - start});
    });
  });
}

async function heldConnections(port, server) {
  const kept = keptAlive(port);
  const stats = {connections: 0, answers: {}};
  const stops = [];
  for (let i = 0; i < 200; ++i) stops.push(attacker(port, i % 2 === 1, stats));
  let most = 0;
  const watch = setInterval(() => {
    most = Math.max(most, childrenOf(server.pid).length);
  }, 100);
  await sleep(1000);
  let loaded = 0;
  const loads = 25;
  for (let i = 0; i < loads; ++i) {
    if (await pageLoad(port)) ++loaded;
    await sleep(400);
  }
  clearInterval(watch);
  for (const stop of stops) stop();
  const summary = `attackers: ${stats.connections} connections, answers ` +
      `${JSON.stringify(stats.answers)}; page loads ${loaded} of ${loads}`;
  record.note('test', summary);
  console.log(summary);
  assert.ok(loaded >= 0.95 * loads, `page loads during the attack: ${loaded} of ${loads}`);
  assert.deepEqual(Object.keys(stats.answers), ['403']);
  // Each connection is closed after its refusal: they had to come again.
  assert.ok(stats.connections > 2 * 200, `attackers' connections: ${stats.connections}`);
  assert.equal(most, 0, 'a process for a client without the key');
  const {answers, closedAfterMs} = await kept;
  assert.ok(answers >= 3 && closedAfterMs > 9000 && closedAfterMs < 12000,
            `kept alive: ${answers} answers, closed after ${closedAfterMs} ms`);
}

// What the server sends back to `request` (raw bytes), whole: it must
// close the connection after a refusal.
function exchange(port, request) {
  return new Promise((resolve) => {
    const sock = net.connect(port, '127.0.0.1', () => sock.write(request));
    let answer = '';
    const timer = setTimeout(() => { sock.destroy(); resolve({answer, closed: false}); }, 3000);
    sock.on('data', (d) => { answer += d; });
    sock.on('error', () => {});
    sock.on('close', () => { clearTimeout(timer); resolve({answer, closed: true}); });
  });
}

async function misleadingRequests(port, server) {
  const host = `Host: 127.0.0.1:${port}\r\n`;
  const cookie = `Cookie: keyquill_key=${KEY}\r\n`;
  const ws = 'Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n';
  const wsKey = 'Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n';
  const origin = `Origin: http://127.0.0.1:${port}\r\n`;
  const cases = {
    openRedirect: `GET //evil.example/x?key=${KEY} HTTP/1.1\r\n${host}Connection: close\r\n\r\n`,
    xchunked: `GET / HTTP/1.1\r\n${host}${cookie}Transfer-Encoding: xchunked\r\n\r\n`,
    twoOrigins: `GET /session HTTP/1.1\r\n${host}${origin}Origin: http://evil.example\r\n` +
                `${cookie}${ws}${wsKey}\r\n`,
    twoKeys: `GET /session HTTP/1.1\r\n${host}${origin}${cookie}${ws}${wsKey}` +
             'Sec-WebSocket-Key: AAAAAAAAAAAAAAAAAAAAAA==\r\n\r\n',
    shortKey: `GET /session HTTP/1.1\r\n${host}${origin}${cookie}${ws}` +
              'Sec-WebSocket-Key: c2hvcnQ=\r\n\r\n',
    rebinding: `GET /session HTTP/1.1\r\nHost: evil.example:${port}\r\n` +
               `Origin: http://evil.example:${port}\r\n${cookie}${ws}${wsKey}\r\n`,
  };
  const got = {};
  for (const [name, request] of Object.entries(cases)) {
    const {answer, closed} = await exchange(port, request);
    const status = Number((/^HTTP\/1\.1 (\d+)/.exec(answer) || [0, 0])[1]);
    const location = (/\r\nLocation: ([^\r]*)/i.exec(answer) || [null, null])[1];
    got[name] = {status, closed, ...(location ? {location} : {})};
  }
  record.note('test', `misleading requests: ${JSON.stringify(got)}`);
  assert.deepEqual(got, {
    openRedirect: {status: 303, closed: true, location: '/'},
    xchunked: {status: 400, closed: true},
    twoOrigins: {status: 400, closed: true},
    twoKeys: {status: 400, closed: true},
    shortKey: {status: 400, closed: true},
    rebinding: {status: 403, closed: true},
  });
  assert.equal(childrenOf(server.pid).length, 0, 'a process for a refused request');
}

// The CPU seconds process `pid` has used; null once it is gone.
function cpuSeconds(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return (Number(fields[11]) + Number(fields[12])) / 100;
  } catch {
    return null;
  }
}

// A session sent one message's first frame and then empty continuation
// frames as fast as the socket takes them, never answering a close.
function endlessFrames(port, server) {
  return new Promise((resolve, reject) => {
    const sock = net.connect(port, '127.0.0.1', () => {
      sock.write(`GET /session HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n` +
                 'Upgrade: websocket\r\nConnection: Upgrade\r\n' +
                 'Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n' +
                 `Sec-WebSocket-Version: 13\r\nCookie: keyquill_key=${KEY}\r\n\r\n`);
    });
    const empty = Buffer.from([0x00, 0x80, 0, 0, 0, 0]);  // masked, no payload
    const burst = Buffer.concat(Array(2000).fill(empty));
    let got = Buffer.alloc(0);
    let upgraded = false;
    let pid = null;
    let closeAt = null;
    let code = null;
    let cpu = null;  // the session's, last seen
    const watch = setInterval(() => {
      const now = pid && cpuSeconds(pid);
      if (now !== null) cpu = now;
    }, 50);
    const flood = () => {
      while (!sock.destroyed && sock.write(burst)) {}
    };
    sock.on('drain', flood);
    sock.on('data', (d) => {
      got = Buffer.concat([got, d]);
      if (!upgraded) {
        const end = got.indexOf('\r\n\r\n');
        if (end < 0) return;
        upgraded = true;
        got = got.subarray(end + 4);
        const [child] = childrenOf(server.pid);
        pid = child && child[0];
        sock.write(Buffer.from([0x01, 0x81, 0, 0, 0, 0, 0x64]));  // "d", not final
        flood();
      }
      for (;;) {
        if (got.length < 2) return;
        let size = got[1] & 0x7f;
        let at = 2;
        if (size === 126) {
          if (got.length < 4) return;
          size = got.readUInt16BE(2);
          at = 4;
        }
        if (got.length < at + size) return;
        if (got[0] === 0x88 && closeAt === null) {
          code = got.readUInt16BE(at);
          closeAt = Date.now();
        }
        got = got.subarray(at + size);
      }
    });
    sock.on('error', () => {});
    sock.on('close', () => {
      clearInterval(watch);
      if (closeAt === null) return reject(new Error('closed without a close frame'));
      resolve({code, droppedMs: Date.now() - closeAt, cpu});
    });
    setTimeout(() => { sock.destroy(); }, 15000);
  });
}

async function loopbackKey() {
  const run = (args) => new Promise((resolve) => {
    const p = spawn(program, args, {stdio: ['ignore', 'pipe', 'pipe']});
    let out = '';
    p.stdout.on('data', (d) => {
      out += d;
      if (/serving on/.test(out)) p.kill('SIGTERM');
    });
    p.stderr.on('data', (d) => { out += d; });
    p.on('exit', (code) => resolve({code, out}));
  });
  const plain = await run(['--serve=127.0.0.1:0']);
  assert.match(plain.out, /serving on http:\/\/127\.0\.0\.1:\d+\/\?key=[A-Za-z0-9_-]{32}\n/);
  const refusals = {
    keylessBeyondLoopback: await run(['--serve=0.0.0.0:0', '--without-key']),
    hostWithPort: await run(['--serve=127.0.0.1:0', '--allow-host=class.example:443']),
    proxyByName: await run(['--serve=127.0.0.1:0', '--trusted-proxy=proxy.example']),
  };
  assert.deepEqual(Object.fromEntries(Object.entries(refusals).map(
      ([k, v]) => [k, [v.code, v.out.split('\n')[0]]])), {
    keylessBeyondLoopback: [64, 'keyquill: --without-key is for a loopback address only ' +
        '(such as 127.0.0.1:8080): beyond this machine every request needs the class key'],
    hostWithPort: [64, 'keyquill: --allow-host takes a host name or an address (an IPv6 ' +
        "one in brackets), without a port, not 'class.example:443'"],
    proxyByName: [64, "keyquill: --trusted-proxy takes an IP address, not 'proxy.example'"],
  });
}

async function main() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kq-attacks-'));
  const keyFile = path.join(dir, 'key');
  fs.writeFileSync(keyFile, KEY + '\n', {mode: 0o600});
  let server = null;
  let failed = false;
  try {
    await loopbackKey();
    const started = await serverProcess.startServer(
        program, ['--serve=127.0.0.1:0', `--key-file=${keyFile}`]);
    server = started.server;
    const {port} = started;
    await heldConnections(port, server);
    await misleadingRequests(port, server);
    const endless = await endlessFrames(port, server);
    record.note('test', `endless empty frames: ${JSON.stringify(endless)}`);
    console.log(`endless empty frames: ${JSON.stringify(endless)}`);
    assert.equal(endless.code, 1009);
    assert.ok(endless.droppedMs < 2500, `dropped ${endless.droppedMs} ms after the close`);
    assert.ok(endless.cpu !== null && endless.cpu < 0.5, `session CPU ${endless.cpu} s`);
  } catch (e) {
    failed = true;
    await record.report(e);
  } finally {
    if (server) server.kill('SIGKILL');
    fs.rmSync(dir, {recursive: true, force: true});
  }
  record.finish(failed);
}

record.guard({deadlineMs: 55000});
main();
