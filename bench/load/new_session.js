// The cost of a new session, one at a time: from the WebSocket's connect
// to the first message that draws the screen, as the page opens it (its
// settings sent at once). Beside it the same walk to a bare WebSocket
// server in this node process that answers every new socket with one
// message: the floor of the client and the loopback.
//
// Usage: node new_session.js PATH/TO/keyquill [--sessions=N] [--label=TEXT]
// Prints one JSON line: {label, sessions, median_ms, p90_ms, max_ms,
// bare_median_ms, ratio}.
'use strict';

const {spawn} = require('node:child_process');
const WebSocket = require('ws');

const options = {keyquill: 'build/keyquill', sessions: 200, label: ''};
for (const arg of process.argv.slice(2)) {
  let m;
  if ((m = /^--sessions=(\d+)$/.exec(arg))) options.sessions = Number(m[1]);
  else if ((m = /^--label=(.*)$/.exec(arg))) options.label = m[1];
  else if (!arg.startsWith('--')) options.keyquill = arg;
  else throw new Error(`unknown option ${arg}`);
}

function startServer() {
  return new Promise((resolve, reject) => {
    const args = ['--serve=127.0.0.1:0', `--max-sessions=${options.sessions + 8}`];
    const server = spawn(options.keyquill, args, {stdio: ['ignore', 'pipe', 'inherit']});
    let out = '';
    server.stdout.on('data', (d) => {
      out += d;
      const m = /serving on (http:\/\/\S+)/.exec(out);
      if (m) resolve({server, url: new URL(m[1])});
    });
    server.on('exit', (code) => reject(new Error(`server ended: ${code}`)));
  });
}

// ms from the start of the connect to the first message; `settings` is
// sent on open, as the page does.
function firstMessage(address, headers, settings) {
  return new Promise((resolve, reject) => {
    const start = performance.now();
    const ws = new WebSocket(address, {headers, perMessageDeflate: false});
    ws.once('open', () => { if (settings) ws.send(settings); });
    ws.once('message', () => {
      const ms = performance.now() - start;
      ws.terminate();
      resolve(ms);
    });
    ws.once('close', (code) => reject(new Error(`closed before a message: ${code}`)));
    ws.once('error', reject);
  });
}

function stats(samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return {median: at(0.5), p90: at(0.9), max: sorted[sorted.length - 1]};
}

async function bare() {
  const wss = new WebSocket.Server({host: '127.0.0.1', port: 0, perMessageDeflate: false});
  await new Promise((r) => wss.once('listening', r));
  wss.on('connection', (ws) => ws.send('screen'));
  const address = `ws://127.0.0.1:${wss.address().port}/session`;
  const samples = [];
  for (let i = 0; i < options.sessions; ++i)
    samples.push(await firstMessage(address, {}, null));
  wss.close();
  return stats(samples);
}

async function main() {
  const {server, url} = await startServer();
  const key = url.searchParams.get('key');
  const origin = `http://${url.host}`;
  const headers = {Origin: origin};
  if (key) headers.Cookie = `keyquill_key=${key}`;
  const samples = [];
  try {
    for (let i = 0; i < options.sessions; ++i) {
      samples.push(await firstMessage(`ws://${url.host}/session`, headers, 'o'));
      // The session's process ends before the next one starts, so that
      // each is measured alone.
      await new Promise((r) => setTimeout(r, 20));
    }
  } finally {
    server.kill('SIGTERM');
  }
  const ours = stats(samples);
  const floor = await bare();
  const round = (x) => +x.toFixed(3);
  console.log(JSON.stringify({
    label: options.label, sessions: options.sessions,
    median_ms: round(ours.median), p90_ms: round(ours.p90), max_ms: round(ours.max),
    bare_median_ms: round(floor.median), ratio: round(ours.median / floor.median)}));
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
