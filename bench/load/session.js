// One student over a WebSocket, as the page would be: key events encoded
// as web/keyquill.js sends them, the screen kept by ScreenModel. Walks from
// the title to the first drill by what the screen shows, then types each
// model line at a steady pace with a wrong key now and then, timing every
// key and checking that the typed line on the screen is what was sent.
'use strict';

const WebSocket = require('ws');
const {ScreenModel} = require('./screen_model');

// Where the drill shows its model line and the student's line (1-based).
const MODEL_ROW = 11;
const TYPED_ROW = 12;
const LINE_COL = 5;
const LINE_WIDTH = 70;
const STEP_TIMEOUT_MS = 20000;
const WRONG_KEY = 'j';  // no key of the first lesson

// KeyboardEvent.code and key of a character typed on a US keyboard.
function keyOf(ch) {
  if (ch === '\n') return {code: 'Enter', key: '', shift: false};
  if (ch === '\x1b') return {code: 'Escape', key: '', shift: false};
  if (ch === ' ') return {code: 'Space', key: ' ', shift: false};
  if (/[a-z]/.test(ch)) return {code: 'Key' + ch.toUpperCase(), key: ch, shift: false};
  if (/[A-Z]/.test(ch)) return {code: 'Key' + ch, key: ch, shift: true};
  if (/[0-9]/.test(ch)) return {code: 'Digit' + ch, key: ch, shift: false};
  const named = {',': 'Comma', '.': 'Period', ';': 'Semicolon', '/': 'Slash',
                 "'": 'Quote', '-': 'Minus'};
  if (named[ch]) return {code: named[ch], key: ch, shift: false};
  throw new Error(`no key for ${JSON.stringify(ch)}`);
}

// The page's message for one key event: ACTION CODE,LOCATION,MODS,LOCKS,KEY.
function keyMessage(action, {code, key, shift}) {
  return `${action}${code},0,${shift ? 1 : 0},0,${key}`;
}

class Session {
  constructor(url, {name = 'BOB', wrongEvery = 20, keysPerSecond = 8} = {}) {
    this.url = url;
    this.name = name;
    this.wrongEvery = wrongEvery;
    this.intervalMs = 1000 / keysPerSecond;
    this.screen = new ScreenModel();
    this.latencies = [];    // ms from key press sent to its answer
    this.wrongLatencies = [];
    this.keysSent = 0;
    this.wrongSent = 0;
    this.linesDone = 0;
    this.faults = [];       // what was lost or wrong, in words
    this.pending = [];      // keys sent and not yet answered, in order
    this.waiters = [];
    this.closed = false;
    this.typing = false;
  }

  // Opens the socket; resolves with the ms from the start to the first
  // message that draws anything.
  open() {
    const origin = this.url.replace(/\/$/, '');
    const start = performance.now();
    this.ws = new WebSocket(origin.replace(/^http/, 'ws') + '/session',
                            {origin, perMessageDeflate: false});
    // The page's settings come first, as the page sends them: none.
    this.ws.on('open', () => this.ws.send('o'));
    this.ws.on('message', (data, isBinary) => {
      if (!isBinary) this.onMessage(String(data), performance.now());
    });
    this.ws.on('close', () => {
      this.closed = true;
      this.wake();
    });
    this.ws.on('error', (e) => this.fault(`socket: ${e.message}`));
    return this.until(() => this.firstScreenAt !== undefined, STEP_TIMEOUT_MS,
                      'the first screen')
        .then(() => this.firstScreenAt - start);
  }

  close() {
    if (this.ws && !this.closed) this.ws.close();
  }

  fault(text) {
    if (this.faults.length < 10) this.faults.push(text);
  }

  onMessage(message, at) {
    const result = this.screen.apply(message);
    if (result.changed && this.firstScreenAt === undefined)
      this.firstScreenAt = at;
    if (this.typing) this.answerKeys(result, at);
    if (result.changed) this.lastChangeAt = at;
    this.wake();
  }

  // Matches the message to the keys waiting for it: a right key is
  // answered by the screen change that shows it, a wrong one by the error
  // tone (a tone other than the key's click) with the line unchanged.
  answerKeys(result, at) {
    if (this.clickHz === undefined && result.tones.length)
      this.clickHz = result.tones[0];
    // A message may answer several keys typed ahead: one error tone for
    // each wrong key, one change that shows them all for the right ones.
    let errorTones = result.tones.filter((hz) => hz !== this.clickHz).length;
    while (this.pending.length) {
      const head = this.pending[0];
      if (head.wrong) {
        if (errorTones === 0) break;
        --errorTones;
        this.wrongLatencies.push(at - head.sentAt);
      } else {
        if (!result.changed || this.typedCount() < head.typedLength) break;
        this.latencies.push(at - head.sentAt);
      }
      this.pending.shift();
    }
    // What the screen shows of the line is always what was sent.
    const typed = this.typedText();
    if (this.expectedTyped !== undefined && typed !== '' &&
        !this.expectedTyped.startsWith(typed))
      this.fault(`line shows ${JSON.stringify(typed)}, sent ` +
                 JSON.stringify(this.expectedTyped));
  }

  // How far the cursor is along the student's line.
  typedCount() {
    const [col, row] = this.screen.cursor().split(',').map(Number);
    return row === TYPED_ROW ? col - LINE_COL : -1;
  }

  typedText() {
    return this.screen.row(TYPED_ROW)
        .slice(LINE_COL - 1, LINE_COL - 1 + LINE_WIDTH).trimEnd();
  }

