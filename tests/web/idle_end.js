// An idle session in a real browser, on the real clock: with
// --idle-minutes=2, a page nobody types on hears the notice after a
// minute and is ended a minute later, its page saying why and its process
// gone; a page where a key was pressed after the notice goes on, unwarned.
// Takes a little over two minutes.
//
// Usage: node idle_end.js PATH/TO/keyquill [--verbose]
// Exit code 77 (skipped) only when no chromium is installed.
'use strict';

const fs = require('node:fs');
const assert = require('node:assert/strict');
const serverProcess = require('./server_process');
const record = require('./test_record');

const {program, chromium} =
    require('./browser_session').browserTestArgs('idle_end.js');
const puppeteer = require('puppeteer-core');
const {Session, spyOnAnnouncements, launchBrowser} =
    require('./browser_session');

const MINUTE = 60000;
const NOTICE = new RegExp('Nothing typed for 1 minute: this session ends in ' +
                          'one minute\\. Press a key to keep it\\.');
const ENDED = /ended because nothing was typed for a long time/;

async function openPage(browser, url) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(spyOnAnnouncements);
  page.on('pageerror', (e) => { throw e; });
  await page.goto(url);
  const s = new Session(page);
  await s.waitScreen(/Press Enter to continue/, 'the title screen');
  return s;
}

async function main() {
  const {server, url} = await serverProcess.startServer(
      program, ['--serve=127.0.0.1:0', '--without-key', '--idle-minutes=2']);
  const browser = await launchBrowser(puppeteer, chromium);
  let failed = false;
  try {
    // The page's session starts after the page is asked for, so these
    // times are at or before each session's own start.
    const idleOpened = Date.now();
    const idle = await openPage(browser, url);
    const idlePid = serverProcess.newestChildOf(server.pid);
    const keptOpened = Date.now();
    const kept = await openPage(browser, url);

    const notice = await idle.waitSaid(NOTICE, 'the idle notice', 2 * MINUTE);
    const noticeAt = Date.now();
    assert.ok(noticeAt - idleOpened >= MINUTE - 1000,
              `the notice came ${noticeAt - idleOpened} ms after the page`);
    assert.equal(notice.priority, 'high');

    // The other page hears it too, and a key keeps its session.
    await kept.waitSaid(NOTICE, 'the idle notice on the kept page', MINUTE);
    await kept.press('Shift');
    const keyAt = Date.now();

    await idle.waitSaid(ENDED, 'the idle end', 2 * MINUTE);
    const endAt = Date.now();
    assert.ok(endAt - idleOpened >= 2 * MINUTE - 1000,
              `the end came ${endAt - idleOpened} ms after the page`);
    assert.match(await idle.page.evaluate(
        () => document.getElementById('status').textContent), ENDED);
    const gone = Date.now() + 1500;
    while (fs.existsSync(`/proc/${idlePid}`) && Date.now() < gone) {
      await new Promise((r) => setTimeout(r, 20));
    }
    assert.ok(!fs.existsSync(`/proc/${idlePid}`), 'the idle session\'s process');

    // The kept session is still there past the time it would have ended
    // without the key, warned again only a minute after the key, and it
    // answers.
    const keptEnd = keptOpened + 2 * MINUTE + 5000;
    await new Promise((r) => setTimeout(r, Math.max(0, keptEnd - Date.now())));
    assert.equal(await kept.page.evaluate(
        () => document.getElementById('status').textContent), '');
    const since = (await kept.announced()).slice(kept.seen);
    assert.deepEqual(since.filter((a) => ENDED.test(a.text)), []);
    for (const a of since.filter((a) => NOTICE.test(a.text))) {
      assert.ok(a.at - keyAt >= MINUTE - 1000,
                `warned again ${a.at - keyAt} ms after the key`);
    }
    await kept.press('Enter');
    await kept.waitScreen(/Press Enter to begin|Student name/, 'the next screen');
  } catch (e) {
    failed = true;
    await record.report(e);
  } finally {
    await browser.close().catch(() => {});
    server.kill('SIGTERM');
  }
  record.finish(failed);
}

record.guard({deadlineMs: 290000});
main();
