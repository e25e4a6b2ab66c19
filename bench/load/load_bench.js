// A classroom on one server: N students at once, each walking from the
// title to the first drill and typing its lines at a steady pace with a
// wrong key now and then, over loopback. For each N, a fresh server and:
//   - key to screen: the key press sent to the arrival of the message that
//     answers it (the right key shown on the line, a wrong key's error
//     tone), median, p99 and max;
//   - the machine's CPU over the typing (/proc/stat), and the sessions'
//     own share (their processes' /proc/PID/stat);
//   - memory per session: the PSS of every session's process
//     (/proc/PID/smaps_rollup), summed and divided, since the program's
//     pages are shared between them (as root: sessions are not dumpable,
//     so their maps are root's alone);
//   - start to first screen of a new session while the N type;
//   - nothing lost: every key answered, every line on the screen as sent.
// Ends non-zero when a key was lost or a session failed. The class is
// driven from --drivers threads (class_worker.js), each with its share of
// the students; the new sessions and the measuring stay on this one.
// Students come to their lines at random points of a line's typing time;
// with --together, all within one key's interval (the worst case: every
// line ends in the same moment).
//
// Usage: node bench/load/load_bench.js [KEYQUILL] [--sessions=30,100,300,1000]
//          [--seconds=60] [--rate=8] [--wrong-every=20] [--probes=5]
//          [--drivers=4] [--together]
// (npm ci in bench/load first, for the ws package.)
'use strict';

const {spawn, execFileSync} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const {Worker} = require('node:worker_threads');
const {Session} = require('./session');

const MAX_SESSIONS = 1000;
const MAX_SECONDS = 600;

function parseArgs(argv) {
  const options = {keyquill: 'build/keyquill', sessions: [30, 100, 300, 1000],
                   seconds: 60, rate: 8, wrongEvery: 20, probes: 5,
                   drivers: 4, together: false};
  for (const arg of argv) {
    if (arg === '--together') {
      options.together = true;
      continue;
    }
    const m = /^--([a-z-]+)=(.*)$/.exec(arg);
    if (!m) {
      options.keyquill = arg;
      continue;
    }
    const [, name, value] = m;
    if (name === 'sessions') options.sessions = value.split(',').map(Number);
    else if (name === 'seconds') options.seconds = Number(value);
    else if (name === 'rate') options.rate = Number(value);
    else if (name === 'wrong-every') options.wrongEvery = Number(value);
    else if (name === 'probes') options.probes = Number(value);
    else if (name === 'drivers') options.drivers = Number(value);
    else throw new Error(`unknown option --${name}`);
  }
  const bad = (v, lo, hi) => !Number.isInteger(v) || v < lo || v > hi;
  if (options.sessions.some((n) => bad(n, 1, MAX_SESSIONS)))
    throw new Error(`--sessions: 1 to ${MAX_SESSIONS} each`);
  if (!(options.seconds > 0 && options.seconds <= MAX_SECONDS))
    throw new Error(`--seconds: above 0, at most ${MAX_SECONDS}`);
  if (!(options.rate > 0 && options.rate <= 50))
    throw new Error('--rate: keys a second, above 0, at most 50');
  if (bad(options.wrongEvery, 2, 10000) || bad(options.probes, 0, 100))
    throw new Error('--wrong-every: 2 or more; --probes: 0 to 100');
  if (bad(options.drivers, 1, 64))
    throw new Error('--drivers: threads driving the class, 1 to 64');
  return options;
}

// The server's options: room for every session where it has the option.
function serverArgs(keyquill, sessions) {
  const args = ['--serve=127.0.0.1:0'];
  const help = execFileSync(keyquill, ['--help'], {encoding: 'utf8'});
  if (help.includes('--max-sessions')) args.push(`--max-sessions=${sessions + 50}`);
  if (help.includes('--without-key')) args.push('--without-key');
  return args;
}

function startServer(keyquill, args) {
  return new Promise((resolve, reject) => {
    const server = spawn(keyquill, args, {stdio: ['ignore', 'pipe', 'inherit']});
    let out = '';
    server.stdout.on('data', (d) => {
      out += d;
      const m = /serving on (http:\/\/\S+)/.exec(out);
      if (m) resolve({server, url: m[1]});
    });
    server.on('exit', (code) => reject(new Error(`server ended: ${code}`)));
  });
}

