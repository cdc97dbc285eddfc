// The page around intro.wasm: the sound-card dialog as text with clickable
// choices, the canvas, the card's sound through an AudioWorklet, the keys of
// the emulated keyboard, fullscreen, and the run's event log. The program
// (Module) calls the functions of `Module.page`; `window.intro` is the page's
// state for a person at the console or a test.
//
// Settings in the address: ?unpaced runs the show as fast as it goes, without
// sound; ?snap=SECONDS,... keeps the canvas as shown at those virtual times
// (the picture latched at the last retrace at or before each).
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
  const endedNote = document.getElementById('ended');
  const messages = document.getElementById('messages');
  const context2d = canvas.getContext('2d', { alpha: false, willReadFrequently: true });
  const picture = context2d.createImageData(320, 200);

  // What the page shows a person or a test.
  const state = {
    unpaced,
    phase: 'dialog',  // then 'show', then 'ended'
    events: [],
    snapshots: [],
    errors: [],
    exitCode: null,
    frames: { received: 0, painted: 0, lastTime: 0 },
    busy: { runMs: 0, sleeps: 0, startedAt: 0 },
    audio: { state: 'none', rate: 0, contextRate: 0, posted: 0, played: 0,
             nonSilentFrames: 0, dryFrames: 0, droppedFrames: 0, maxQueuedSeconds: 0 },
  };
  window.intro = state;

  function report(text) {
    state.errors.push(text);
    messages.textContent += text + '\n';
  }
  window.addEventListener('error', (event) => report(String(event.message)));
  window.addEventListener('unhandledrejection', (event) => report(String(event.reason)));

  // --- The dialog -------------------------------------------------------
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
  const kNamedCodes = { Escape: 'esc', Enter: 'enter', NumpadEnter: 'enter', Space: 'space',
                        ArrowUp: 'up', ArrowDown: 'down', ArrowLeft: 'left', ArrowRight: 'right' };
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
  // when it comes back.
  const kMaxWaitingPictures = 32;
  const waiting = [];   // { time, rgba } in the order made
  const spare = [];     // buffers to reuse
  let shown = null;     // the newest picture handed over, for snapshots
  let nextSnap = 0;
  let heard = null;     // { picos, at }: the virtual time heard at performance.now() `at`

  function paint(rgba) {
    picture.data.set(rgba);
    context2d.putImageData(picture, 0, 0);
    ++state.frames.painted;
  }

  function snapshot(time) {
    paint(shown.rgba);
    const rgba = context2d.getImageData(0, 0, 320, 200).data;
    let binary = '';
    for (let i = 0; i < rgba.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, rgba.subarray(i, i + 0x8000));
    }
    state.snapshots.push({ time, frameTime: shown.time / 1e12, rgba: btoa(binary),
                           png: canvas.toDataURL('image/png') });
  }

  // A new picture, latched at the retrace at `timePicos`. The one before it
  // was on screen up to then: snapshots due before it are taken of that one.
  function frame(rgba, timePicos) {
    while (nextSnap < snapTimes.length && shown && timePicos > snapTimes[nextSnap] * 1e12) {
      snapshot(snapTimes[nextSnap++]);
    }
    const buffer = spare.pop() || new Uint8ClampedArray(rgba.length);
    buffer.set(rgba);
    shown = { time: timePicos, rgba: buffer };
    waiting.push(shown);
    if (waiting.length > kMaxWaitingPictures) spare.push(waiting.shift().rgba);
    state.frames.lastTime = timePicos;
    ++state.frames.received;
  }

  function onAnimationFrame() {
    const now = heard ? heard.picos + (performance.now() - heard.at) * 1e9 : Infinity;
    let due = -1;
    while (due + 1 < waiting.length && waiting[due + 1].time <= now) ++due;
    if (due >= 0) {
      paint(waiting[due].rgba);
      // The newest picture's buffer is kept for the snapshots.
      for (const old of waiting.splice(0, due + 1)) if (old !== shown) spare.push(old.rgba);
    }
    requestAnimationFrame(onAnimationFrame);
  }
  requestAnimationFrame(onAnimationFrame);

  // --- The sound ----------------------------------------------------------
  let audioContext = null;
  let outputNode = null;
  let cardFormat = null;
  let lastReport = null;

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
        lastReport = event.data;
        Object.assign(state.audio, {
          played: event.data.played, nonSilentFrames: event.data.nonSilentFrames,
          dryFrames: event.data.dryFrames, droppedFrames: event.data.droppedFrames });
        wakeSleeperAt(performance.now());
      };
      outputNode.connect(audioContext.destination);
      state.audio.state = 'playing';
      if (cardFormat) outputNode.port.postMessage({ rate: cardFormat.rate });
    }, (error) => { state.audio.state = 'unavailable: ' + error; });
  }

  function audioFormat(rate, channels, bits) {
    cardFormat = { rate, channels, bits };
    state.audio.rate = rate;
    state.audio.posted = 0;
    lastReport = null;
    if (outputNode) outputNode.port.postMessage({ rate });
  }

  // The card's bytes as float stereo frames: 8-bit samples are unsigned
  // (80h is silence), 16-bit ones signed little-endian.
  function audioSamples(bytes) {
    if (!outputNode || !cardFormat) return;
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
    canvas.focus();
  }

  function showEnded() {
    state.phase = 'ended';
    if (audioContext) audioContext.close();
  }

  function programEnded(exitCode) {
    state.phase = 'ended';
    state.exitCode = exitCode;
    state.busy.endedAt = performance.now();
    endedNote.textContent = 'The show has ended (exit code ' + exitCode + '). Reload to watch again.';
    endedNote.style.display = 'block';
    dialog.style.display = state.frames.received > 0 ? 'none' : 'block';
  }

  window.Module = {
    page: {
      unpaced, consoleWrite, nextTyped, takeKey, showStarted, showEnded, frame,
      audioFormat, audioSamples, audioQueuedSeconds, sleep, eventBytes, programEnded,
    },
    print: (text) => console.log(text),
    printErr: (text) => { console.error(text); report(text); },
    onAbort: (what) => report('intro stopped: ' + what),
  };
})();
