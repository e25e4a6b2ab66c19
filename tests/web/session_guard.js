// A session against its own client turned hostile, and what a session's
// process can reach: a flood of keys or typed text is closed with 1008,
// its memory flat, while the class beside it goes on typing; a session's
// process cannot be traced or read by the same user, holds /dev/null for
// 0-2, leads a session of its own, runs under its seccomp filter and is
// the first the kernel ends when memory runs out.
//
// Usage: node session_guard.js PATH/TO/keyquill
'use strict';

const {spawnSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const assert = require('node:assert/strict');
const WebSocket = require('ws');
const serverProcess = require('./server_process');
const record = require('./test_record');

const program = process.argv[2];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const KEY = 'Guarded-class_key.0123456789';
// The most a flooded session's process may hold, resident.
const MEMORY_CEILING_KB = 64 * 1024;
// Under AddressSanitizer freed memory waits in a quarantine of up to
// 256 MiB before it is used again, so what a session holds says nothing of
// its own bound there (the build without it checks that); and its filter is
// left out, since the sanitizer's runtime makes calls of its own.
function sanitized(pid) {
  return fs.readFileSync(`/proc/${pid}/maps`, 'utf8').includes('libasan');
}

async function until(what, test, ms = 10000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await test()) return;
    await sleep(20);
  }
  throw new Error(`never: ${what}`);
}

// A session as the page opens it; resolves once the title screen is in.
function openSession(port) {
  return new Promise((resolve) => {
    const ws = new WebSocket(`ws://127.0.0.1:${port}/session`,
                             {headers: {Cookie: `keyquill_key=${KEY}`},
                              origin: `http://127.0.0.1:${port}`,
                              perMessageDeflate: false});
    const s = {ws, text: '', closed: null, received: 0};
    ws.on('message', (d) => {
      s.text += d.toString();
      s.received += d.length;
      if (/Press Enter to continue/.test(s.text)) resolve(s);
    });
    ws.on('close', (code) => { s.closed = code; resolve(s); });
    ws.on('unexpected-response', (req, res) => {
      s.closed = res.statusCode;
      resolve(s);
    });
    ws.on('error', () => {});
  });
}

// A key gets its answer: the run is alive.
async function goesOn(s) {
  s.text = '';
  s.ws.send('dEnter,0,0,0,');
  s.ws.send('uEnter,0,0,0,');
  s.ws.send('dKeyX,0,0,0,x');
  s.ws.send('uKeyX,0,0,0,x');
  await until('the session answers', () => s.text.length > 0);
}

function status(pid) {
  const text = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  const field = (name) => (new RegExp(`^${name}:\\s*(.*)$`, 'm').exec(text) || [])[1];
  return {rssKb: Number.parseInt(field('VmRSS'), 10),
          hwmKb: Number.parseInt(field('VmHWM'), 10),
          noNewPrivs: field('NoNewPrivs'), seccomp: field('Seccomp')};
}

// Sends `message` as fast as the session takes it (keeping a little in
// the client's own buffer) for `ms` or until it closes, reading its
// answers, and samples the session's memory. Resolves with the messages
// the session took and the highest VmHWM seen.
async function flood(s, pid, message, ms, burst = Infinity) {
  let sent = 0;
  let hwmKb = 0;
  const sample = () => {
    try {
      const now = status(pid).hwmKb;
      if (Number.isFinite(now)) hwmKb = Math.max(hwmKb, now);
    } catch {}  // the process has ended (a zombie has no memory fields)
  };
  const sampler = setInterval(sample, 5);
  const end = Date.now() + ms;
  while (Date.now() < end && s.closed === null) {
    // A socket the server has reset takes sends without buffering them
    // until its close is seen: a bounded number a turn.
    for (let i = 0; i < Math.min(10000, burst) && s.ws.bufferedAmount < 256 * 1024 &&
         s.ws.readyState === WebSocket.OPEN; ++i) {
      s.ws.send(message);
      ++sent;
    }
    if (burst === Infinity) await new Promise((r) => setImmediate(r));
    else await sleep(10);
  }
  sample();
  clearInterval(sampler);
  const taken = sent - Math.ceil(s.ws.bufferedAmount / (message.length + 6));
  return {taken, hwmKb};
}

