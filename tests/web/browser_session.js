// A page of the tutor in headless Chromium, as the tests drive it: what it
// shows (the grid's text), what it announces (ariaNotify, spied on), keys
// pressed, and axe-core over it. Every page of a browser started here, and
// the browser's own output, go into the test's record.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const assert = require('node:assert/strict');
const record = require('./test_record');

const verbose = process.argv.includes('--verbose');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
let axeSource = null;

let browsers = 0;
let pages = 0;

// Chromium headless, as root where the tests run so.
async function launchBrowser(puppeteer, executablePath, extraArgs = []) {
  const args = [...extraArgs];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath, headless: true, args});
  const label = `chromium ${++browsers}`;
  const child = browser.process();
  record.note(label, `started (pid ${child && child.pid})`);
  if (child && child.stderr) record.watchStream(child.stderr, label);
  browser.on('disconnected', () => record.note(label, 'disconnected'));
  browser.on('targetcreated', async (target) => {
    if (target.type() !== 'page') return;
    const page = await target.page().catch(() => null);
    if (page) record.watchPage(page, `page ${++pages}`);
  });
  return browser;
}

// What the page announced, in order: the spy sits in front of ariaNotify.
function spyOnAnnouncements() {
  window.__announced = [];
  const real = Document.prototype.ariaNotify;
  if (!real) return;
  Document.prototype.ariaNotify = function(text, options) {
    window.__announced.push(
        {text, priority: options && options.priority, at: Date.now()});
    return real.call(this, text, options);
  };
}

class Session {
  constructor(page) {
    this.page = page;
    this.seen = 0;  // announcements already looked at
  }
  async screen() { return this.page.evaluate(() => keyquill.screenText()); }
  async announced() { return this.page.evaluate(() => window.__announced); }
  async waitScreen(pattern, what, timeout = 5000) {
    const end = Date.now() + timeout;
    let text = '';
    while (Date.now() < end) {
      text = await this.screen();
      if (pattern.test(text)) return text;
      await sleep(20);
    }
    throw new Error(`screen never showed ${what || pattern}:\n${text}`);
  }
  // The next announcement matching `pattern`, after those seen so far.
  // The utterances of one message are one announcement, a line apart, and
  // how many share one depends on how fast the program takes the keys: an
  // utterance that may follow others is looked for after ^ or a newline.
  async waitSaid(pattern, what, timeout = 5000) {
    const end = Date.now() + timeout;
    let all = [];
    while (Date.now() < end) {
      all = await this.announced();
      for (let i = this.seen; i < all.length; ++i) {
        if (pattern.test(all[i].text)) {
          if (verbose) {
            for (let j = this.seen; j <= i; ++j)
              console.log(`  said: ${JSON.stringify(all[j].text)}`);
          }
          this.seen = i + 1;
          return all[i];
        }
      }
      await sleep(20);
    }
    throw new Error(`never announced ${what || pattern}; announced:\n` +
        all.slice(this.seen).map((a) => JSON.stringify(a.text)).join('\n'));
  }
  // Everything announced since the last look, for the record.
  async sayings() {
    const all = await this.announced();
    const fresh = all.slice(this.seen).map((a) => a.text);
    this.seen = all.length;
    if (verbose) for (const t of fresh) console.log(`  said: ${JSON.stringify(t)}`);
    return fresh;
  }
  async press(key, times = 1) {
    record.note('test', `press ${key}${times > 1 ? ' x' + times : ''}`);
    for (let i = 0; i < times; ++i) await this.page.keyboard.press(key);
  }
  async type(text) {
    record.note('test', `type ${JSON.stringify(text)}`);
    await this.page.keyboard.type(text);
  }
  // A key with the lock state a real keyboard would report, which
  // synthetic CDP keys cannot carry.
  async pressWithLocks(code, key, location, locks) {
    await this.page.evaluate((code, key, location, locks) => {
      const app = document.getElementById('app');
      for (const type of ['keydown', 'keyup']) {
        app.dispatchEvent(new KeyboardEvent(type, {
          code, key, location, bubbles: true, cancelable: true,
          modifierCapsLock: !!locks.caps, modifierNumLock: !!locks.num,
        }));
      }
    }, code, key, location, locks);
  }
  async axe(where) {
    axeSource = axeSource || fs.readFileSync(path.join(
        path.dirname(require.resolve('axe-core')), 'axe.min.js'), 'utf8');
    await this.page.addScriptTag({content: axeSource});
    const result = await this.page.evaluate(() => axe.run(document));
    const problems = result.violations.map(
        (v) => `${v.id}: ${v.help} (${v.nodes.length})`);
    assert.deepEqual(problems, [], `axe-core on ${where}`);
  }
  step(name) {
    record.note('test', `== ${name}`);
    if (verbose) console.log(`== ${name}`);
  }
}

// What every browser test starts with: the program to serve from its
// command line, and the browser to drive. Without a program it says how it
// is run; without a browser it is skipped (CTest's code 77).
function browserTestArgs(script) {
  const program = process.argv[2];
  const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
  if (!program) {
    console.error(`usage: node ${script} PATH/TO/keyquill [--verbose]`);
    process.exit(2);
  }
  if (!fs.existsSync(chromium)) {
    console.log(`SKIPPED: no browser at ${chromium} (apt-get install chromium)`);
    process.exit(77);
  }
  return {program, chromium, verbose};
}

module.exports = {Session, spyOnAnnouncements, launchBrowser, sleep,
                  browserTestArgs};
