// The page as a screen-reader user, a tablet user and a low-vision user
// meet it, in headless Chromium: the text field that takes the keys and
// what the page does when a reader takes the focus away; the echo of
// typed letters left to the reader; the title held until the student is
// at the page, and said again on request; a touch keyboard's text and the
// buttons for the keys it lacks (an emulated iPad); the screen under zoom,
// forced colours and reduced motion; the heartbeat with the network cut;
// the question before a running session is closed.
//
// Usage: node page_access.js PATH/TO/keyquill [--verbose]
// Exit code 77 (skipped) only when no chromium is installed.
'use strict';

const assert = require('node:assert/strict');
const serverProcess = require('./server_process');
const record = require('./test_record');

const {program, chromium, verbose} =
    require('./browser_session').browserTestArgs('page_access.js');
const puppeteer = require('puppeteer-core');
const {Session, spyOnAnnouncements, launchBrowser, sleep} =
    require('./browser_session');

// Every message the page sends and receives, and when the tutor's field
// first had the focus.
function spyOnSocket() {
  window.__sent = [];
  window.__received = [];
  const Real = window.WebSocket;
  const send = Real.prototype.send;
  Real.prototype.send = function(data) {
    window.__sent.push(String(data));
    return send.call(this, data);
  };
  window.WebSocket = class extends Real {
    constructor(...args) {
      super(...args);
      this.addEventListener('message',
          (e) => window.__received.push({data: String(e.data), at: Date.now()}));
    }
  };
  document.addEventListener('focusin', (e) => {
    if (e.target.id === 'app' && !window.__focusedAt) window.__focusedAt = Date.now();
  });
}

const HINT = /^Back in Keyquill\. If your keys do not reach it, press Orca key plus A\.$/;

async function openPage(browser, url, prepare) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(spyOnAnnouncements);
  await page.evaluateOnNewDocument(spyOnSocket);
  page.on('pageerror', (e) => { throw e; });
  if (prepare) await prepare(page);
  await page.goto(url);
  const s = new Session(page);
  await s.waitScreen(/Press Enter to continue/, 'the title screen');
  return s;
}
const sent = (s) => s.page.evaluate(() => window.__sent.slice());
const focused = (s) => s.page.evaluate(() => document.activeElement.id ||
                                              document.activeElement.tagName);
async function pageKey(s, code) {
  await s.page.keyboard.down('Alt');
  await s.page.keyboard.down('Shift');
  await s.press(code);
  await s.page.keyboard.up('Shift');
  await s.page.keyboard.up('Alt');
}
async function toNameEntry(s) {
  await s.press('Enter');
  await s.waitScreen(/Press Enter to begin/, 'the notice');
  await s.press('Enter');
  await s.waitScreen(/Student name/, 'the name entry');
}

// The title is held until the field has had the focus a while, then said
// whole, and Alt+Shift+G says it again.
async function titleAndSayAgain(s) {
  s.step('the title after the focus');
  const title = await s.waitSaid(/^Keyquill Student Program[\s\S]*Press Enter to continue/,
                                 'the title, whole');
  const focusAt = await s.page.evaluate(() => window.__focusedAt);
  assert.ok(title.at - focusAt >= 1900, `said ${title.at - focusAt} ms after the focus`);
  assert.equal((await s.announced()).length, 1, 'one announcement of the title');
  await pageKey(s, 'KeyG');
  const again = await s.waitSaid(/Press Enter to continue/, 'the title again');
  assert.equal(again.text.trim(), title.text);
  return title.text;
}

