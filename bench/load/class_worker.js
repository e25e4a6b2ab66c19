// A share of the class on a thread of its own: opens its sessions, walks
// them to their drills, types when told and reports every key's latency.
// Several of these drive a large class, so that the driver's own work on
// the screens that come back does not queue the keys it times behind one
// event loop.
//
// Messages from the main thread: {type: 'type', ms} starts the typing for
// `ms`; {type: 'close'} closes the sessions and ends the thread. Messages
// to it: 'ready' (walked), 'typed' (the typing time is over), 'results'.
'use strict';

const {parentPort, workerData} = require('node:worker_threads');
const {monitorEventLoopDelay} = require('node:perf_hooks');
const {Session} = require('./session');

const CONNECT_AT_ONCE = 20;
const DRAIN_MS = 5000;

const {url, count, rate, wrongEvery, together} = workerData;
const sessions = [];
const failures = [];
let failed = 0;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function failedSession(s, e) {
  ++failed;
  const line = e.message.split('\n')[0];
  if (failures.length < 3) failures.push(line);
  s.fault(line);
}

async function walk() {
  const walked = [];
  for (let i = 0; i < count; i += CONNECT_AT_ONCE) {
    const batch = [];
    for (let j = i; j < Math.min(count, i + CONNECT_AT_ONCE); ++j) {
      const s = new Session(url, {keysPerSecond: rate, wrongEvery});
      sessions.push(s);
      batch.push(s.open().then(() => s.walkToDrill()));
    }
    walked.push(...await Promise.allSettled(batch));
  }
  return walked.map((r, i) => {
    if (r.status === 'fulfilled') return true;
    failedSession(sessions[i], r.reason);
    return false;
  });
}

async function type(ok, ms) {
  const loopDelay = monitorEventLoopDelay({resolution: 1});
  loopDelay.enable();
  const endAt = performance.now() + ms;
  await Promise.all(sessions.map((s, i) => ok[i]
      ? s.typeUntil(endAt, {together}).catch((e) => failedSession(s, e))
      : Promise.resolve()));
  loopDelay.disable();
  parentPort.postMessage({type: 'typed'});

  // Every key has its answer by now, or it was lost.
  const drainEnd = performance.now() + DRAIN_MS;
  while (sessions.some((s) => s.pending.length) &&
         performance.now() < drainEnd)
    await sleep(50);

  const latencies = [];
  let keys = 0, wrong = 0, lost = 0, lines = 0;
  const faults = [];
  for (const s of sessions) {
    latencies.push(...s.latencies, ...s.wrongLatencies);
    keys += s.keysSent;
    wrong += s.wrongSent;
    lost += s.pending.length;
    lines += s.linesDone;
    if (s.pending.length) s.fault(`${s.pending.length} keys unanswered`);
    if (s.closed) s.fault('session closed');
    faults.push(...s.faults);
  }
  parentPort.postMessage({
    type: 'results', latencies: Float64Array.from(latencies), keys, wrong,
    lost, lines, faults, failed, failures,
    loopDelayP99Ms: loopDelay.percentile(99) / 1e6,
    loopDelayMaxMs: loopDelay.max / 1e6,
  });
}

async function main() {
  const ok = await walk();
  parentPort.on('message', (m) => {
    if (m.type === 'type') {
      type(ok, m.ms);  // a failure ends the thread, which the main one hears
    } else if (m.type === 'close') {
      for (const s of sessions) s.close();
      setTimeout(() => process.exit(0), 200);
    }
  });
  parentPort.postMessage({type: 'ready'});
}

main();
