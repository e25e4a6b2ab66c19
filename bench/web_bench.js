// Key to screen in the browser: for each key, the time from the keydown the
// page gets to the page's screen changed by the program's answer, over
// loopback, and the bytes the answer took on the socket (payload and frame
// header). Run by web_bench.sh beside the terminal's figures.
//
// Usage: NODE_PATH=tests/web/node_modules node bench/web_bench.js KEYQUILL [KEYS]
// Prints one JSON line per scenario: {name, keys, median_ms, p99_ms,
// max_ms, bytes_per_key}.
'use strict';

const {spawn} = require('node:child_process');
const puppeteer = require('puppeteer-core');

const program = process.argv[2] || 'build/keyquill';
const count = Number(process.argv[3] || 200);
const thinkMs = 100;  // as the terminal's measurement pauses between keys
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const drillLines = 'asdf asdf asdf asdf asdf asdf asdf\n' +
    'fdsa fdsa fdsa fdsa fdsa fdsa fdsa\n' +
    'a a a as as as a as a as a as a as\n' +
    'fad fad fad add add add fad add fad\n' +
    'sad sad sad dad dad dad sad dad sad\n';

function codeOf(ch) {
  if (ch === '\n') return ['Enter', 'Enter'];
  if (ch === ' ') return ['Space', ' '];
  return ['Key' + ch.toUpperCase(), ch];
}

function startServer() {
  return new Promise((resolve, reject) => {
    const server = spawn(program, ['--serve=127.0.0.1:0'],
                         {stdio: ['ignore', 'pipe', 'inherit']});
    let out = '';
    server.stdout.on('data', (d) => {
      out += d;
      const m = /serving on (http:\/\/\S+)/.exec(out);
      if (m) resolve({server, url: m[1]});
    });
    server.on('exit', (code) => reject(new Error(`server ended: ${code}`)));
  });
}

async function newSession(browser, url) {
  const page = await browser.newPage();
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  const frames = {bytes: 0, count: 0, speech: 0, sentAt: 0, turns: []};
  // The browser's own times of a key's frame out and the first frame back:
  // the socket and the program, without the page's share.
  cdp.on('Network.webSocketFrameSent', ({timestamp, response}) => {
    if (response.payloadData.startsWith('d')) frames.sentAt = timestamp;
  });
  cdp.on('Network.webSocketFrameReceived', ({timestamp, response}) => {
    if (frames.sentAt) frames.turns.push((timestamp - frames.sentAt) * 1000);
    frames.sentAt = 0;
    const payload = Buffer.byteLength(response.payloadData, 'utf8');
    frames.bytes += payload + (payload < 126 ? 2 : payload < 65536 ? 4 : 10);
    frames.count += 1;
    // The utterances' share: what a terminal leaves to the screen reader.
    for (const m of response.payloadData.matchAll(/\x04[^\x01-\x08]*/g))
      frames.speech += Buffer.byteLength(m[0], 'utf8');
  });
  await page.goto(url);
  const waitScreen = (re) => page.waitForFunction(
      (src) => new RegExp(src).test(keyquill.screenText()), {timeout: 10000},
      re.source);
  const press = (code, key) => page.evaluate((code, key) => {
    const app = document.getElementById('app');
    for (const type of ['keydown', 'keyup'])
      app.dispatchEvent(new KeyboardEvent(type, {code, key, bubbles: true}));
  }, code, key);
  await waitScreen(/Press Enter to continue/);
  await press('Enter', 'Enter');
  await waitScreen(/Press Enter to begin/);
  await press('Enter', 'Enter');
  await waitScreen(/Student name/);
  for (const ch of 'BOB') await press('Key' + ch, ch);
  await press('Enter', 'Enter');
  await waitScreen(/Student's Menu/);
  return {page, frames, waitScreen, press};
}

// Keydown to the first change of the screen; the keyup after it.
async function timeKey(s, code, key) {
  return s.page.evaluate((code, key) => new Promise((resolve) => {
    const app = document.getElementById('app');
    const screen = document.getElementById('screen');
    let t0 = 0;
    const done = new MutationObserver(() => {
      const t1 = performance.now();
      done.disconnect();
      app.dispatchEvent(new KeyboardEvent('keyup', {code, key, bubbles: true}));
      resolve(t1 - t0);
    });
    done.observe(screen, {subtree: true, childList: true, characterData: true,
                          attributes: true});
    t0 = performance.now();
    app.dispatchEvent(new KeyboardEvent('keydown', {code, key, bubbles: true}));
  }), code, key);
}

async function measure(name, s, keys) {
  const times = [];
  const start = {...s.frames};
  s.frames.turns = [];
  for (const [code, key] of keys) {
    await sleep(thinkMs);
    times.push(await timeKey(s, code, key));
    await sleep(30);  // the rest of the answer, as the terminal's burst
  }
  const per = (field) => +((s.frames[field] - start[field]) / keys.length).toFixed(1);
  const rankOf = (list, p) => {
    const sorted = [...list].sort((a, b) => a - b);
    return sorted[Math.min(sorted.length - 1, Math.ceil(p * sorted.length) - 1)];
  };
  times.sort((a, b) => a - b);
  const rank = (p) => rankOf(times, p);
  console.log(JSON.stringify({
    name, keys: times.length,
    median_ms: +rank(0.5).toFixed(3), p99_ms: +rank(0.99).toFixed(3),
    max_ms: +times[times.length - 1].toFixed(3),
    socket_median_ms: +rankOf(s.frames.turns, 0.5).toFixed(3),
    socket_p99_ms: +rankOf(s.frames.turns, 0.99).toFixed(3),
    bytes_per_key: per('bytes'), speech_bytes_per_key: per('speech'),
    messages_per_key: per('count'),
  }));
}

async function main() {
  const {server, url} = await startServer();
  const args = ['--autoplay-policy=no-user-gesture-required'];
  if (process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true, args});
  try {
    const menu = await newSession(browser, url);
    const menuKeys = [];
    for (let i = 0; i < count; ++i)
      menuKeys.push(i % 2 ? ['ArrowUp', 'ArrowUp'] : ['ArrowDown', 'ArrowDown']);
    await measure('web-menu', menu, menuKeys);
    await menu.page.close();

    const drill = await newSession(browser, url);
    await drill.press('Enter', 'Enter');
    await drill.waitScreen(/ASDF/);
    await drill.press('Enter', 'Enter');
    await drill.waitScreen(/Escape to exit/);
    await drill.press('Enter', 'Enter');
    await drill.waitScreen(/asdf asdf/);
    await sleep(300);
    await measure('web-drill', drill, [...drillLines].map(codeOf));
  } finally {
    await browser.close();
    server.kill('SIGTERM');
  }
}

main().catch((e) => { console.error(e); process.exit(1); });