// Keys in the field, which stays empty; the echo of a typed letter left
// to the reader unless asked for; a reader's move of the focus noticed
// once, and a key at the page given back to the tutor; the page's way out
// and the browser's zoom keys; the question before leaving.
async function keysAndFocus(s) {
  s.step('keys and the focus');
  await toNameEntry(s);
  await sleep(300);
  await s.sayings();
  await s.type('ro');
  await s.waitScreen(/Student name : RO/, 'the name typed');
  assert.equal(await s.page.evaluate(() => document.getElementById('app').value), '');
  const received = await s.page.evaluate(() => window.__received.map((m) => m.data).join(''));
  assert.match(received, /\x0eR/, 'the typed R sent as an echo');
  await sleep(300);
  assert.deepEqual(await s.sayings(), [], 'the echo left to the reader');
  await s.page.evaluate(() => {
    const box = document.getElementById('echo');
    box.checked = true;
    box.dispatchEvent(new Event('change'));
  });
  await s.type('b');
  await s.waitSaid(/^B$/, 'the echo asked for');

  // A reader's browse mode moves the focus off without a click: the field
  // takes it back, with the hint, once while no key comes (the reader's
  // caret moving on says nothing more), and again when the keys are lost
  // another time.
  for (let i = 0; i < 2; ++i) {
    await s.page.evaluate(() => document.activeElement.blur());
    await s.waitSaid(HINT, 'the hint');
    assert.equal(await focused(s), 'app');
    await s.page.evaluate(() => document.getSelection().collapse(
        document.getElementById('about').firstChild, 3));
    await sleep(300);
    assert.deepEqual((await s.sayings()).filter((t) => /Orca/.test(t)), [],
                     'the hint once');
    // A key that comes to the page brings the focus back and goes on.
    await s.type('i');
    assert.equal(await focused(s), 'app');
  }
  await s.waitScreen(/Student name : ROBII/, 'keys at the page reach the program');

  // Alt+Shift+O leaves for the settings, without the hint; Shift+Tab back.
  await pageKey(s, 'KeyO');
  assert.equal(await focused(s), 'echo');
  await s.page.keyboard.down('Shift');
  await s.press('Tab');
  await s.page.keyboard.up('Shift');
  assert.equal(await focused(s), 'app');
  await sleep(500);
  assert.deepEqual((await s.sayings()).filter((t) => /Orca/.test(t)), []);

  // Ctrl with +, - or 0 is the browser's zoom: neither kept nor sent.
  const before = (await sent(s)).length;
  const kept = await s.page.evaluate(() => ['Equal', 'Minus', 'Digit0'].map((code) => {
    const e = new KeyboardEvent('keydown', {code, key: code === 'Minus' ? '-' : '=',
                                            ctrlKey: true, bubbles: true, cancelable: true});
    document.getElementById('app').dispatchEvent(e);
    return e.defaultPrevented;
  }));
  assert.deepEqual(kept, [false, false, false]);
  assert.equal((await sent(s)).filter((m) => !/^h$/.test(m)).length,
               (await sent(s)).slice(0, before).filter((m) => !/^h$/.test(m)).length);

  // A session with keys typed asks before the page goes.
  let asked = null;
  s.page.on('dialog', async (d) => { asked = d.type(); await d.accept(); });
  await s.page.close({runBeforeUnload: true});
  for (let i = 0; i < 50 && asked === null; ++i) await sleep(100);
  assert.equal(asked, 'beforeunload');
}

