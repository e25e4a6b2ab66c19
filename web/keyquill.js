// The page of Keyquill's web host: draws the screen the program sends,
// speaks its utterances through the student's screen reader (ariaNotify,
// else an assertive live region), plays its tones with Web Audio and sends
// every key press and release. The messages are described in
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
  const selfVoice = document.getElementById('selfvoice');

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

  // ---- Speech.
  const SELF_VOICE_KEY = 'keyquill.selfVoice';
  selfVoice.checked = localStorage.getItem(SELF_VOICE_KEY) === 'on';
  selfVoice.addEventListener('change', () => {
    localStorage.setItem(SELF_VOICE_KEY, selfVoice.checked ? 'on' : 'off');
    if (!selfVoice.checked && window.speechSynthesis) speechSynthesis.cancel();
  });
  function announce(text) {
    if (selfVoice.checked && window.speechSynthesis) {
      speechSynthesis.cancel();
      speechSynthesis.speak(new SpeechSynthesisUtterance(text));
    }
    if (typeof document.ariaNotify === 'function') {
      document.ariaNotify(text, {priority: 'high'});
      return;
    }
    // The same text again must still be a change to be spoken.
    region.textContent = region.textContent === text ? text + '\u00a0' : text;
  }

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
  function toneStart(hz, hostMs) {
    toneStop(hostMs);
    tone = {osc: null, hz, hostStart: hostMs, audioStart: 0};
    // 18 Hz and below is the speaker's silence.
    if (audio && hz > 18) {
      tone.audioStart = audio.currentTime;
      tone.osc = square(hz, tone.audioStart);
    }
  }
  function toneStop(hostMs) {
    if (!tone) return;
    const lengthMs = hostMs - tone.hostStart;
    if (toneLog) toneLog.push({hz: tone.hz, startMs: tone.hostStart, lengthMs});
    // As long as the program sounded it, however late the stop came.
    if (tone.osc)
      tone.osc.stop(Math.max(audio.currentTime, tone.audioStart + lengthMs / 1000));
    tone = null;
  }
  function bell() {
    if (!audio) return;
    const osc = square(750, audio.currentTime);
    osc.stop(audio.currentTime + 0.1);
  }

  // ---- The program's messages.
  let ended = false;
  let endCode = null;
  function apply(message) {
    const spoken = [];
    const n = message.length;
    let i = 0;
    while (i < n) {
      const c = message.charCodeAt(i);
      if (c > 8 && c !== 11 && c !== 12) {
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
        case 4: {
          let j = i + 1;
          while (j < n && message.charCodeAt(j) > 8 &&
                 message.charCodeAt(j) !== 11 &&
                 message.charCodeAt(j) !== 12) ++j;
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
          bell();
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
        default:
          ++i;
      }
    }
    placeCursor();
    // The utterances of one message are said as one, a line apart, so
    // that a new announcement cuts short only the one before it.
    if (spoken.length) announce(spoken.join('\n'));
  }

  // ---- The session.
  let ws = null;
  function connect() {
    ended = false;
    endCode = null;
    clearScreen();
    statusEl.textContent = '';
    const scheme = location.protocol === 'https:' ? 'wss://' : 'ws://';
    ws = new WebSocket(scheme + location.host + '/session');
    ws.onmessage = (ev) => { if (typeof ev.data === 'string') apply(ev.data); };
    ws.onclose = (ev) => finish(ev.code);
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
    return (endCode !== null
        ? 'Keyquill has ended.'
        : 'Your Keyquill session has ended: the connection to it was lost.') +
        ' Press Enter to start again.';
  }
  function finish(code) {
    if (ended) return;
    ended = true;
    if (tone) toneStop(tone.hostStart);
    const text = endText(code);
    statusEl.textContent = text;
    announce(text);
  }

  // ---- Keys.
  const held = new Set();
  function flags(e) {
    const mods = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) |
        (e.altKey ? 4 : 0) | (e.metaKey ? 8 : 0);
    const locks = (e.getModifierState('CapsLock') ? 1 : 0) |
        (e.getModifierState('NumLock') ? 2 : 0) |
        (e.getModifierState('ScrollLock') ? 4 : 0);
    return [mods, locks];
  }
  function send(action, e) {
    if (!ws || ws.readyState !== WebSocket.OPEN || !e.code) return;
    const [mods, locks] = flags(e);
    const key = [...e.key].length === 1 ? e.key : '';
    ws.send(action + e.code + ',' + e.location + ',' + mods + ',' + locks +
        ',' + key);
  }
  // The page's own key: the screen's text for the screen reader.
  function isReviewKey(e) {
    return e.code === 'KeyR' && e.altKey && e.shiftKey && !e.ctrlKey &&
        !e.metaKey;
  }
  function openReview() {
    review.textContent = screenText();
    review.hidden = false;
    review.focus();
  }
  function closeReview() {
    review.hidden = true;
    app.focus();
  }
  review.addEventListener('keydown', (e) => {
    if (e.key === 'Escape' || isReviewKey(e)) {
      e.preventDefault();
      closeReview();
    }
  });
  app.addEventListener('keydown', (e) => {
    if (e.isComposing) return;
    // Command and Windows-key combinations stay the system's.
    if (e.metaKey) return;
    e.preventDefault();
    startAudio();
    if (isReviewKey(e)) {
      if (!e.repeat) openReview();
      return;
    }
    if (ended) {
      if (e.key === 'Enter' && !e.repeat) connect();
      return;
    }
    held.add(e.code);
    send(e.repeat ? 'r' : 'd', e);
  });
  app.addEventListener('keyup', (e) => {
    if (e.metaKey || !held.has(e.code)) return;
    e.preventDefault();
    held.delete(e.code);
    send('u', e);
  });
  // Keys held when the page loses the keyboard are let go.
  app.addEventListener('blur', () => {
    for (const code of held) {
      if (ws && ws.readyState === WebSocket.OPEN) ws.send('u' + code + ',0,0,0,');
    }
    held.clear();
  });
  document.addEventListener('mousedown', (e) => {
    if (!e.target.closest('#controls')) { e.preventDefault(); app.focus(); }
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
})();
