// The page in a real browser: Debian's chromium, headless, driven by
// puppeteer-core, against `keyquill --serve=127.0.0.1:0`. Checks what the
// page shows (the grid) and what it announces (ariaNotify, spied on, and
// the live region where there is none), the tones it plays (the page's
// tone log), axe-core on the title screen and the menu, and the server's
// bounds on bad input.
//
// Usage: node e2e.js PATH/TO/keyquill [--verbose]
// Exit code 77 (skipped) only when no chromium is installed.
'use strict';

const fs = require('node:fs');
const assert = require('node:assert/strict');
const serverProcess = require('./server_process');
const record = require('./test_record');

const {program, chromium, verbose} =
    require('./browser_session').browserTestArgs('e2e.js');
const puppeteer = require('puppeteer-core');
const {Session, spyOnAnnouncements, launchBrowser, sleep} =
    require('./browser_session');


function startServer(extra = []) {
  return serverProcess.startServer(program, ['--serve=127.0.0.1:0', '--without-key', ...extra]);
}

async function mainFlow(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({width: 1280, height: 800});
  // axe-core goes in as a script of the test's own, which the page's
  // policy would refuse.
  await page.setBypassCSP(true);
  await page.evaluateOnNewDocument(spyOnAnnouncements);
  // Every utterance is looked for here, the echo of typed keys too, which
  // the page leaves to the screen reader unless asked.
  await page.evaluateOnNewDocument(
      () => localStorage.setItem('keyquill.echo', 'on'));
  page.on('pageerror', (e) => { throw e; });
  await page.goto(url);
  const s = new Session(page);

  s.step('title screen');
  await s.waitScreen(/Keyquill, Student Program[\s\S]*Press Enter to continue/,
                     'the title screen');
  await s.waitSaid(/Press Enter to continue or Escape to exit/, 'the title');
  const app = await page.evaluate(() => {
    const el = document.activeElement;
    return {id: el.id, tag: el.tagName, type: el.type,
            name: el.getAttribute('aria-label'),
            hidden: document.getElementById('screen').getAttribute('aria-hidden')};
  });
  assert.deepEqual(app, {id: 'app', tag: 'INPUT', type: 'text',
                         name: 'Keyquill typing tutor', hidden: 'true'});
  await s.axe('the title screen');

  s.step('notice and name');
  await s.press('Enter');
  await s.waitScreen(/Press Enter to begin/, 'the notice');
  await s.press('Enter');
  await s.waitScreen(/Student name/i, 'the name entry');
  await s.sayings();
  await s.type('Robin');
  await s.waitScreen(/Student name : ROBIN/, 'the name typed');
  await s.press('Enter');

  s.step('menu');
  await s.waitScreen(/Student's Menu/, 'the menu');
  const menu = await s.waitSaid(/Student's Menu\s*\n?\s*Do you want to/,
                                'the menu heading');
  assert.match(menu.text, /Work with Keyboard Drills on the Disk/,
               'the first item with the menu');
  assert.equal(menu.priority, 'high');
  await s.axe('the menu');
  return s;
}

async function menuItem(s, downs, screen) {
  await s.press('Home');
  await s.press('ArrowDown', downs);
  await s.press('Enter');
  return s.waitScreen(screen);
}

// Back to the menu from wherever Escape leads there.
async function backToMenu(s) {
  const menu = /Student's Menu[\s\S]*Quit/;
  for (let i = 0; i < 4; ++i) {
    try {
      await s.waitScreen(menu, 'the menu', 800);
      if (!/Exit Student program/.test(await s.screen())) return;
      await s.press('n');
    } catch {
      await s.press('Escape');
    }
  }
  await s.waitScreen(menu, 'the menu again');
}

async function drill(s) {
  s.step('drill');
  await s.page.evaluate(() => keyquill.startToneLog());
  await menuItem(s, 0, /ASDF/);
  await s.waitSaid(/ASDF : Home keys/, 'the first lesson');
  await s.press('Enter');
  await s.waitScreen(/Put the fingers/, 'the lesson\'s instructions');
  await s.press('Enter');
  await s.waitScreen(/asdf asdf asdf/, 'the model line');
  await s.waitSaid(/^a s d f space$/, 'the first word spelled, as one');
  // One wrong key in the second word: the error cue, then the rest of the
  // word spelled.
  // (Typed this fast, the next key cuts the second word's spelling short,
  // and keys the program takes at once are echoed in one announcement with
  // the spelling.)
  await s.type('asdf asd');
  await s.waitSaid(/(?:^|\n)a s d f/, 'the second word');
  await sleep(300);
  await s.sayings();
  const typed = performance.now();
  await s.type('g');
  const rest = await s.waitSaid(/^f space$/, 'the rest of the word');
  const window = performance.now() - typed;
  const tones = await s.page.evaluate(() => keyquill.toneLog());
  const errorCue = tones.filter((t) => t.hz === 2000);
  assert.equal(errorCue.length, 1, JSON.stringify(tones));
  if (verbose) console.log(`  error cue: ${JSON.stringify(errorCue[0])}`);
  // As long as the program sounded it: its 50 ms and however late it woke
  // to stop it (which grows with the machine's load), within the time from
  // the key to the word said after the cue.
  assert.ok(errorCue[0].lengthMs >= 50 && errorCue[0].lengthMs <= window,
            `${JSON.stringify(errorCue)} in ${window.toFixed(0)} ms`);
  await s.type('f asdf asdf asdf asdf asdf');
  await s.waitScreen(/Errors: 1,  Accuracy: 97%/, 'the line\'s result');
  await s.waitSaid(/Errors: 1, Accuracy: 97%/, 'the line\'s result');
  await s.press('Enter');
  await backToMenu(s);
  return rest;
}

async function game(s) {
  s.step('Davoz Azadaz');
  await s.page.evaluate(() => keyquill.startToneLog());
  await menuItem(s, 2, /HIGH FIVE/);
  await s.press('Enter');
  await s.waitScreen(/Davoz Azadaz drill/);
  await s.press('Enter');
  const words = [];
  // A word spelled, after the echo of the last key when both are said as
  // one.
  const spelled = /(?:^|\n)([a-z](?: [a-z])+)$/;
  for (const word of ['asdf', 'asdf', 'fdsa']) {
    const said = await s.waitSaid(spelled, 'a game word', 8000);
    const heard = spelled.exec(said.text)[1];
    assert.equal(heard, [...word].join(' '));
    words.push(heard);
    await s.type(word);
  }
  await s.waitSaid(spelled, 'the fourth word', 8000);
  // The words' slides, tones of a few milliseconds each, play as long as
  // the program sounded them, not until the next message came.
  const tones = await s.page.evaluate(() => keyquill.toneLog());
  const played = tones.filter((t) => t.playedMs !== null && t.lengthMs < 10);
  assert.ok(played.length >= 10, JSON.stringify(tones.slice(0, 5)));
  const stretched = played.filter((t) => Math.abs(t.playedMs - t.lengthMs) > 0.5);
  assert.deepEqual(stretched, [], 'tones played longer than sounded');
  await backToMenu(s);
  return words;
}

async function openTyping(s) {
  s.step('Open Typing');
  await menuItem(s, 3, /Press Enter to start/);
  await s.press('Enter');
  await sleep(300);
  await s.sayings();
  await s.type('the cat sat');
  await s.press('Tab');
  const tab = await s.waitSaid(/(?:^|\n)s a t$/, 'Tab spelling the last word');
  await s.page.keyboard.down('Shift');
  await s.press('Tab');
  await s.page.keyboard.up('Shift');
  const shiftTab = await s.waitSaid(/^the space cat space sat$/, 'Shift-Tab reading the line');
  await s.press('Escape');
  await s.waitScreen(/Press Enter to continue/, 'the speed after Escape');
  await s.press('Enter');
  await backToMenu(s);
  return [tab.text, shiftTab.text];
}

async function notices(s) {
  s.step('Make Up Your Own Keyboard Drill and the brochure');
  await menuItem(s, 1, /temporary Keyboard Drill/);
  await s.waitSaid(/Make Up Your Own Keyboard Drill allows teachers/,
                   'the notice');
  await s.press('Enter');
  await backToMenu(s);
  await menuItem(s, 5, /PgDown/);
  // Said as one with the item's name when Enter comes before the name has
  // gone to the page: one message's utterances are one announcement.
  await s.waitSaid(/(?:^|\n)Keyquill teaches blind/, 'the brochure\'s first page');
  await s.press('PageDown');
  await s.waitSaid(/PgUp/, 'the next page');
  await s.press('Escape');
  await backToMenu(s);
}

async function learnKeyboard(s) {
  s.step('Learn the Keyboard');
  await menuItem(s, 4, /Escape twice to exit/);
  await sleep(200);
  await s.sayings();
  const names = [];
  const expectName = async (pattern, what) => {
    const said = await s.waitSaid(pattern, what);
    names.push(said.text);
  };
  await s.press('KeyA');
  await expectName(/^a$/, 'a');
  await s.page.keyboard.down('Shift');
  await s.press('KeyA');
  await s.page.keyboard.up('Shift');
  await expectName(/^Shift A$/, 'Shift A');
  await s.page.keyboard.down('Control');
  await s.press('PageUp');
  await s.page.keyboard.up('Control');
  await expectName(/^Control Page Up$/, 'Control Page Up');
  await s.pressWithLocks('Numpad7', '7', 3, {num: true});
  await expectName(/Pad 7$/, 'Pad 7 with Num Lock on');
  await s.pressWithLocks('Numpad7', 'Home', 3, {});
  await expectName(/Pad Home$/, 'Pad Home with Num Lock off');
  await s.pressWithLocks('CapsLock', 'CapsLock', 0, {caps: true});
  await expectName(/^Caps On$/, 'Caps On');
  await s.pressWithLocks('CapsLock', 'CapsLock', 0, {});
  await expectName(/^Caps Off$/, 'Caps Off');
  await s.page.keyboard.down('Alt');
  await s.press('F4');
  await s.page.keyboard.up('Alt');
  await expectName(/^Alt F4$/, 'Alt F4');
  // Five more fill the panel past its eleven rows: each new name scrolls it
  // (one scroll and the new row on the page), and the page must show the
  // last eleven names in order, nothing of the rows that scrolled out.
  for (const letter of ['b', 'c', 'd', 'e', 'f']) {
    await s.press('Key' + letter.toUpperCase());
    await expectName(new RegExp('^' + letter + '$'), letter);
  }
  const panel = (await s.waitScreen(/│  f +│/, 'f at the panel\'s end'))
      .split('\n').map((line) => /^│  (\S.*?) *│$/.exec(line))
      .filter(Boolean).map((m) => m[1]);
  assert.deepStrictEqual(panel.slice(-11),
      ['Pad 7', 'NumLock Off', 'Pad Home', 'Caps On', 'Caps Off', 'Alt F4',
       'b', 'c', 'd', 'e', 'f'].slice(-11));
  await s.press('Escape');
  await s.press('Escape');
  await backToMenu(s);
  return names;
}

async function quit(s) {
  s.step('Quit');
  await s.press('End');
  await s.press('Enter');
  await s.waitSaid(/To Order[\s\S]*Press any key to exit/, 'the ordering screen');
  await s.press('Space');
  const ended = await s.waitSaid(/Keyquill has ended\. Press Enter to start again\./,
                                 'the end');
  const text = await s.screen();
  assert.match(text, /order/i, 'the ordering screen left in the grid');
  const status = await s.page.evaluate(
      () => document.getElementById('status').textContent);
  assert.equal(status, ended.text);
  // Enter starts again: a new run from the title screen.
  await s.press('Enter');
  await s.waitScreen(/Press Enter to continue or Escape to exit/, 'a new run');
}

// Without ariaNotify, the assertive live region; the screen hidden from
// the reader; the review key and back.
async function liveRegionAndReview(browser, url) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => { delete Document.prototype.ariaNotify; });
  await page.goto(url);
  const s = new Session(page);
  await s.waitScreen(/Press Enter to continue/, 'the title screen');
  await page.waitForFunction(() => /Press Enter to continue or Escape to exit/.test(
      document.getElementById('announce').textContent));
  const cdp = await page.createCDPSession();
  const {nodes} = await cdp.send('Accessibility.getFullAXTree');
  const prop = (n, name) => {
    const p = (n.properties || []).find((q) => q.name === name);
    return p && p.value.value;
  };
  const live = nodes.filter((n) => prop(n, 'live') === 'assertive' &&
                                   prop(n, 'atomic') === true);
  assert.ok(live.length >= 1, 'an assertive, atomic live region');
  // The keys' field is a text field, which every reader puts into its
  // focus mode by itself.
  const appNode = nodes.find((n) => n.role && n.role.value === 'textbox');
  assert.equal(appNode.name.value, 'Keyquill typing tutor');
  assert.equal(prop(appNode, 'focused'), true);
  // The screen's own text is not in the tree (the title as shown has
  // "Programmed by" with a capital; the announcement does not).
  const shown = nodes.filter((n) => !n.ignored && n.name &&
                                    /Programmed by Ruth/.test(n.name.value));
  assert.deepEqual(shown.map((n) => n.name.value), [], 'screen hidden');

  await page.keyboard.down('Alt');
  await page.keyboard.down('Shift');
  await page.keyboard.press('KeyR');
  await page.keyboard.up('Shift');
  await page.keyboard.up('Alt');
  const review = await page.evaluate(() => ({
    id: document.activeElement.id,
    text: document.activeElement.textContent,
  }));
  assert.equal(review.id, 'review');
  assert.match(review.text, /Programmed by Ruth Anselm and Joel Varga/);
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'app');
  // The review key is the page's: the program still waits at the title.
  await sleep(200);
  assert.match(await s.screen(), /Press Enter to continue/);
  await page.close();
}

