#!/usr/bin/env node
// Runs one CTest test many times, some at once, and counts: the way to
// show that a test does not fail now and then. The test's command,
// environment, working folder and timeout come from CTest itself; each run
// is killed at that timeout as CTest would. A failed run's output is kept
// in the build tree and named.
//
// Usage: tools/repeat-test.js BUILD_DIR TEST_NAME [--times N] [--parallel P]
//   (N defaults to 20, P to 1; P > 1 only for a test that takes its own
//   ports and files)
'use strict';

const {spawn, execFileSync} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  if (i < 0) return fallback;
  const value = Number(args.splice(i, 2)[1]);
  if (!Number.isInteger(value) || value < 1) {
    console.error(`${name} takes a whole number of at least 1`);
    process.exit(2);
  }
  return value;
};
const times = option('--times', 20);
const parallel = option('--parallel', 1);
const [buildDir, testName] = args;
if (!buildDir || !testName || args.length > 2) {
  console.error('usage: repeat-test.js BUILD_DIR TEST_NAME [--times N] [--parallel P]');
  process.exit(2);
}

const listing = JSON.parse(execFileSync('ctest', [
  '--show-only=json-v1', '-R', `^${testName}$`], {cwd: buildDir, encoding: 'utf8'}));
const test = listing.tests.find((t) => t.name === testName);
if (!test) {
  console.error(`no test named ${testName} in ${buildDir}`);
  process.exit(2);
}
const property = (name) => {
  const p = (test.properties || []).find((q) => q.name === name);
  return p && p.value;
};
const env = {...process.env};
for (const pair of property('ENVIRONMENT') || []) {
  const at = pair.indexOf('=');
  env[pair.slice(0, at)] = pair.slice(at + 1);
}
const cwd = property('WORKING_DIRECTORY') || buildDir;
const timeoutMs = (property('TIMEOUT') || 1500) * 1000;
const skipCode = property('SKIP_RETURN_CODE');
const keptDir = path.resolve(buildDir, 'web-test-logs');

function runOnce(n) {
  return new Promise((resolve) => {
    const began = Date.now();
    const child = spawn(test.command[0], test.command.slice(1),
                        {cwd, env, stdio: ['ignore', 'pipe', 'pipe']});
    let output = '';
    child.stdout.on('data', (d) => { output += d; });
    child.stderr.on('data', (d) => { output += d; });
    const killer = setTimeout(() => child.kill('SIGKILL'), timeoutMs);
    child.on('close', (code, signal) => {
      clearTimeout(killer);
      const seconds = ((Date.now() - began) / 1000).toFixed(1);
      let result = code === 0 ? 'passed' : code === skipCode ? 'skipped'
          : signal ? `killed (${signal}, past the ${timeoutMs / 1000} s timeout)`
          : `failed (${code})`;
      if (result !== 'passed') {
        fs.mkdirSync(keptDir, {recursive: true});
        const kept = path.join(keptDir, `repeat-${testName}-${n}.out`);
        fs.writeFileSync(kept, output);
        result += `, output in ${kept}`;
      }
      console.log(`run ${n}: ${result} in ${seconds} s`);
      resolve(code === 0);
    });
  });
}

async function main() {
  const results = [];
  let next = 1;
  const worker = async () => {
    while (next <= times) {
      const n = next++;
      results[n - 1] = await runOnce(n);
    }
  };
  await Promise.all(Array.from({length: parallel}, worker));
  const passed = results.filter(Boolean).length;
  console.log(`${testName}: ${passed} of ${times} runs passed` +
              (parallel > 1 ? ` (${parallel} at a time)` : ''));
  process.exit(passed === times ? 0 : 1);
}

main();