// On an emulated iPad: the first tap says what a touch keyboard lacks and
// shows the buttons for those keys; a return key reported by name, text
// typed on the touch keyboard and a button each reach the program.
async function touchTablet(browser, url) {
  const s = await openPage(browser, url, (page) =>
      page.emulate(puppeteer.KnownDevices['iPad Pro 11']));
  s.step('an iPad');
  await s.page.tap('#screen');
  const hint = await s.waitSaid(/hardware keyboard works best/, 'the first tap');
  assert.match(hint.text, /Escape, arrow or F keys/);
  const cdp = await s.page.createCDPSession();
  const {nodes} = await cdp.send('Accessibility.getFullAXTree');
  const buttons = nodes.filter((n) => !n.ignored && n.role && n.role.value === 'button')
      .map((n) => n.name.value);
  for (const name of ['Escape', 'Tab', 'Up', 'Down', 'Left', 'Right', 'F1', 'F10'])
    assert.ok(buttons.includes(name), `a button named ${name}: ${buttons}`);
  const returnKey = () => s.page.evaluate(() => {
    const app = document.getElementById('app');
    for (const type of ['keydown', 'keyup'])
      app.dispatchEvent(new KeyboardEvent(type, {key: 'Enter', code: '',
                                                 bubbles: true, cancelable: true}));
  });
  await returnKey();
  await s.waitScreen(/Press Enter to begin/, 'the notice');
  await returnKey();
  await s.waitScreen(/Student name/, 'the name entry');
  await s.page.keyboard.sendCharacter('Jo');
  await s.waitScreen(/Student name : JO/, 'touch text typed');
  assert.ok((await sent(s)).includes('tJo'));
  assert.equal(await s.page.evaluate(() => document.getElementById('app').value), '');
  await returnKey();
  await s.waitScreen(/Student's Menu/, 'the menu');
  await s.sayings();
  await s.page.tap('button[data-code="ArrowDown"]');
  await s.waitSaid(/^Make Up Your Own Keyboard Drill$/, 'the Down button');
  await s.page.close();
  return {hint: hint.text, buttons};
}

// The screen grows with the zoom: at device scale factor 2 over half the
// CSS pixels (the window zoomed to 200 %) its font is twice as many device
// pixels.
async function zoom(browser, url) {
  const s = await openPage(browser, url);
  s.step('a reader\'s caret moved off the tutor');
  // A reader in browse mode moves the document's caret to the page's text
  // while the field keeps the focus: the hint, once.
  for (let i = 0; i < 2; ++i) {
    await s.page.evaluate(() => {
      const text = document.getElementById('about').firstChild;
      document.getSelection().collapse(text, 3);
    });
    await sleep(200);
  }
  assert.equal(await focused(s), 'app');
  await s.waitSaid(HINT, 'the hint');
  assert.deepEqual((await s.sayings()).filter((t) => /Orca/.test(t)), []);
  s.step('zoom');
  const sizes = {};
  for (const factor of [1, 2]) {
    await s.page.setViewport({width: 1280 / factor, height: 800 / factor,
                              deviceScaleFactor: factor});
    sizes[factor * 100 + '%'] = await s.page.evaluate(() =>
        parseFloat(getComputedStyle(document.getElementById('screen')).fontSize) *
        devicePixelRatio);
  }
  assert.ok(sizes['200%'] >= sizes['100%'] * 1.9, JSON.stringify(sizes));
  // Wider than the window, the screen scrolls: none of it lies left of
  // the page, where no scrolling reaches.
  const box = await s.page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return {left: r.left, width: r.width, window: innerWidth,
            scrolls: document.documentElement.scrollWidth > innerWidth};
  });
  assert.ok(box.left >= 0 && box.width > box.window && box.scrolls, JSON.stringify(box));
  await s.page.close();
  return sizes;
}

// Forced colours: the session is drawn in the monochrome scheme, the
// menu's highlight bar takes the system's highlight colours against the
// rest, and the cursor stays drawn.
async function forcedColours(browser, url) {
  // (puppeteer's own list of media features lacks this one)
  const s = await openPage(browser, url, async (page) => {
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setEmulatedMedia',
                   {features: [{name: 'forced-colors', value: 'active'}]});
  });
  s.step('forced colours');
  assert.equal((await sent(s))[0], 'omono');
  await toNameEntry(s);
  const cursor = await s.page.evaluate(() => {
    const c = document.querySelector('#screen .cu, #screen .ch, #screen .cb');
    const st = getComputedStyle(c);
    return {border: parseFloat(st.borderBottomWidth), bg: st.backgroundColor,
            color: st.color};
  });
  assert.ok(cursor.border > 0 || cursor.bg !== 'rgb(0, 0, 0)', JSON.stringify(cursor));
  await s.type('x');
  await s.press('Enter');
  await s.waitScreen(/Student's Menu/, 'the menu');
  const colours = await s.page.evaluate(() => {
    const spans = [...document.querySelectorAll('#screen span')];
    const at = (i) => {
      const st = getComputedStyle(spans[i]);
      return {text: spans[i].textContent, color: st.color, background: st.backgroundColor};
    };
    // The highlighted item's row and an item's row below it.
    const rows = [...document.querySelectorAll('#screen .row')];
    const rowOf = (re) => rows.findIndex((r) => re.test(r.textContent));
    const cellIn = (row) => {
      const cells = [...rows[row].children];
      return spans.indexOf(cells.find((c) => /[A-Za-z]/.test(c.textContent)));
    };
    return {bar: at(cellIn(rowOf(/Work with Keyboard Drills/))),
            plain: at(cellIn(rowOf(/Make Up Your Own/)))};
  });
  assert.notEqual(colours.bar.background, colours.plain.background, JSON.stringify(colours));
  // The field that takes the keys lies over the screen and hides none of
  // it: the system's field colour comes with its transparency.
  assert.match(await s.page.evaluate(
      () => getComputedStyle(document.getElementById('app')).backgroundColor),
               /^rgba\(\d+, \d+, \d+, 0\)$/);
  assert.notEqual(colours.bar.color, colours.bar.background);
  assert.notEqual(colours.plain.color, colours.plain.background);
  await s.page.close();
  return colours;
}