function childrenOf(pid) {
  const pids = [];
  for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
    const text = fs.readFileSync(`/proc/${pid}/task/${task}/children`, 'utf8');
    for (const p of text.split(/\s+/)) if (p) pids.push(Number(p));
  }
  return pids;
}

// kB of PSS of one process; 0 once it has gone.
function pssKb(pid) {
  try {
    const text = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    return Number(/^Pss:\s+(\d+)/m.exec(text)[1]);
  } catch {
    return 0;
  }
}

// Clock ticks of CPU a process has used; 0 once it has gone.
function cpuTicks(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return Number(fields[11]) + Number(fields[12]);  // utime, stime
  } catch {
    return 0;
  }
}

function machineCpu() {
  const line = fs.readFileSync('/proc/stat', 'utf8').split('\n')[0];
  const t = line.trim().split(/\s+/).slice(1).map(Number);
  const idle = t[3] + t[4];  // idle, iowait
  return {total: t.slice(0, 8).reduce((a, b) => a + b, 0), idle};
}

function rank(sorted, p) {
  if (!sorted.length) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.ceil(p * sorted.length) - 1)];
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Messages of one kind from every worker, one each.
function fromAll(workers, type) {
  return Promise.all(workers.map((w) => new Promise((resolve, reject) => {
    const onMessage = (m) => {
      if (m.type !== type) return;
      w.off('message', onMessage);
      resolve(m);
    };
    w.on('message', onMessage);
    w.once('error', reject);
  })));
}

