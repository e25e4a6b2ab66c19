// The page of Keyquill's web host: draws the screen the program sends,
// speaks its utterances through the student's screen reader (ariaNotify,
// else an assertive live region), plays its tones with Web Audio and sends
// every key press and release, and the text of a touch keyboard. The keys
// are caught by a text field over the screen, which every screen reader
// puts into its focus mode by itself and which brings up a touch
// keyboard; it is emptied after each key. The messages are described in
// doc/page-protocol.md.
'use strict';

(() => {
  const COLS = 80;
  const ROWS = 25;
  const app = document.getElementById('app');
  const screenEl = document.getElementById('screen');
  const region = document.getElementById('announce');
  const review = document.getElementById('review');
  const statusEl = document.getElementById('status');
  const controls = document.getElementById('controls');
  const touchKeys = document.getElementById('touchkeys');
  const selfVoice = document.getElementById('selfvoice');
  const echoBox = document.getElementById('echo');
  const contrastBox = document.getElementById('contrast');

  // ---- The screen: one span per cell.
  const spans = [];
  const chars = [];
  const attrs = [];
  for (let r = 0; r < ROWS; ++r) {
    const row = document.createElement('div');
    row.className = 'row';
    for (let c = 0; c < COLS; ++c) {
      const span = document.createElement('span');
      row.appendChild(span);
      spans.push(span);
    }
    screenEl.appendChild(row);
  }
  let penCol = 1, penRow = 1, penAttr = 0x07;
  let cursorAt = -1, cursorShape = 0;

  function classOf(attr) {
    return 'f' + (attr & 15) + ' b' + ((attr >> 4) & 7) +
        (attr & 0x80 ? ' k' : '');
  }
  function setCell(i, ch, attr) {
    if (chars[i] !== ch) { spans[i].textContent = ch; chars[i] = ch; }
    if (attrs[i] !== attr) { spans[i].className = classOf(attr); attrs[i] = attr; }
  }
  // Rows top to bottom (0-based) each take the row `shift` further on (up
  // when positive); the rows uncovered keep what they hold.
  function scrollRows(top, bottom, shift) {
    if (shift === 0 || top < 0 || bottom >= ROWS || top > bottom) return;
    const copy = (row) => {
      for (let col = 0; col < COLS; ++col) {
        const from = (row + shift) * COLS + col;
        setCell(row * COLS + col, chars[from], attrs[from]);
      }
    };
    if (shift > 0) for (let row = top; row <= bottom - shift; ++row) copy(row);
    else for (let row = bottom; row >= top - shift; --row) copy(row);
  }
  function placeCursor() {
    if (cursorAt >= 0) spans[cursorAt].classList.remove('cu', 'ch', 'cb');
    cursorAt = -1;
    if (cursorShape === 3 || penCol > COLS || penRow > ROWS) return;
    cursorAt = (penRow - 1) * COLS + (penCol - 1);
    spans[cursorAt].classList.add(['cu', 'ch', 'cb'][cursorShape]);
  }
  function clearScreen() {
    for (let i = 0; i < COLS * ROWS; ++i) setCell(i, ' ', 0x07);
    penCol = penRow = 1;
    penAttr = 0x07;
    cursorShape = 0;
    placeCursor();
  }
  function screenText() {
    const lines = [];
    for (let r = 0; r < ROWS; ++r)
      lines.push(chars.slice(r * COLS, (r + 1) * COLS).join('').trimEnd());
    return lines.join('\n');
  }

  // ---- Settings, kept in the browser.
  function setting(box, name, fallback) {
    const stored = localStorage.getItem('keyquill.' + name);
    box.checked = stored === null ? fallback : stored === 'on';
    box.addEventListener('change', () => {
      localStorage.setItem('keyquill.' + name, box.checked ? 'on' : 'off');
    });
  }
  const media = (q) => window.matchMedia && window.matchMedia(q).matches;
  setting(selfVoice, 'selfVoice', false);
  // Screen readers echo typed keys themselves by default (Orca, NVDA,
  // JAWS, VoiceOver, ChromeVox): the program's echo would be a second.
  setting(echoBox, 'echo', false);
  setting(contrastBox, 'contrast', media('(prefers-contrast: more)'));
  selfVoice.addEventListener('change', () => {
    if (!selfVoice.checked && window.speechSynthesis) speechSynthesis.cancel();
  });
  const showContrast = () =>
    document.body.classList.toggle('contrast', contrastBox.checked);
  contrastBox.addEventListener('change', showContrast);
  showContrast();
  // What the session is asked for when it opens.
  function sessionSettings() {
    const words = [];
    if (media('(prefers-reduced-motion: reduce)')) words.push('still');
    if (contrastBox.checked || media('(forced-colors: active)')) words.push('mono');
    return 'o' + words.join(',');
  }

  // ---- Speech. Until the student is at the tutor (the field focused for
  // a while, the browser's and the reader's own speech about the loaded
  // page over) what the program says is held, and then said as one; the
  // last announcement can be heard again.
  const SETTLE_MS = 2000;
  const UNFOCUSED_READY_MS = 10000;
  let ready = false;
  let settleTimer = null;
  let held = [];
  let lastSaid = '';
  let lastSpoken = {text: '', sent: ''};
  function speak(text) {
    if (selfVoice.checked && window.speechSynthesis) {
      speechSynthesis.cancel();
      speechSynthesis.speak(new SpeechSynthesisUtterance(text));
    }
    // The same text as the last announcement, however long ago (the next
    // word of a drill line of the same words, a word said again after a
    // wrong key), must still be new to the reader, which takes it for a
    // duplicate otherwise: it goes with and without a trailing no-break
    // space by turns.
    let sent = text;
    if (text === lastSpoken.text && lastSpoken.sent === text) sent += '\u00a0';
    lastSpoken = {text, sent};
    if (typeof document.ariaNotify === 'function') {
      document.ariaNotify(sent, {priority: 'high'});
      return;
    }
    region.textContent = sent;
  }
  function announce(text) {
    lastSaid = text;
    if (!ready) {
      // The latest few: a page left unfocused long holds no more.
      held = [...held, text].slice(-8);
      return;
    }
    speak(text);
  }
  function becomeReady() {
    if (ready) return;
    ready = true;
    clearTimeout(settleTimer);
    if (held.length) speak(held.join('\n'));
    held = [];
  }
  function settleWhenFocused() {
    clearTimeout(settleTimer);
    if (ready || document.activeElement !== app) return;
    settleTimer = setTimeout(() => {
      if (document.activeElement === app) becomeReady();
    }, SETTLE_MS);
  }
  app.addEventListener('focus', settleWhenFocused);
  // A page that never gets the focus (a tab in the background) speaks
  // all the same after a while.
  setTimeout(becomeReady, UNFOCUSED_READY_MS);
  app.addEventListener('blur', () => clearTimeout(settleTimer));

  // ---- Sound: square waves, started once a key has allowed it.
  let audio = null;
  let tone = null;  // {osc, hz, hostStart, audioStart}
  let toneLog = null;
  function startAudio() {
    if (!audio && window.AudioContext) audio = new AudioContext();
    if (audio && audio.state === 'suspended') audio.resume();
  }
  function square(hz, startAt) {
    const osc = audio.createOscillator();
    const gain = audio.createGain();
    osc.type = 'square';
    osc.frequency.value = hz;
    gain.gain.value = 0.08;
    osc.connect(gain).connect(audio.destination);
    osc.start(startAt);
    return osc;
  }
  // The program's times are put on the audio clock a little ahead, so
  // that a stop coming in a later message (a slide of 2 ms tones, each
  // ended after a wait) still lands where the program put it; the mapping
  // is set again when a tone would start late or far ahead (the audio was
  // suspended, the messages were held up).
  const TONE_AHEAD_S = 0.04;
  let audioBase = null;  // the audio time of the program's time 0
  function audioAt(hostMs) {
    const now = audio.currentTime;
    let at = audioBase === null ? -1 : audioBase + hostMs / 1000;
    if (at < now || at > now + 0.5) {
      audioBase = now + TONE_AHEAD_S - hostMs / 1000;
      at = now + TONE_AHEAD_S;
    }
    return at;
  }
  function toneStart(hz, hostMs) {
    toneStop(hostMs);
    tone = {osc: null, hz, hostStart: hostMs, audioStart: 0};
    // 18 Hz and below is the speaker's silence.
    if (audio && hz > 18) {
      tone.audioStart = audioAt(hostMs);
      tone.osc = square(hz, tone.audioStart);
    }
  }
  function toneStop(hostMs) {
    if (!tone) return;
    const lengthMs = hostMs - tone.hostStart;
    // As long as the program sounded it, however late the stop came.
    let playedMs = null;
    if (tone.osc) {
      const stopAt = Math.max(audio.currentTime, tone.audioStart + lengthMs / 1000);
      tone.osc.stop(stopAt);
      playedMs = (stopAt - tone.audioStart) * 1000;
    }
    if (toneLog) toneLog.push({hz: tone.hz, startMs: tone.hostStart, lengthMs, playedMs});
    tone = null;
  }
  function beep(hz, seconds) {
    if (!audio) return;
    const osc = square(hz, audio.currentTime);
    osc.stop(audio.currentTime + seconds);
  }

  // ---- The program's messages.
  let ended = false;
  let endCode = null;
  // The bytes that start a command; everything else is text.
  const isCommand = (c) => (c >= 1 && c <= 8) || c === 11 || c === 12 ||
      c === 14 || c === 15;
  function apply(message) {
    const spoken = [];
    const n = message.length;
    let i = 0;
    while (i < n) {
      const c = message.charCodeAt(i);
      if (!isCommand(c)) {
        if (penCol <= COLS && penRow <= ROWS)
          setCell((penRow - 1) * COLS + penCol - 1, message[i], penAttr);
        ++penCol;
        ++i;
        continue;
      }
      switch (c) {
        case 1:
          penCol = message.charCodeAt(i + 1) - 32;
          penRow = message.charCodeAt(i + 2) - 32;
          i += 3;
          break;
        case 2:
          penAttr = parseInt(message.substr(i + 1, 2), 16) & 0xff;
          i += 3;
          break;
        case 3:
          cursorShape = Math.min(3, Math.max(0, message.charCodeAt(i + 1) - 48));
          i += 2;
          break;
        case 4: case 14: {
          let j = i + 1;
          while (j < n && !isCommand(message.charCodeAt(j))) ++j;
          // The echo of a typed key, left to the screen reader unless
          // the student asked for it or the browser's voice speaks.
          if (c === 4 || echoBox.checked || selfVoice.checked)
            spoken.push(message.slice(i + 1, j));
          i = j;
          break;
        }
        case 5: case 6: case 8: {
          let j = message.indexOf(';', i);
          if (j < 0) j = n;
          const fields = message.slice(i + 1, j).split(',').map(Number);
          if (c === 5) toneStart(fields[0], fields[1]);
          else if (c === 6) toneStop(fields[0]);
          else endCode = fields[0];
          i = j + 1;
          break;
        }
        case 7:
          beep(750, 0.1);
          ++i;
          break;
        case 11: {
          const count = message.charCodeAt(i + 1) - 32;
          for (let k = 0; k < count && penCol <= COLS; ++k, ++penCol) {
            const at = (penRow - 1) * COLS + penCol - 1;
            setCell(at, chars[at], penAttr);
          }
          i += 2;
          break;
        }
        case 12: {
          scrollRows(message.charCodeAt(i + 1) - 33,
                     message.charCodeAt(i + 2) - 33,
                     message.charCodeAt(i + 3) - 57);
          i += 4;
          break;
        }
        default:  // 15, the heartbeat's answer: the message itself is it
          ++i;
      }
    }
    placeCursor();
    // The utterances of one message are said as one, a line apart, so
    // that a new announcement cuts short only the one before it.
    if (spoken.length) announce(spoken.join('\n'));
  }

  // ---- The session, and the heartbeat that watches its connection: the
  // page sends "h" when it has sent none for a while and the program
  // answers at once; no answer in time is a lost connection.
  const HEARTBEAT_EVERY_MS = 1500;
  const HEARTBEAT_ANSWER_MS = 2500;
  let ws = null;
  let opened = false;
  let typedYet = false;
  let heartbeatSent = null;  // when the unanswered heartbeat went
  let heartbeatLast = 0;
  function connect() {
    ended = false;
    endCode = null;
    opened = false;
    typedYet = false;
    heartbeatSent = null;
    clearScreen();
    statusEl.textContent = '';
    const scheme = location.protocol === 'https:' ? 'wss://' : 'ws://';
    ws = new WebSocket(scheme + location.host + '/session');
    ws.onopen = () => {
      opened = true;
      ws.send(sessionSettings());
      heartbeatLast = performance.now();
    };
    ws.onmessage = (ev) => {
      heartbeatSent = null;
      if (typeof ev.data === 'string') apply(ev.data);
    };
    ws.onclose = (ev) => finish(ev.code);
  }
  setInterval(() => {
    if (!ws || ws.readyState !== WebSocket.OPEN || ended) return;
    const now = performance.now();
    if (heartbeatSent !== null) {
      if (now - heartbeatSent > HEARTBEAT_ANSWER_MS) lose();
    } else if (now - heartbeatLast >= HEARTBEAT_EVERY_MS) {
      ws.send('h');
      heartbeatSent = heartbeatLast = now;
    }
  }, 250);
  // The connection is given up: nothing typed from now on is sent, then
  // or later; Enter starts a new session.
  function lose() {
    const old = ws;
    old.onclose = old.onmessage = null;
    old.close();
    finish(null);
  }
  // Why the session ended, from its close code: the server full, stopped,
  // the session idle, the program's own end, or the connection lost (the
  // session's process ended or the network went).
  function endText(code) {
    switch (code) {
      case 1013:
        return 'The Keyquill server is full: every session is taken. ' +
            'Try again in a few minutes: press Enter to try now.';
      case 1001:
        return 'The Keyquill server has stopped, and your session with it. ' +
            'Press Enter to start again when it is back.';
      case 4000:
        return 'Your Keyquill session ended because nothing was typed for ' +
            'a long time. Press Enter to start again.';
    }
    if (endCode !== null) return 'Keyquill has ended. Press Enter to start again.';
    if (!opened)
      return 'Keyquill cannot be reached. Press Enter to try again.';
    return 'Your Keyquill session has ended: the connection to it was lost. ' +
        'Keys typed now are not sent. Press Enter to start again.';
  }
  function finish(code) {
    if (ended) return;
    ended = true;
    if (tone) toneStop(tone.hostStart);
    const text = endText(code);
    statusEl.textContent = text;
    announce(text);
  }
  // A key while there is no session: a low tone and a word.
  function refuse() {
    beep(220, 0.15);
    speak('Not sent.');
  }
  window.addEventListener('beforeunload', (e) => {
    if (ended || !typedYet) return;
    e.preventDefault();
    e.returnValue = '';
  });

  // ---- Keys.
  const down = new Set();
  function flags(e) {
    const mods = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) |
        (e.altKey ? 4 : 0) | (e.metaKey ? 8 : 0);
    const locks = (e.getModifierState('CapsLock') ? 1 : 0) |
        (e.getModifierState('NumLock') ? 2 : 0) |
        (e.getModifierState('ScrollLock') ? 4 : 0);
    return [mods, locks];
  }
  function sendRaw(message) {
    if (!ws || ws.readyState !== WebSocket.OPEN || ended) return false;
    ws.send(message);
    heartbeatLast = performance.now();
    typedYet = true;
    return true;
  }
  function sendKey(action, code, e) {
    const [mods, locks] = e ? flags(e) : [0, 0];
    const key = e && [...e.key].length === 1 ? e.key : '';
    sendRaw(action + code + ',' + (e ? e.location : 0) + ',' + mods + ',' +
        locks + ',' + key);
  }
  // Keys a touch keyboard reports by name without a code.
  const NAMED = {Enter: 'Enter', Backspace: 'Backspace', Tab: 'Tab',
    Escape: 'Escape', ArrowUp: 'ArrowUp', ArrowDown: 'ArrowDown',
    ArrowLeft: 'ArrowLeft', ArrowRight: 'ArrowRight'};
  // The browser's zoom stays the browser's.
  function isZoomKey(e) {
    return e.ctrlKey && !e.altKey &&
        ['Equal', 'Minus', 'Digit0', 'NumpadAdd', 'NumpadSubtract',
         'Numpad0'].includes(e.code);
  }
  // The page's own keys, Alt+Shift and a letter.
  const pageKeys = {
    KeyR: openReview,
    KeyG: () => speak(lastSaid || 'Nothing has been said yet.'),
    KeyO: leaveForSettings,
  };
  function pageKeyOf(e) {
    if (!e.altKey || !e.shiftKey || e.ctrlKey || e.metaKey) return null;
    return pageKeys[e.code] || null;
  }
  function onKeyDown(e) {
    // A touch keyboard's character, or one being composed: the input
    // event brings it.
    if (e.isComposing || e.keyCode === 229) return;
    // Command and Windows-key combinations stay the system's.
    if (e.metaKey || isZoomKey(e)) return;
    const code = e.code || NAMED[e.key];
    if (!code) return;
    e.preventDefault();
    startAudio();
    becomeReady();
    hintGiven = false;
    const pageKey = pageKeyOf(e);
    if (pageKey) {
      if (!e.repeat) pageKey();
      return;
    }
    if (ended) {
      if (e.repeat) return;
      if (e.key === 'Enter') connect();
      else if (!/^(Shift|Control|Alt)/.test(code)) refuse();
      return;
    }
    down.add(code);
    sendKey(e.repeat ? 'r' : 'd', code, e);
  }
  function onKeyUp(e) {
    const code = e.code || NAMED[e.key];
    if (e.metaKey || !down.has(code)) return;
    e.preventDefault();
    down.delete(code);
    sendKey('u', code, e);
  }
  app.addEventListener('keydown', onKeyDown);
  app.addEventListener('keyup', onKeyUp);
  // Keys held when the page loses the keyboard are let go.
  app.addEventListener('blur', () => {
    for (const code of down) sendRaw('u' + code + ',0,0,0,');
    down.clear();
  });

  // Text from a touch keyboard: typed characters, a composed word as it
  // grows, deletions and line breaks, each sent as it comes; the field is
  // emptied again.
  let composed = '';
  function typeText(text) {
    if (!text) return;
    if (ended) { refuse(); return; }
    startAudio();
    becomeReady();
    sendRaw('t' + text);
  }
  function namedKey(code) {
    if (ended) { refuse(); return; }
    startAudio();
    becomeReady();
    sendKey('d', code, null);
    sendKey('u', code, null);
  }
  app.addEventListener('input', (e) => {
    switch (e.inputType) {
      case 'insertCompositionText': {
        const data = e.data || '';
        if (data.startsWith(composed)) typeText(data.slice(composed.length));
        composed = data;
        return;  // the field keeps the word until it is composed
      }
      case 'insertText':
      case 'insertReplacementText':
        typeText(e.data);
        break;
      case 'insertLineBreak':
      case 'insertParagraph':
        namedKey('Enter');
        break;
      case 'deleteContentBackward':
        namedKey('Backspace');
        break;
    }
    app.value = '';
  });
  app.addEventListener('compositionend', (e) => {
    const data = e.data || '';
    if (data.startsWith(composed)) typeText(data.slice(composed.length));
    composed = '';
    app.value = '';
  });

  // ---- A touch screen: on the first tap, what works and what does not,
  // and the buttons for the keys a touch keyboard lacks.
  let touched = false;
  document.addEventListener('pointerdown', (e) => {
    if (e.pointerType !== 'touch' || touched) return;
    touched = true;
    touchKeys.hidden = false;
    speak('A hardware keyboard works best with Keyquill. A touch keyboard ' +
        'has no Escape, arrow or F keys: the buttons below the screen ' +
        'type them.');
  });
  for (const button of touchKeys.querySelectorAll('button')) {
    button.addEventListener('click', () => namedKey(button.dataset.code));
  }

  // ---- The page's keys and the way out of the tutor.
  let leaving = false;  // focus leaves the tutor on purpose
  function openReview() {
    leaving = true;
    review.textContent = screenText();
    review.hidden = false;
    review.focus();
    leaving = false;
  }
  function closeReview() {
    review.hidden = true;
    app.focus();
  }
  review.addEventListener('keydown', (e) => {
    if (e.key === 'Escape' || (pageKeyOf(e) === openReview)) {
      e.preventDefault();
      closeReview();
    }
  });
  function leaveForSettings() {
    leaving = true;
    echoBox.focus();
    leaving = false;
  }
  document.addEventListener('mousedown', (e) => {
    if (e.target.closest('#controls')) { leaving = true; return; }
    if (e.target !== app) { e.preventDefault(); app.focus(); }
  });
  document.addEventListener('mouseup', () => { leaving = false; });

  // A screen reader that keeps its own keys takes focus off the tutor
  // (its browse mode moves to the page's text) without a click or one of
  // the page's keys: the field takes the focus back, which puts the
  // reader into its focus mode again (each does so for a text field that
  // gets the focus), and the student is told what to do should the keys
  // still not reach Keyquill, once until a key reaches the tutor again.
  let hintGiven = false;
  function readerHint() {
    const ua = navigator.userAgent;
    let what = 'turn your screen reader\'s focus mode on.';
    if (/Windows/.test(ua))
      what = 'press NVDA plus Space, or Insert plus Z in JAWS.';
    else if (/Macintosh/.test(ua))
      what = 'turn Quick Nav off, Left and Right Arrow together.';
    else if (/CrOS/.test(ua)) what = 'click the tutor\'s screen.';
    else if (/Linux/.test(ua) && !/Android/.test(ua))
      what = 'press Orca key plus A.';
    return 'Back in Keyquill. If your keys do not reach it, ' + what;
  }
  function takeKeysBack() {
    hintGiven = true;
    // Away and back, so that the reader sees the field get the focus.
    if (document.activeElement === app) app.blur();
    app.focus();
    speak(readerHint());
  }
  app.addEventListener('focusout', (e) => {
    if (leaving || (e.relatedTarget && controls.contains(e.relatedTarget)))
      return;
    setTimeout(() => {
      if (hintGiven || !document.hasFocus() || leaving) return;
      const now = document.activeElement;
      if (now === app || now === review || controls.contains(now) ||
          touchKeys.contains(now))
        return;
      takeKeysBack();
    }, 300);
  });
  // The same when the reader's browse mode moves the document's caret
  // while the field keeps the focus (Orca's, after Orca+A).
  const frame = document.getElementById('frame');
  document.addEventListener('selectionchange', () => {
    if (hintGiven || document.activeElement !== app) return;
    const at = document.getSelection().anchorNode;
    if (!at || frame.contains(at) || at === frame.parentNode) return;
    takeKeysBack();
  });
  // A key that reaches the page while the focus is nowhere in it was
  // meant for the tutor: the field takes the focus back, and the key.
  document.addEventListener('keydown', (e) => {
    const at = e.target;
    if (at === app || at === review || controls.contains(at) ||
        touchKeys.contains(at))
      return;
    app.focus();
    onKeyDown(e);
  });

  // For tests: a record of the tones, kept only when asked for.
  window.keyquill = {
    startToneLog() { toneLog = []; },
    toneLog() { return toneLog ? toneLog.slice() : null; },
    audioState() { return audio ? audio.state : 'none'; },
    screenText,
  };

  connect();
  app.focus();
  settleWhenFocused();
})();