// Reduced motion: the session is asked for still screens, and the title
// comes in a few messages instead of its animation's many.
async function reducedMotion(browser, url) {
  const counts = {};
  for (const value of ['reduce', 'no-preference']) {
    const s = await openPage(browser, url, (page) =>
        page.emulateMediaFeatures([{name: 'prefers-reduced-motion', value}]));
    s.step(`prefers-reduced-motion: ${value}`);
    await sleep(6000);
    const got = await s.page.evaluate(() =>
        window.__received.filter((m) => m.data !== '\x0f'));
    counts[value] = {first: (await sent(s))[0], messages: got.length,
                     bytes: got.reduce((n, m) => n + m.data.length, 0)};
    await s.page.close();
  }
  assert.equal(counts.reduce.first, 'ostill');
  assert.equal(counts['no-preference'].first, 'o');
  assert.ok(counts.reduce.messages <= 5 && counts['no-preference'].messages >= 20,
            JSON.stringify(counts));
  return counts;
}

// The network cut: the drop is said within 5 s, keys typed meanwhile get
// the refused tone and a word and are never sent, and Enter, once the
// network is back, starts a new session.
async function networkDrop(browser, url) {
  const s = await openPage(browser, url);
  s.step('the network cut');
  await toNameEntry(s);
  await s.type('a');
  await s.waitScreen(/Student name : A/, 'a key before the cut');
  await sleep(300);
  await s.sayings();
  const cutAt = Date.now();
  await s.page.setOfflineMode(true);
  const lost = await s.waitSaid(/connection to it was lost/, 'the drop', 8000);
  assert.ok(lost.at - cutAt <= 5000, `said ${lost.at - cutAt} ms after the cut`);
  assert.match(lost.text, /Keys typed now are not sent\. Press Enter to start again\./);
  const sentBefore = (await sent(s)).length;
  await s.type('bc');
  await s.waitSaid(/^Not sent\.$/, 'a refused key');
  assert.equal((await sent(s)).length, sentBefore, 'nothing sent while down');
  await s.page.setOfflineMode(false);
  await sleep(500);
  assert.match(await s.screen(), /Student name : A(?!B)/, 'nothing replayed');
  await s.press('Enter');
  await s.waitScreen(/Press Enter to continue or Escape to exit/, 'a new session', 8000);
  await s.page.close();
  return {saidAfterMs: lost.at - cutAt};
}

async function main() {
  const {server, url} = await startServer();
  const browser = await launchBrowser(
      puppeteer, chromium, ['--autoplay-policy=no-user-gesture-required']);
  let failed = false;
  try {
    const first = await openPage(browser, url);
    const title = await titleAndSayAgain(first);
    await keysAndFocus(first);
    const touch = await touchTablet(browser, url);
    const sizes = await zoom(browser, url);
    const colours = await forcedColours(browser, url);
    const motion = await reducedMotion(browser, url);
    const drop = await networkDrop(browser, url);
    if (verbose) console.log(JSON.stringify({title, touch, sizes, colours, motion, drop}, null, 1));
  } catch (e) {
    failed = true;
    await record.report(e);
  } finally {
    await browser.close().catch(() => {});
    server.kill('SIGTERM');
  }
  record.finish(failed);
}

function startServer() {
  return serverProcess.startServer(program, ['--serve=127.0.0.1:0', '--without-key']);
}

record.guard({deadlineMs: 170000});
main();