async function runClass(options, count) {
  const args = serverArgs(options.keyquill, count);
  const {server, url} = await startServer(options.keyquill, args);
  const workers = [];
  try {
    // The class in shares, each on a thread of its own; each share's
    // students arrive a few at a time and go to their drill.
    const drivers = Math.min(options.drivers, count);
    for (let d = 0; d < drivers; ++d) {
      const share = Math.floor(count / drivers) + (d < count % drivers ? 1 : 0);
      workers.push(new Worker(path.join(__dirname, 'class_worker.js'), {
        workerData: {url, count: share, rate: options.rate,
                     wrongEvery: options.wrongEvery, together: options.together},
      }));
    }
    await fromAll(workers, 'ready');
    const sessionPids = childrenOf(server.pid);

    const cpu0 = machineCpu();
    const ticks0 = sessionPids.map(cpuTicks);
    const driver0 = process.cpuUsage();
    const t0 = performance.now();
    const typed = fromAll(workers, 'typed');
    const results = fromAll(workers, 'results');
    for (const w of workers) w.postMessage({type: 'type', ms: options.seconds * 1000});

    // New students arriving while the class types, spread over the first
    // two thirds.
    const firstScreens = [];
    let failed = 0;
    const failures = [];
    for (let k = 0; k < options.probes; ++k) {
      await sleep((options.seconds * 1000 * 2 / 3) / options.probes);
      const probe = new Session(url);
      try {
        firstScreens.push(await probe.open());
      } catch (e) {
        ++failed;
        failures.push(`new session: ${e.message.split('\n')[0]}`);
      }
      probe.close();
    }
    await typed;
    const elapsed = (performance.now() - t0) / 1000;
    const cpu1 = machineCpu();
    const ticks1 = sessionPids.map(cpuTicks);
    const driver1 = process.cpuUsage(driver0);
    // Memory once the typing is over: reading every process's page tables
    // holds the driver up for tens of ms at 300, which would show in the
    // latencies. The new sessions have gone by now.
    const pss = sessionPids.map(pssKb).filter((kb) => kb > 0);
    const serverPss = pssKb(server.pid);

    const latencies = [];
    let keys = 0, wrong = 0, lost = 0, lines = 0;
    let loopP99 = 0, loopMax = 0;
    const faults = [];
    for (const r of await results) {
      for (const ms of r.latencies) latencies.push(ms);
      keys += r.keys;
      wrong += r.wrong;
      lost += r.lost;
      lines += r.lines;
      failed += r.failed;
      failures.push(...r.failures);
      faults.push(...r.faults);
      loopP99 = Math.max(loopP99, r.loopDelayP99Ms);
      loopMax = Math.max(loopMax, r.loopDelayMaxMs);
    }
    latencies.sort((a, b) => a - b);
    firstScreens.sort((a, b) => a - b);
    const cores = execFileSync('nproc', {encoding: 'utf8'}).trim();
    const hz = 100;  // USER_HZ on Linux
    const busyCores = ((cpu1.total - cpu1.idle) - (cpu0.total - cpu0.idle)) /
        hz / elapsed;
    const sessionCores = ticks1.reduce((a, b) => a + b, 0) / hz / elapsed -
        ticks0.reduce((a, b) => a + b, 0) / hz / elapsed;
    const sumPss = pss.reduce((a, b) => a + b, 0);
    return {
      sessions: count, processes: sessionPids.length, seconds: +elapsed.toFixed(1),
      keys, wrong_keys: wrong, lines, lost, faults: faults.length, failed,
      median_ms: +rank(latencies, 0.5).toFixed(2),
      p99_ms: +rank(latencies, 0.99).toFixed(2),
      max_ms: +(latencies[latencies.length - 1] ?? NaN).toFixed(2),
      cpu_cores_busy: +busyCores.toFixed(2), cores: Number(cores),
      cpu_machine_pct: +(100 * busyCores / Number(cores)).toFixed(1),
      cpu_sessions_cores: +sessionCores.toFixed(2),
      cpu_driver_cores: +((driver1.user + driver1.system) / 1e6 / elapsed).toFixed(2),
      // The driver's own delay in handling a message, on its busiest
      // thread: its share of the latencies above.
      drivers: workers.length,
      driver_loop_delay_p99_ms: +loopP99.toFixed(2),
      driver_loop_delay_max_ms: +loopMax.toFixed(2),
      pss_per_session_mib: +(sumPss / pss.length / 1024).toFixed(3),
      pss_server_mib: +(serverPss / 1024).toFixed(3),
      first_screen_median_ms: +rank(firstScreens, 0.5).toFixed(1),
      first_screen_max_ms: +(firstScreens[firstScreens.length - 1] ?? NaN).toFixed(1),
      load_average: fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' '),
      examples: [...failures, ...faults].slice(0, 5),
    };
  } finally {
    for (const w of workers) w.postMessage({type: 'close'});
    await Promise.race([
      Promise.all(workers.map((w) => new Promise((r) => w.once('exit', r)))),
      sleep(5000)]);
    const gone = new Promise((r) => server.once('exit', r));
    server.kill('SIGTERM');
    await Promise.race([gone, sleep(5000)]);
  }
}

async function main() {
  const options = parseArgs(process.argv.slice(2));
  let bad = false;
  const rows = [];
  for (const count of options.sessions) {
    const row = await runClass(options, count);
    console.log(JSON.stringify(row));
    rows.push(row);
    if (row.lost || row.faults || row.failed) bad = true;
  }
  console.log(`${'sessions'.padEnd(9)}${'median'.padStart(8)}${'p99'.padStart(8)}` +
              `${'max'.padStart(8)}${'CPU%'.padStart(7)}${'PSS MiB'.padStart(9)}` +
              `${'1st ms'.padStart(8)}${'keys'.padStart(8)}${'lost'.padStart(6)}`);
  for (const r of rows) {
    console.log(`${String(r.sessions).padEnd(9)}${r.median_ms.toFixed(2).padStart(8)}` +
                `${r.p99_ms.toFixed(2).padStart(8)}${r.max_ms.toFixed(2).padStart(8)}` +
                `${r.cpu_machine_pct.toFixed(1).padStart(7)}` +
                `${r.pss_per_session_mib.toFixed(3).padStart(9)}` +
                `${r.first_screen_median_ms.toFixed(1).padStart(8)}` +
                `${String(r.keys).padStart(8)}${String(r.lost + r.faults).padStart(6)}`);
  }
  process.exit(bad ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(2);
});
