// The program's server as the web tests start and watch it.
'use strict';

const {spawn} = require('node:child_process');
const fs = require('node:fs');
const record = require('./test_record');

let servers = 0;

// Starts `program` with `args` and resolves once it has printed the address
// it serves: {server, out, url, port}. What it and its sessions print goes
// into the test's record.
function startServer(program, args) {
  return new Promise((resolve, reject) => {
    const server = spawn(program, args, {stdio: ['ignore', 'pipe', 'pipe']});
    const label = `server ${++servers}`;
    record.note(label, `started (pid ${server.pid}): ${args.join(' ')}`);
    record.watchStream(server.stdout, label);
    record.watchStream(server.stderr, `${label} stderr`);
    let out = '';
    server.stdout.on('data', (d) => {
      out += d;
      const m = /Keyquill is serving on (http:\/\/\S+)/.exec(out);
      if (m) resolve({server, out, url: m[1], port: Number(new URL(m[1]).port)});
    });
    server.on('exit', (code, signal) => {
      record.note(label, `ended: ${signal || code}`);
      reject(new Error(`server ended: ${signal || code}`));
    });
  });
}

// The children of process `pid`, from /proc: [pid, state].
function childrenOf(pid) {
  const found = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(fields[1]) === pid) found.push([Number(entry), fields[0]]);
    } catch {}
  }
  return found;
}

// The child of `pid` started last: the session of the page opened last,
// once its screen shows.
function newestChildOf(pid) {
  let newest = null;
  for (const [child] of childrenOf(pid)) {
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${child}/stat`, 'utf8');
    } catch {
      continue;  // ended since the list was made
    }
    const started = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[19]);
    if (!newest || started >= newest.started) newest = {child, started};
  }
  return newest && newest.child;
}

// What process `pid` has open that is a socket: "socket:[INODE]" each.
// A process that has ended holds none. (The server's connection processes
// end at any moment: an idle connection the browser kept open ends after
// its request time.)
function socketsOf(pid) {
  let fds;
  try {
    fds = fs.readdirSync(`/proc/${pid}/fd`);
  } catch (e) {
    if (e.code === 'ENOENT') return [];
    throw e;  // a process there but not readable is no answer
  }
  const out = [];
  for (const fd of fds) {
    try {
      const target = fs.readlinkSync(`/proc/${pid}/fd/${fd}`);
      if (target.startsWith('socket:')) out.push(target);
    } catch {}
  }
  return out;
}

// The children of `pid` that have ended and are still not reaped after
// `ms`: one that ended just before the look is reaped a moment later, one
// the server forgets stays.
async function unreapedChildrenOf(pid, ms = 5000) {
  const end = Date.now() + ms;
  let zombies;
  do {
    zombies = childrenOf(pid).filter(([, state]) => state === 'Z');
    if (zombies.length === 0) break;
    await new Promise((r) => setTimeout(r, 50));
  } while (Date.now() < end);
  return zombies;
}

module.exports = {startServer, childrenOf, newestChildOf, socketsOf,
                  unreapedChildrenOf};