async function floods(server, port) {
  const neighbour = await openSession(port);
  assert.equal(neighbour.closed, null);
  // Keys sent as fast as the session takes them, key messages or typed
  // text (many keys a message): a page never has more than a few keys
  // waiting, so the session is closed as flooded. Sent in bursts just
  // short of that, for seconds: the session takes them all at its own
  // pace, its memory flat. Either way the class beside it goes on.
  const cases = [
    {name: 'keys', message: 'dKeyA,0,0,0,a', ms: 20000, closed: 1008},
    {name: 'typed text', message: 't' + 'a'.repeat(64), ms: 20000, closed: 1008},
    {name: 'bursts of keys', message: 'dKeyA,0,0,0,a', ms: 8000, burst: 500,
     closed: null},
  ];
  for (const {name, message, ms, burst, closed} of cases) {
    const s = await openSession(port);
    const pid = serverProcess.newestChildOf(server.pid);
    const ceilingKb = sanitized(pid) ? Infinity : MEMORY_CEILING_KB;
    const started = Date.now();
    const flooding = flood(s, pid, message, ms, burst);
    await goesOn(neighbour);
    const {taken, hwmKb} = await flooding;
    if (closed !== null) await until(`the ${name} flood closed`, () => s.closed !== null);
    const seen = `${name}: closed ${s.closed} after ${Date.now() - started} ms, ` +
                 `${taken} messages taken, VmHWM ${hwmKb} kB`;
    record.note('test', seen);
    console.log(seen);
    assert.equal(s.closed, closed, name);
    assert.ok(hwmKb > 0 && hwmKb < ceilingKb, `${name}: VmHWM ${hwmKb} kB`);
    if (closed === null) {
      assert.ok(taken > 100000, `${name}: ${taken} messages taken`);
      s.ws.terminate();
    }
    await goesOn(neighbour);
  }
  neighbour.ws.terminate();
}

// Whether a process of this user without CAP_SYS_PTRACE (root's own
// dropped) may see where `pid`'s descriptors lead, which the kernel
// allows only a process that may trace it.
// As root, the server runs without it too: a process is traced only by
// one that holds every capability it holds.
const WITHOUT_PTRACE = process.getuid() === 0
    ? ['setpriv', '--bounding-set=-sys_ptrace', '--inh-caps=-sys_ptrace']
    : [];
function readableByItsUser(pid) {
  const command = [...WITHOUT_PTRACE, 'readlink', `/proc/${pid}/fd/0`];
  return spawnSync(command[0], command.slice(1), {stdio: 'ignore'}).status === 0;
}

function sessionId(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[3]);
}

async function walls(server, port) {
  const s = await openSession(port);
  assert.equal(s.closed, null);
  const pid = serverProcess.newestChildOf(server.pid);
  const seen = status(pid);
  const fds = process.getuid() === 0
      ? [0, 1, 2].map((fd) => fs.readlinkSync(`/proc/${pid}/fd/${fd}`))
      : null;
  const found = {
    noNewPrivs: seen.noNewPrivs, seccomp: seen.seccomp,
    ownSession: sessionId(pid) === pid && sessionId(server.pid) !== pid,
    serverReadable: readableByItsUser(server.pid),
    sessionReadable: readableByItsUser(pid),
    oomScoreAdj: fs.readFileSync(`/proc/${pid}/oom_score_adj`, 'utf8').trim(),
  };
  console.log(JSON.stringify({...found, fds}));
  assert.deepEqual(found, {noNewPrivs: '1', seccomp: sanitized(pid) ? '0' : '2',
                           ownSession: true,
                           serverReadable: true, sessionReadable: false,
                           oomScoreAdj: '500'});
  if (fds) assert.deepEqual(fds, ['/dev/null', '/dev/null', '/dev/null']);
  await goesOn(s);
  s.ws.terminate();
}

async function main() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kq-guard-'));
  const keyFile = path.join(dir, 'key');
  fs.writeFileSync(keyFile, KEY + '\n', {mode: 0o600});
  const args = [program, '--serve=127.0.0.1:0', `--key-file=${keyFile}`, '--still'];
  const command = [...WITHOUT_PTRACE, ...args];
  const {server, port} = await serverProcess.startServer(command[0], command.slice(1));
  let failed = false;
  try {
    await walls(server, port);
    await floods(server, port);
  } catch (e) {
    failed = true;
    await record.report(e);
  } finally {
    server.kill('SIGKILL');
    fs.rmSync(dir, {recursive: true, force: true});
  }
  record.finish(failed);
}

record.guard({deadlineMs: 60000});
main();
