// What a web test saw, kept so that a failure can be read afterwards: the
// steps and keys, every page's console and errors, the server's output,
// and at the failure each open page's screen, status and announcements.
// The record is written to a file as it goes (so that even a test killed
// from outside leaves it), printed whole when the test fails and removed
// when it passes.
//
// A test calls guard() first, report(error) when it fails and finish()
// at its end.
'use strict';

const fs = require('node:fs');
const path = require('node:path');

const started = Date.now();
const name = path.basename(process.argv[1] || 'web-test', '.js');
// Beside the test's working folder: CTest runs it in the build tree.
const file = path.resolve('web-test-logs', `${name}-${process.pid}.log`);
let fd = null;
const lines = [];
const pages = new Set();

function stamp() {
  return ((Date.now() - started) / 1000).toFixed(3).padStart(8);
}

// One line of the record, from `source` (a page, the server, the test).
function note(source, text) {
  const line = `${stamp()} ${source}: ${String(text).replace(/\n+$/, '')}`;
  lines.push(line);
  try {
    if (fd === null) {
      fs.mkdirSync(path.dirname(file), {recursive: true});
      fd = fs.openSync(file, 'w');
    }
    fs.writeSync(fd, line + '\n');
  } catch {}  // a record that cannot be written still prints
}

// Everything `page` says of itself, under `label`; kept in the list of
// pages whose state is read at a failure until it closes.
function watchPage(page, label) {
  const entry = {page, label};
  pages.add(entry);
  page.on('console', (m) => note(label, `console.${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => note(label, `error: ${e.stack || e}`));
  page.on('error', (e) => note(label, `crashed: ${e.stack || e}`));
  page.on('requestfailed', (r) =>
    note(label, `request failed: ${r.url()} ${r.failure() && r.failure().errorText}`));
  page.on('framenavigated', (f) => {
    if (f === page.mainFrame()) note(label, `at ${f.url()}`);
  });
  page.on('close', () => { pages.delete(entry); note(label, 'closed'); });
}

// A stream's lines (a server's stdout or stderr) into the record.
function watchStream(stream, source) {
  let partial = '';
  stream.on('data', (d) => {
    const text = partial + d;
    const parts = text.split('\n');
    partial = parts.pop();
    for (const line of parts) note(source, line);
  });
  stream.on('end', () => { if (partial) note(source, partial); });
}

// What a page holds, or why it could not be read: a page that hangs is
// given a second.
async function pageState({page, label}) {
  const read = page.evaluate(() => ({
    url: location.href,
    screen: window.keyquill && keyquill.screenText ? keyquill.screenText() : null,
    status: (document.getElementById('status') || {}).textContent,
    announced: (window.__announced || []).slice(-15).map((a) => a.text),
  }));
  const late = new Promise((resolve) =>
    setTimeout(() => resolve(null), 1000).unref());
  try {
    const state = await Promise.race([read, late]);
    if (!state) return `--- ${label}: did not answer within a second`;
    return [`--- ${label} at ${state.url}`,
            `status: ${JSON.stringify(state.status)}`,
            'last announcements:',
            ...state.announced.map((t) => '  ' + JSON.stringify(t)),
            'screen:', state.screen === null ? '(none)' : state.screen].join('\n');
  } catch (e) {
    return `--- ${label}: could not be read (${e.message})`;
  }
}

let reported = false;
async function report(error) {
  if (reported) return;
  reported = true;
  note('test', `FAILED: ${error && error.stack || error}`);
  const states = [];
  for (const entry of [...pages]) states.push(await pageState(entry));
  for (const s of states) note('test', s);
  const out = ['', `=== the failed run's record (also in ${file}):`,
               ...lines, `=== end of the record`];
  fs.writeSync(2, out.join('\n') + '\n');
}

// Ends the test: 0 when it passed (its record removed), 1 when it failed.
function finish(failed) {
  if (fd !== null) fs.closeSync(fd);
  if (!failed) fs.rmSync(file, {force: true});
  process.exit(failed ? 1 : 0);
}

// A failure the test's own code does not catch fails it with the record
// printed: an error thrown from an event, a signal, or `deadlineMs` passing
// (set below the test's CTest timeout, so that what it was waiting for is
// shown before CTest kills it).
function guard({deadlineMs}) {
  setTimeout(async () => {
    await report(new Error(`the test took over ${deadlineMs / 1000} s`));
    finish(true);
  }, deadlineMs).unref();
  for (const signal of ['SIGTERM', 'SIGINT']) {
    process.once(signal, async () => {
      await report(new Error(`stopped by ${signal}`));
      finish(true);
    });
  }
  const fail = async (e) => {
    await report(e);
    finish(true);
  };
  process.once('uncaughtException', fail);
  process.once('unhandledRejection', fail);
}

module.exports = {note, watchPage, watchStream, report, finish, guard, file};
