// The server's sessions against its limit of open files: a --max-sessions
// the limit cannot hold is refused at start, clearly; every session it
// accepted under a low limit is served, and the one past them is told the
// server is full; a soft limit below the hard one is raised.
//
// Usage: node server_limits.js PATH/TO/keyquill
'use strict';

const {spawn} = require('node:child_process');
const assert = require('node:assert/strict');
const WebSocket = require('ws');
const serverProcess = require('./server_process');
const record = require('./test_record');

const program = process.argv[2];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// `program` with its open files limited to soft:hard.
function limited(soft, hard, args) {
  return ['prlimit', [`--nofile=${soft}:${hard}`, program, ...args]];
}

function refusal(soft, hard, args) {
  return new Promise((resolve) => {
    const [command, words] = limited(soft, hard, args);
    const run = spawn(command, words, {stdio: ['ignore', 'pipe', 'pipe']});
    let said = '';
    run.stderr.on('data', (d) => { said += d; });
    run.stdout.on('data', (d) => { said += d; });
    const timer = setTimeout(() => run.kill('SIGTERM'), 3000);
    run.on('exit', (code) => {
      clearTimeout(timer);
      resolve({code, said});
    });
  });
}

// A session; resolves with its close code, or null once its title is in.
function session(url) {
  return new Promise((resolve) => {
    const origin = url.replace(/\/\?key=.*$/, '');
    const ws = new WebSocket(origin.replace(/^http/, 'ws') + '/session',
                             {origin, headers: {Cookie: `keyquill_key=${new URL(url).searchParams.get('key')}`}});
    let text = '';
    ws.on('open', () => ws.send('o'));  // the page's settings: none
    ws.on('message', (d) => {
      text += d;
      if (/Press Enter to continue/.test(text)) resolve({ws, closed: null});
    });
    ws.on('close', (code) => resolve({ws, closed: code}));
    ws.on('unexpected-response', (req, res) => resolve({ws, closed: res.statusCode}));
    ws.on('error', () => {});
  });
}

// Opens `count` sessions one after another on a server started under
// soft:hard; resolves with their close codes (null: served) and one more's.
async function fill(soft, hard, maxSessions, count) {
  const [command, words] = limited(soft, hard, ['--serve=127.0.0.1:0',
                                                `--max-sessions=${maxSessions}`, '--still']);
  const {server, url} = await serverProcess.startServer(command, words);
  const open = [];
  try {
    for (let i = 0; i < count; ++i) open.push(await session(url));
    const past = await session(url);
    open.push(past);
    return open.map((s) => s.closed);
  } finally {
    for (const s of open) s.ws.terminate();
    server.kill('SIGKILL');
    await sleep(100);
  }
}

async function main() {
  let failed = false;
  try {
    // With 40 files at most: 64 sessions cannot be held, and the server
    // says how many can.
    const refused = await refusal(40, 40, ['--serve=127.0.0.1:0', '--max-sessions=64']);
    record.note('test', `refused: ${refused.code} ${refused.said}`);
    console.log(refused.said.trim());
    assert.equal(refused.code, 64);
    const m = /--max-sessions=64 needs (\d+) open files .* may open 40 .* give at most (\d+) sessions/
        .exec(refused.said);
    assert.ok(m, refused.said);
    const most = Number(m[2]);
    assert.ok(most >= 4 && most < 40, `at most ${most}`);

    // As many as it says: all served, and the one past them told so.
    const codes = await fill(40, 40, most, most);
    console.log(`under 40 files, ${most} sessions: ${JSON.stringify(codes)}`);
    assert.deepEqual(codes, [...Array(most).fill(null), 1013]);

    // A soft limit of 40 with room above it: raised, so that more
    // sessions than 40 files could hold are all served.
    const raised = await fill(40, 4096, 64, 40);
    console.log(`soft 40, hard 4096, 40 sessions: ${raised.filter((c) => c === null).length} served`);
    assert.deepEqual(raised.slice(0, 40), Array(40).fill(null));
  } catch (e) {
    failed = true;
    await record.report(e);
  }
  record.finish(failed);
}

record.guard({deadlineMs: 80000});
main();