  modelText() {
    return this.screen.row(MODEL_ROW)
        .slice(LINE_COL - 1, LINE_COL - 1 + LINE_WIDTH).trimEnd();
  }

  atLineStart() {
    return this.screen.row(MODEL_ROW)[LINE_COL - 2] === '│' &&
        this.modelText() !== '' && this.typedText() === '' &&
        this.screen.cursor() === `${LINE_COL},${TYPED_ROW}`;
  }

  wake() {
    const waiters = this.waiters;
    this.waiters = [];
    for (const w of waiters) w();
  }

  // Resolves once `test()` holds, checked after every message.
  until(test, timeoutMs, what) {
    return new Promise((resolve, reject) => {
      const end = performance.now() + timeoutMs;
      const check = () => {
        if (test()) return resolve();
        if (this.closed) return reject(new Error(`closed waiting for ${what}`));
        const left = end - performance.now();
        if (left <= 0) {
          return reject(new Error(`no ${what} within ${timeoutMs} ms; ` +
                                  `screen:\n${this.screen.text()}`));
        }
        this.waiters.push(check);
        setTimeout(() => this.wake(), Math.min(left, 1000));
      };
      check();
    });
  }

  press(ch, {wrong = false, timed = false} = {}) {
    const key = keyOf(ch);
    this.ws.send(keyMessage('d', key));
    if (timed) {
      this.pending.push({ch, wrong, sentAt: performance.now(),
                         typedLength: (this.expectedTyped || '').length});
      ++this.keysSent;
      if (wrong) ++this.wrongSent;
    }
    this.ws.send(keyMessage('u', key));
  }

  // What the screen asks for on the way to a drill: the name or Enter, and
  // the row that asks; null while nothing asks yet (still being drawn).
  nextOnTheWay() {
    // The timed lines after the tenth end by the clock, not by the keys:
    // the drill is left there and begun again.
    const asks = [['name', /Student name/], ['escape', /Get ready to check/],
                  ['enter', /Student's Menu/],
                  ['enter', /Enter to begin a Keyboard Drill/],
                  ['enter', /Press Enter/]];
    const text = this.screen.text();
    if (/Student's Menu/.test(text)) asks.shift();
    for (const [action, phrase] of asks) {
      for (let row = 1; row <= 25; ++row) {
        const rowText = this.screen.row(row);
        if (phrase.test(rowText)) return {action, phrase, row, rowText};
      }
    }
    return null;
  }

  // From wherever the run is to the start of a drill line, by what the
  // screen asks for. An answer is the asking row changed: the title's
  // twinkle elsewhere is no answer.
  async walkToDrill() {
    for (let steps = 0; steps < 40; ++steps) {
      await this.until(() => this.atLineStart() || this.nextOnTheWay(),
                       STEP_TIMEOUT_MS, 'a screen to answer');
      if (this.atLineStart()) return;
      const ask = this.nextOnTheWay();
      if (ask.action === 'name') for (const ch of this.name) this.press(ch);
      this.press(ask.action === 'escape' ? '\x1b' : '\n');
      const answered = ask.action === 'name'
          ? () => !ask.phrase.test(this.screen.row(ask.row))
          : () => this.screen.row(ask.row) !== ask.rowText;
      await this.until(answered, STEP_TIMEOUT_MS,
                       `an answer to ${ask.phrase.source}`);
    }
    throw new Error(`no drill line; screen:\n${this.screen.text()}`);
  }

  // Types model lines until `endAt` (performance.now() time), a key each
  // interval on a fixed clock: keys are not held back for a slow answer,
  // as a student types ahead. The first key comes at a random point of one
  // line's typing time, as a class's students come to their lines; with
  // `together`, within one key's interval, so that every student at one
  // pace ends each line in the same moment (the worst case for the
  // server, which then draws hundreds of line ends at once).
  async typeUntil(endAt, {together = false} = {}) {
    const sleep = (ms) => new Promise((r) => setTimeout(r, Math.max(0, ms)));
    await this.walkToDrill();
    const lineMs = Math.max(1, [...this.modelText()].length) * this.intervalMs;
    let due = performance.now() +
        Math.random() * (together ? this.intervalMs : lineMs);
    // The first key is a right one, so that its click is known before a
    // wrong key's error tone must be told from it.
    let sinceWrong = Math.floor(Math.random() * (this.wrongEvery - 1));
    while (performance.now() < endAt && !this.closed) {
      await this.walkToDrill();
      const model = this.modelText();
      this.expectedTyped = '';
      this.typing = true;
      for (const ch of model) {
        if (++sinceWrong >= this.wrongEvery) {
          sinceWrong = 0;
          await sleep(due - performance.now());
          due += this.intervalMs;
          this.press(WRONG_KEY, {wrong: true, timed: true});
        }
        await sleep(due - performance.now());
        due += this.intervalMs;
        this.expectedTyped += ch;
        this.press(ch, {timed: true});
        if (this.closed) break;
      }
      // The line's last key ends it: the line stays on the screen under
      // the box with its figures.
      await this.until(() => this.pending.length === 0, STEP_TIMEOUT_MS,
                       'the line typed');
      if (this.typedText() !== model)
        this.fault(`line shows ${JSON.stringify(this.typedText())}, ` +
                   `model ${JSON.stringify(model)}`);
      this.expectedTyped = undefined;
      this.typing = false;
      ++this.linesDone;
      await sleep(due - performance.now());
      due = Math.max(due + this.intervalMs, performance.now());
    }
  }
}

module.exports = {Session, keyOf, keyMessage};