// Raw sessions opened from the page's origin: what the server does with
// messages the page never sends, and with a burst of keys.
async function badInput(browser, url) {
  const page = await browser.newPage();
  await page.goto(url + 'favicon.svg');
  const result = await page.evaluate(async (base) => {
    const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
    const open = () => new Promise((resolve) => {
      const ws = new WebSocket(base.replace('http', 'ws') + 'session');
      const session = {ws, text: '', closed: null};
      ws.onmessage = (ev) => { session.text += ev.data; };
      ws.onclose = (ev) => { session.closed = ev.code; };
      ws.onopen = () => resolve(session);
    });
    const waitFor = async (session, re, ms = 5000) => {
      const end = Date.now() + ms;
      while (Date.now() < end && !re.test(session.text)) await sleep(10);
      return re.test(session.text);
    };
    const key = (ws, code, char = '') => {
      ws.send('d' + code + ',0,0,0,' + char);
      ws.send('u' + code + ',0,0,0,' + char);
    };
    const out = {};

    // Messages the page never sends are ignored; the run goes on.
    const a = await open();
    await waitFor(a, /Press Enter to continue/);
    a.ws.send('hello');
    a.ws.send('dNoSuchKey,0,0,0,');
    a.ws.send('dKeyA,7,0,0,');
    a.ws.send(new Uint8Array([1, 2, 3]));
    key(a.ws, 'Enter');
    out.goesOn = await waitFor(a, /Press Enter to begin/);
    out.goesOnOpen = a.closed === null;
    a.ws.close();

    // A message over 4 KiB closes the session as too big.
    const b = await open();
    await waitFor(b, /Press Enter to continue/);
    b.ws.send('d' + 'K'.repeat(5000) + ',0,0,0,');
    const end = Date.now() + 5000;
    while (b.closed === null && Date.now() < end) await sleep(10);
    out.tooBig = b.closed;

    // 10,000 key events at once in Learn the Keyboard: every key named.
    const c = await open();
    await waitFor(c, /Press Enter to continue/);
    key(c.ws, 'Enter');
    await waitFor(c, /Press Enter to begin/);
    key(c.ws, 'Enter');
    await waitFor(c, /Student name/);
    key(c.ws, 'KeyX', 'x');
    key(c.ws, 'Enter');
    await waitFor(c, /Student's Menu/);
    for (let i = 0; i < 4; ++i) key(c.ws, 'ArrowDown');
    key(c.ws, 'Enter');
    await waitFor(c, /Escape twice to exit/);
    c.text = '';
    for (let i = 0; i < 5000; ++i) key(c.ws, 'KeyA', 'a');
    const count = () => {
      let n = 0;
      for (const m of c.text.matchAll(/[\x04\x0e]([^\x01-\x08\x0e\x0f]*)/g)) n += m[1].split("\n").filter((l) => l === "a").length;
      return n;
    };
    const burstEnd = Date.now() + 60000;
    while (count() < 5000 && Date.now() < burstEnd) await sleep(50);
    await sleep(300);
    out.named = count();
    out.burstOpen = c.closed === null;
    c.ws.close();
    return out;
  }, url);
  assert.deepEqual(result, {goesOn: true, goesOnOpen: true, tooBig: 1009,
                            named: 5000, burstOpen: true});
  await page.close();
}

// Without the autoplay flag, as a student's browser is: no sound until the
// first key, then Web Audio running.
async function soundAfterTheFirstKey(url) {
  const browser = await launchBrowser(puppeteer, chromium);
  try {
    const page = await browser.newPage();
    await page.goto(url);
    const s = new Session(page);
    await s.waitScreen(/Press Enter to continue/, 'the title screen');
    assert.equal(await page.evaluate(() => keyquill.audioState()), 'none');
    await s.press('Enter');
    await page.waitForFunction(() => keyquill.audioState() === 'running',
                               {timeout: 5000});
  } finally {
    await browser.close();
  }
}

// The server's HTTP side: what it refuses, and no WebSocket for a page of
// another origin.
async function httpBounds(url) {
  const http = require('node:http');
  const request = (method, path, headers = {}) => new Promise((resolve, reject) => {
    const req = http.request(new URL(path, url), {method, headers}, (res) => {
      res.resume();
      resolve(res.statusCode);
    });
    req.on('upgrade', (res, socket) => { socket.destroy(); resolve(res.statusCode); });
    req.on('error', reject);
    req.end();
  });
  const upgrade = (origin) => request('GET', '/session', {
    Connection: 'Upgrade', Upgrade: 'websocket', Origin: origin,
    'Sec-WebSocket-Version': '13',
    'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==',
  });
  const host = new URL(url).host;
  assert.deepEqual({
    page: await request('GET', '/'),
    script: await request('GET', '/keyquill.js'),
    missing: await request('GET', '/no-such-file'),
    post: await request('POST', '/'),
    otherOrigin: await upgrade('http://elsewhere.example'),
    ownOrigin: await upgrade(`http://${host}`),
  }, {page: 200, script: 200, missing: 404, post: 405, otherOrigin: 403,
      ownOrigin: 101});
}

// The inode of the socket listening on `port`, from /proc/net/tcp.
function listeningInode(port) {
  const hex = port.toString(16).toUpperCase().padStart(4, '0');
  for (const table of ['/proc/net/tcp', '/proc/net/tcp6']) {
    for (const line of fs.readFileSync(table, 'utf8').split('\n').slice(1)) {
      const f = line.trim().split(/\s+/);
      if (f.length > 9 && f[1].endsWith(':' + hex) && f[3] === '0A') return f[9];
    }
  }
  return null;
}

// The newest of the server's children (the last connection it took).
// Pages under the server's strict policy: the session works with it and
// nothing is refused; a session killed ends alone and its page says so;
// a page beyond the server's sessions is told it is full.
async function sessionsAndFaults(browser) {
  const {server, url} = await startServer(['--max-sessions=2']);
  try {
    const open = async () => {
      const page = await browser.newPage();
      await page.evaluateOnNewDocument(() => {
        window.__refused = [];
        document.addEventListener('securitypolicyviolation', (e) => {
          window.__refused.push(e.violatedDirective + ' ' + e.blockedURI);
        });
      });
      await page.evaluateOnNewDocument(spyOnAnnouncements);
      await page.goto(url);
      return new Session(page);
    };
    const first = await open();
    await first.waitScreen(/Press Enter to continue/, 'the first page');
    const second = await open();
    await second.waitScreen(/Press Enter to continue/, 'the second page');
    // The last connection the server took is the second page's session.
    const victim = serverProcess.newestChildOf(server.pid);
    const full = await open();
    const said = await full.waitSaid(/server is full/, 'the full notice');
    assert.match(said.text, /Try again in a few minutes/);
    assert.equal(await full.page.evaluate(
        () => document.getElementById('status').textContent), said.text);
    // The second page is in the middle of a drill when its process dies.
    await second.press('Enter');
    await second.waitScreen(/Press Enter to begin/, 'the notice');
    await second.press('Enter');
    await second.waitScreen(/Student name/, 'the name entry');
    await second.type('ann');
    await second.press('Enter');
    await second.waitScreen(/Student's Menu/, 'the menu');
    await second.press('Enter');
    await second.waitScreen(/ASDF/, 'the lessons');
    await second.press('Enter');
    await second.waitScreen(/Put the fingers/, 'the lesson\'s instructions');
    await second.press('Enter');
    await second.waitScreen(/asdf asdf asdf/, 'the model line');
    await second.type('as');
    process.kill(victim, 'SIGKILL');
    await second.waitSaid(/session has ended: the connection to it was lost/,
                          'the killed session\'s notice');
    // The other session goes on.
    await first.press('Enter');
    await first.waitScreen(/Press Enter to begin|Student name/, 'the next screen');
    for (const s of [first, second, full]) {
      assert.deepEqual(await s.page.evaluate(() => window.__refused), [],
                       'nothing refused by the page\'s policy');
      await s.page.close();
    }
  } finally {
    server.kill('SIGTERM');
    await new Promise((resolve) => server.once('exit', resolve));
  }
}

async function main() {
  const {server, url} = await startServer();
  const browser = await launchBrowser(
      puppeteer, chromium, ['--autoplay-policy=no-user-gesture-required']);
  let failed = false;
  try {
    const s = await mainFlow(browser, url);
    const rest = await drill(s);
    const words = await game(s);
    const typing = await openTyping(s);
    await notices(s);
    const names = await learnKeyboard(s);
    await quit(s);
    await liveRegionAndReview(browser, url);
    await badInput(browser, url);
    await soundAfterTheFirstKey(url);
    await httpBounds(url);
    await sessionsAndFaults(browser);
    // Every ended run has been reaped; the rest end with the server. None
    // holds the server's listening socket.
    assert.deepEqual(await serverProcess.unreapedChildrenOf(server.pid), []);
    const children = serverProcess.childrenOf(server.pid);
    const listening = listeningInode(Number(new URL(url).port));
    assert.ok(listening, 'the listening socket found');
    assert.ok(children.length > 0, 'a run still going');
    assert.ok(serverProcess.socketsOf(server.pid).includes(`socket:[${listening}]`));
    for (const [pid] of children) {
      assert.ok(!serverProcess.socketsOf(pid).includes(`socket:[${listening}]`),
                `connection process ${pid} holds the listening socket`);
    }
    await browser.close();
    server.kill('SIGTERM');
    await new Promise((resolve) => server.once('exit', resolve));
    await sleep(300);
    const left = children.filter(([pid]) => fs.existsSync(`/proc/${pid}`));
    assert.deepEqual(left, [], 'the runs end with the server');
    if (verbose) console.log({rest, words, typing, names});
  } catch (e) {
    failed = true;
    await record.report(e);
  } finally {
    await browser.close().catch(() => {});
    server.kill('SIGTERM');
  }
  record.finish(failed);
}

record.guard({deadlineMs: 170000});
main();
