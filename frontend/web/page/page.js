// The page around intro.wasm: the sound-card dialog as text with clickable
// choices, the canvas, the card's sound through an AudioWorklet, the keys of
// the emulated keyboard, fullscreen, the timeline to seek with, and the run's
// event log. The program (Module) calls the functions of `Module.page`;
// `window.intro` is the page's state for a person at the console or a test.
//
// Settings in the address: ?t=SECONDS or #PART starts the show there (the
// address follows every seek); ?unpaced runs the show as fast as it goes,
// without sound; ?snap=SECONDS,... keeps the canvas as shown at those virtual
// times (the picture latched at the last retrace at or before each).
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const unpaced = params.has('unpaced');
  const snapTimes = (params.get('snap') || '').split(',').filter((s) => s !== '')
    .map(Number).filter((s) => s >= 0).sort((a, b) => a - b);

  const consoleText = document.getElementById('console');
  const dialog = document.getElementById('dialog');
  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const fullscreenButton = document.getElementById('fullscreen');
  const eventList = document.getElementById('events');
  const endScreen = document.getElementById('ended');
  const againButton = document.getElementById('again');
  const timeline = document.getElementById('timeline');
  const partsBar = document.getElementById('parts');
  const playedBar = document.getElementById('played');
  const handle = document.getElementById('handle');
  const clock = document.getElementById('clock');
  const messages = document.getElementById('messages');
  const context2d = canvas.getContext('2d', { alpha: false, willReadFrequently: true });
  const picture = context2d.createImageData(320, 200);
  const pictureWords = new Uint32Array(picture.data.buffer);

  // What the page shows a person or a test.
  const state = {
    unpaced,
    // 'dialog', then 'show', then 'ended'; a seek starts the run again,
    // 'seeking' until the show is seen from where it goes.
    phase: 'dialog',
    runs: 0,
    events: [],
    snapshots: [],
    errors: [],
    exitCode: null,
    // The show's parts ({ part, start, end } in seconds) and its length, from
    // the native program's log of a whole show with the card chosen.
    timeline: { parts: [], length: 0 },
    playedSeconds: 0,
    // The last seek: where to, from which played time, and when it was asked
    // for and seen there (performance.now() milliseconds).
    seek: null,
    frames: { received: 0, painted: 0, lastTime: 0 },
    busy: { runMs: 0, sleeps: 0, startedAt: 0 },
    audio: { state: 'none', rate: 0, contextRate: 0, posted: 0, played: 0,
             nonSilentFrames: 0, dryFrames: 0, droppedFrames: 0, maxQueuedSeconds: 0,
             firstSecond: '' },  // the card's first second of a run's sound, base64
  };
  window.intro = state;

  function report(text) {
    state.errors.push(text);
    messages.textContent += text + '\n';
  }
  window.addEventListener('error', (event) => report(String(event.message)));
  window.addEventListener('unhandledrejection', (event) => report(String(event.reason)));

  function base64(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary);
  }

  // --- The dialog -------------------------------------------------------
  // A run started again for a seek takes the same answers, unseen (the
  // program gives them again, and writes no question twice).
  const typed = [];
  let typedWaiter = null;

  function type(code) {
    startSound();
    if (typedWaiter) {
      const resolve = typedWaiter;
      typedWaiter = null;
      resolve(code);
    } else {
      typed.push(code);
    }
  }

  // The program's text: LF starts a line, CR is dropped; every "[n]" of the
  // newest question is a button that types n.
  function consoleWrite(bytes) {
    const text = String.fromCharCode.apply(null, bytes).replace(/\r/g, '');
    for (const old of consoleText.querySelectorAll('button')) old.disabled = true;
    let last = 0;
    for (const match of text.matchAll(/\[(\d)\]/g)) {
      consoleText.append(text.slice(last, match.index));
      const choice = document.createElement('button');
      choice.textContent = match[0];
      choice.addEventListener('click', () => {
        if (!choice.disabled && state.phase === 'dialog') type(match[1].charCodeAt(0));
      });
      consoleText.append(choice);
      last = match.index + match[0].length;
    }
    consoleText.append(text.slice(last));
  }

  function nextTyped() {
    if (typed.length > 0) return Promise.resolve(typed.shift());
    return new Promise((resolve) => { typedWaiter = resolve; });
  }

  // --- The emulated keyboard ---------------------------------------------
  // Keys go to the program by the names of the frontend's key table (esc,
  // enter, space, a to z, 0 to 9, f1 to f12, the arrows), pressed or released.
  // The timeline's keys (Left, Right, PageUp, PageDown, Home) are the page's.
  const kNamedCodes = { Escape: 'esc', Enter: 'enter', NumpadEnter: 'enter', Space: 'space',
                        ArrowUp: 'up', ArrowDown: 'down' };
  const keys = [];

  function keyName(code) {
    if (kNamedCodes[code]) return kNamedCodes[code];
    const match = /^(?:Key([A-Z])|Digit([0-9])|(F[0-9]+))$/.exec(code);
    return match ? (match[1] || match[2] || match[3]).toLowerCase() : null;
  }

  // The next key pressed or released ({ name, pressed }), if any.
  function takeKey() {
    return keys.shift();
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else {
      stage.requestFullscreen().catch(() => {});
    }
  }
  fullscreenButton.addEventListener('click', toggleFullscreen);

  function key(event, pressed) {
    if (event.code === 'F11') {
      event.preventDefault();
      if (pressed && !event.repeat) toggleFullscreen();
      return;
    }
    if (state.phase === 'dialog') {
      if (pressed && event.key.length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey) {
        event.preventDefault();
        type(event.key.charCodeAt(0));
      }
      return;
    }
    if (timelineKey(event)) {
      event.preventDefault();
      return;
    }
    if (state.phase !== 'show') return;
    const name = keyName(event.code);
    if (!name) return;
    event.preventDefault();
    // A held key's repeats would send its make code again, which the
    // keyboard port holds already.
    if (!event.repeat) keys.push({ name, pressed });
  }
  document.addEventListener('keydown', (event) => key(event, true));
  document.addEventListener('keyup', (event) => key(event, false));

  // --- The picture --------------------------------------------------------
  // Pictures are made ahead of the sound by the lead that the program keeps;
  // each is painted when the sound of its moment plays, at the display's next
  // frame. A hidden tab gets no display frames and shows the newest picture
  // when it comes back. A picture is kept as palette indices and colours and
  // turned into RGBA only when it is painted.
  const kMaxWaitingPictures = 32;
  const waiting = [];   // { time, pixels, colours } in the order made
  const spare = [];     // pictures to reuse
  let shown = null;     // the newest picture handed over, for snapshots
  let nextSnap = 0;
  let heard = null;     // { picos, at }: the virtual time heard at performance.now() `at`
  let dragging = false; // the timeline's handle follows the pointer
  let paintDue = true;  // unpaced, a picture is wanted for the next paint
  // Unpaced, the pictures are wanted this long before a snapshot's time, more
  // than a retrace's period: the one in view then is sure to come.
  const kSnapLeadPicos = 0.03e12;

  function paint(made) {
    const { pixels, colours } = made;
    for (let i = 0; i < pixels.length; ++i) pictureWords[i] = colours[pixels[i]];
    context2d.putImageData(picture, 0, 0);
    ++state.frames.painted;
    if (!dragging) state.playedSeconds = made.time / 1e12;
  }

  function snapshot(time) {
    paint(shown);
    const rgba = context2d.getImageData(0, 0, 320, 200).data;
    state.snapshots.push({ time, frameTime: shown.time / 1e12, rgba: base64(rgba),
                           png: canvas.toDataURL('image/png') });
  }

  // A new picture, latched at the retrace at `timePicos`. The one before it
  // was on screen up to then: snapshots due before it are taken of that one.
  // A run's first picture is the one in view where it starts to be seen.
  function frame(pixels, colours, timePicos) {
    if (seekRequested()) return;
    if (!shown) {
      while (nextSnap < snapTimes.length && snapTimes[nextSnap] * 1e12 < timePicos) ++nextSnap;
    }
    while (nextSnap < snapTimes.length && shown && timePicos > snapTimes[nextSnap] * 1e12) {
      snapshot(snapTimes[nextSnap++]);
    }
    const made = spare.pop() || { pixels: new Uint8Array(pixels.length),
                                  colours: new Uint32Array(256) };
    made.pixels.set(pixels);
    made.colours.set(colours);
    made.time = timePicos;
    shown = made;
    paintDue = false;
    waiting.push(made);
    if (waiting.length > kMaxWaitingPictures) spare.push(waiting.shift());
    state.frames.lastTime = timePicos;
    ++state.frames.received;
  }

  // Unpaced, the program hands over a picture only when one is wanted: for
  // the next paint, the run's first, or one near a snapshot's time.
  function wantsPicture(nowPicos) {
    return paintDue || !shown ||
           (nextSnap < snapTimes.length && nowPicos >= snapTimes[nextSnap] * 1e12 - kSnapLeadPicos);
  }

  function onAnimationFrame() {
    paintDue = true;
    const now = heard ? heard.picos + (performance.now() - heard.at) * 1e9 : Infinity;
    let due = -1;
    while (due + 1 < waiting.length && waiting[due + 1].time <= now) ++due;
    if (due >= 0) {
      paint(waiting[due]);
      // The newest picture is kept for the snapshots.
      for (const old of waiting.splice(0, due + 1)) if (old !== shown) spare.push(old);
      if (state.seek && state.seek.paintedAt === undefined) {
        state.seek.paintedAt = performance.now();
      }
    }
    drawPlayed();
    requestAnimationFrame(onAnimationFrame);
  }
  requestAnimationFrame(onAnimationFrame);

  // --- The timeline -----------------------------------------------------------
  // Its parts come from the native program's log of a whole show, made at
  // build time for each card (show-gus.jsonl, show-sb.jsonl).
  let pendingStart = null;  // { time } or { part }: where the next run starts to be seen
  let startWaiter = null;
  const kStepSeconds = 5;
  // PageUp within this long of a part's start goes to the part before.
  const kPartRestartSeconds = 2;

  function startFromAddress() {
    const part = decodeURIComponent(location.hash.slice(1));
    if (part) return { part };
    const time = Number(params.get('t'));
    return Number.isFinite(time) && time > 0 ? { time } : { time: 0 };
  }

  function loadTimeline(card) {
    fetch(`show-${card}.jsonl`).then((response) => {
      if (!response.ok) throw new Error(`show-${card}.jsonl: ${response.status}`);
      return response.text();
    }).then((text) => {
      const events = text.trim().split('\n').map((line) => JSON.parse(line));
      const parts = [];
      for (const event of events) {
        if (event.event === 'part_start') parts.push({ part: event.part, start: event.t, end: event.t });
        if (event.event === 'part_end') parts[parts.length - 1].end = event.t;
      }
      const stop = events.find((event) => event.event === 'player_stop');
      state.timeline = { parts, length: stop ? stop.t : parts[parts.length - 1].end };
      partsBar.replaceChildren(...parts.map(({ part, start, end }) => {
        const piece = document.createElement('div');
        piece.className = 'part';
        piece.textContent = part;
        piece.title = `${part} (${clockText(start)})`;
        piece.style.left = `${(100 * start) / state.timeline.length}%`;
        piece.style.width = `${(100 * (end - start)) / state.timeline.length}%`;
        return piece;
      }));
      timeline.setAttribute('aria-valuemax', String(state.timeline.length));
      document.dispatchEvent(new CustomEvent('intro-timeline'));
    }).catch((error) => report(`the timeline is missing: ${error.message}`));
  }

  function clockText(seconds) {
    const minutes = Math.floor(seconds / 60);
    return `${minutes}:${(seconds - minutes * 60).toFixed(1).padStart(4, '0')}`;
  }

  function drawPlayed() {
    const { length } = state.timeline;
    if (!length) return;
    const seconds = Math.min(state.playedSeconds, length);
    const share = `${(100 * seconds) / length}%`;
    playedBar.style.width = share;
    handle.style.left = share;
    clock.textContent = `${clockText(seconds)} / ${clockText(length)}`;
    timeline.setAttribute('aria-valuenow', seconds.toFixed(1));
  }

  function partAt(seconds) {
    let index = -1;
    state.timeline.parts.forEach((part, i) => { if (part.start <= seconds) index = i; });
    return index;
  }

  // Seeks to { time } (seconds) or { part } (a name of the show's table): the
  // run ends and starts again, seen from there.
  function seekTo(start) {
    if (state.phase === 'dialog' || state.runs === 0) return;
    const { parts, length } = state.timeline;
    if (start.part !== undefined && !parts.some((part) => part.part === start.part)) return;
    if (start.time !== undefined) start = { time: Math.max(0, Math.min(start.time, length)) };
    pendingStart = start;
    const seconds = start.part !== undefined
      ? parts.find((part) => part.part === start.part).start : start.time;
    state.seek = { ...start, from: state.playedSeconds, requestedAt: performance.now() };
    state.playedSeconds = seconds;
    waiting.length = 0;
    stage.classList.add('seeking');
    history.replaceState(null, '', addressOf(start));
    if (startWaiter) {
      const resolve = startWaiter;
      startWaiter = null;
      resolve();
    }
  }

  // The page's address with the start in it: ?t=SECONDS or #PART, the rest kept.
  function addressOf(start) {
    const settings = location.search.slice(1).split('&').filter((s) => s && !s.startsWith('t='));
    if (start.time) settings.push(`t=${Math.round(start.time * 1000) / 1000}`);
    return location.pathname + (settings.length ? '?' + settings.join('&') : '') +
           (start.part !== undefined ? '#' + encodeURIComponent(start.part) : '');
  }

  function seekRequested() {
    return pendingStart !== null;
  }

  function timelineKey(event) {
    const seconds = state.playedSeconds;
    const { parts } = state.timeline;
    const current = partAt(seconds);
    switch (event.code) {
      case 'ArrowLeft': if (event.type === 'keydown') seekTo({ time: seconds - kStepSeconds }); return true;
      case 'ArrowRight': if (event.type === 'keydown') seekTo({ time: seconds + kStepSeconds }); return true;
      case 'Home': if (event.type === 'keydown') seekTo({ time: 0 }); return true;
      case 'PageDown':
        if (event.type === 'keydown' && current + 1 < parts.length) seekTo({ part: parts[current + 1].part });
        return true;
      case 'PageUp': {
        if (event.type !== 'keydown') return true;
        const back = current >= 0 && seconds - parts[current].start < kPartRestartSeconds
          ? current - 1 : current;
        seekTo(back >= 0 ? { part: parts[back].part } : { time: 0 });
        return true;
      }
      default: return false;
    }
  }

  // Click or drag: the handle follows the pointer, the seek happens on release.
  function secondsAt(event) {
    const box = timeline.getBoundingClientRect();
    const share = Math.max(0, Math.min(1, (event.clientX - box.left) / box.width));
    return share * state.timeline.length;
  }
  timeline.addEventListener('pointerdown', (event) => {
    if (!state.timeline.length) return;
    dragging = true;
    timeline.setPointerCapture(event.pointerId);
    state.playedSeconds = secondsAt(event);
    drawPlayed();
  });
  timeline.addEventListener('pointermove', (event) => {
    if (!dragging) return;
    state.playedSeconds = secondsAt(event);
    drawPlayed();
  });
  timeline.addEventListener('pointerup', (event) => {
    if (!dragging) return;
    dragging = false;
    seekTo({ time: secondsAt(event) });
  });
  againButton.addEventListener('click', () => seekTo({ time: 0 }));

  // Where the next run starts; the first one starts where the address says.
  function nextStart(exitCode) {
    if (state.runs > 0) programEnded(exitCode);
    const begin = () => {
      const start = pendingStart || startFromAddress();
      pendingStart = null;
      runStarted(start);
      return start;
    };
    if (state.runs === 0 || pendingStart) return Promise.resolve(begin());
    return new Promise((resolve) => { startWaiter = () => resolve(begin()); });
  }

  function runStarted(start) {
    ++state.runs;
    if (state.runs > 1) {
      state.events = [];
      eventList.textContent = '';
      state.exitCode = null;
      state.phase = 'seeking';
      endScreen.classList.remove('shown');
    }
    shown = null;
    nextSnap = 0;
    firstSecond = null;
    if (start.part !== undefined || start.time > 0) stage.classList.add('seeking');
  }

  // --- The sound ----------------------------------------------------------
  let audioContext = null;
  let outputNode = null;
  let cardFormat = null;
  let lastReport = null;
  // Each run's sound is a stream of its own: the audio thread's reports on an
  // earlier one are not this one's.
  let stream = 0;
  let firstSecond = null;  // { bytes, filled } of the run's sound

  // Called with the dialog's first key or click: the gesture that lets the
  // page play sound.
  function startSound() {
    if (unpaced || audioContext) return;
    try {
      audioContext = new AudioContext({ latencyHint: 'interactive' });
    } catch (error) {
      state.audio.state = 'unavailable: ' + error.message;
      return;
    }
    state.audio.state = 'starting';
    state.audio.contextRate = audioContext.sampleRate;
    audioContext.resume();
    audioContext.audioWorklet.addModule('audio_worklet.js').then(() => {
      outputNode = new AudioWorkletNode(audioContext, 'card-output',
                                        { numberOfInputs: 0, outputChannelCount: [2] });
      outputNode.port.onmessage = (event) => {
        if (event.data.stream !== stream) return;
        lastReport = event.data;
        Object.assign(state.audio, {
          played: event.data.played, nonSilentFrames: event.data.nonSilentFrames,
          dryFrames: event.data.dryFrames, droppedFrames: event.data.droppedFrames });
        wakeSleeperAt(performance.now());
      };
      outputNode.connect(audioContext.destination);
      state.audio.state = 'playing';
      if (cardFormat) outputNode.port.postMessage({ rate: cardFormat.rate, stream });
    }, (error) => { state.audio.state = 'unavailable: ' + error; });
  }

  function audioFormat(rate, channels, bits) {
    cardFormat = { rate, channels, bits };
    ++stream;
    state.audio.rate = rate;
    state.audio.posted = 0;
    lastReport = null;
    firstSecond = { bytes: new Uint8Array(rate * channels * (bits / 8)), filled: 0 };
    if (outputNode) outputNode.port.postMessage({ rate, stream });
  }

  function keepFirstSecond(bytes) {
    if (!firstSecond || firstSecond.filled === firstSecond.bytes.length) return;
    const taken = bytes.subarray(0, firstSecond.bytes.length - firstSecond.filled);
    firstSecond.bytes.set(taken, firstSecond.filled);
    firstSecond.filled += taken.length;
    if (firstSecond.filled === firstSecond.bytes.length) {
      state.audio.firstSecond = base64(firstSecond.bytes);
    }
  }

  // The card's bytes as float stereo frames: 8-bit samples are unsigned
  // (80h is silence), 16-bit ones signed little-endian.
  function audioSamples(bytes) {
    if (seekRequested() || !cardFormat) return;
    keepFirstSecond(bytes);
    if (!outputNode) return;
    const bytesPerSample = cardFormat.bits / 8;
    const frames = Math.floor(bytes.length / (bytesPerSample * cardFormat.channels));
    const samples = new Float32Array(frames * 2);
    for (let frame = 0; frame < frames; ++frame) {
      for (let side = 0; side < 2; ++side) {
        const channel = Math.min(side, cardFormat.channels - 1);
        const at = (frame * cardFormat.channels + channel) * bytesPerSample;
        samples[frame * 2 + side] = bytesPerSample === 1
          ? (bytes[at] - 128) / 128
          : ((bytes[at] | (bytes[at + 1] << 8)) << 16 >> 16) / 32768;
      }
    }
    state.audio.posted += frames;
    outputNode.port.postMessage({ samples }, [samples.buffer]);
  }

  // Seconds of the card's sound still to play; -1 while none plays (the
  // program then keeps pace with the page's clock). `nowPicos` is the
  // program's virtual time: less what is still to play, it is being heard.
  function audioQueuedSeconds(nowPicos) {
    if (!outputNode || !cardFormat || !lastReport || audioContext.state !== 'running') {
      heard = null;
      return -1;
    }
    const sincePlayed = Math.max(0, audioContext.currentTime - lastReport.time) * cardFormat.rate;
    const queued = Math.max(0, state.audio.posted - lastReport.played - sincePlayed) / cardFormat.rate;
    const latency = (audioContext.baseLatency || 0) + (audioContext.outputLatency || 0);
    heard = { picos: nowPicos - (queued + latency) * 1e12, at: performance.now() };
    state.audio.maxQueuedSeconds = Math.max(state.audio.maxQueuedSeconds, queued);
    return queued;
  }

  // --- Yielding to the browser ------------------------------------------------
  const channel = new MessageChannel();
  const afterMessage = [];
  channel.port1.onmessage = () => afterMessage.shift()();
  let resumedAt = performance.now();

  // A hidden tab's timers may be held back to one a second; the audio
  // thread's reports are not, so a sleep also ends at the first report after
  // its time, and the sound is paced by its own clock.
  let sleeper = null;

  function wakeSleeperAt(now) {
    if (sleeper && now >= sleeper.due) sleeper.wake();
  }

  function sleep(ms) {
    state.busy.runMs += performance.now() - resumedAt;
    ++state.busy.sleeps;
    return new Promise((resolve) => {
      let timer = null;
      const wake = () => {
        clearTimeout(timer);
        sleeper = null;
        resumedAt = performance.now();
        resolve();
      };
      // A zero timeout is clamped to 4 ms after a few nested ones; a message is not.
      if (ms < 1) {
        afterMessage.push(wake);
        channel.port2.postMessage(0);
      } else {
        sleeper = { due: performance.now() + ms, wake };
        timer = setTimeout(wake, ms);
      }
    });
  }

  // --- The run ------------------------------------------------------------
  let eventText = '';

  function eventBytes(bytes) {
    eventText += String.fromCharCode.apply(null, bytes);
    let end;
    while ((end = eventText.indexOf('\n')) >= 0) {
      const line = eventText.slice(0, end);
      eventText = eventText.slice(end + 1);
      const event = JSON.parse(line);
      state.events.push(event);
      eventList.textContent += line + '\n';
      if (event.event === 'dialog_done' && state.runs === 1) loadTimeline(event.card);
      document.dispatchEvent(new CustomEvent('intro-event', { detail: event }));
    }
  }

  function showStarted() {
    state.phase = 'show';
    state.busy.startedAt = performance.now();
    state.busy.runMs = 0;
    resumedAt = performance.now();
    dialog.style.display = 'none';
    stage.classList.add('running');
    stage.classList.remove('seeking');
    if (state.seek) state.seek.seenAt = performance.now();
    canvas.focus();
  }

  function showEnded() {
    if (state.phase === 'show') state.phase = 'ended';
  }

  function programEnded(exitCode) {
    state.exitCode = exitCode;
    state.busy.endedAt = performance.now();
    if (seekRequested()) return;
    state.phase = 'ended';
    if (state.frames.received > 0) {
      endScreen.classList.add('shown');
      againButton.focus();
    } else {
      dialog.style.display = 'block';
    }
  }

  window.Module = {
    page: {
      unpaced, consoleWrite, nextTyped, takeKey, showStarted, showEnded, frame, wantsPicture,
      seekRequested,
      nextStart, audioFormat, audioSamples, audioQueuedSeconds, sleep, eventBytes,
    },
    print: (text) => console.log(text),
    printErr: (text) => { console.error(text); report(text); },
    onAbort: (what) => report('intro stopped: ' + what),
  };
  // For a person at the console and the tests: intro.seekTo({ time: 93.5 }).
  state.seekTo = seekTo;
})();
