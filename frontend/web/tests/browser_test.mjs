// The page in headless Chromium against the native build: the dialog
// answered with keys and clicks, the canvas at given virtual times equal to
// the native --shot pictures, the event log equal to the native --log, the
// card's sound reaching the Web Audio node, the show paced by the sound also
// while the tab is hidden, Esc ending the credits, the end screen, seeks (the
// address, the timeline and its keys, the pictures and the sound after a seek
// equal to the native run's there), the folder to deploy as serve.mjs serves
// it, no error on the console. Screenshots, the page's frame rates and the
// time of a seek to the credits' end go to the output folder and the log.
//
// Usage: node browser_test.mjs --chromium PATH --intro PATH --web FOLDER --out FOLDER
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { parseArgs } from 'node:util';

import { PNG } from 'pngjs';
import puppeteer from 'puppeteer-core';

import { serve } from '../serve.mjs';

const { values: args } = parseArgs({
  options: { chromium: { type: 'string' }, intro: { type: 'string' }, web: { type: 'string' },
             out: { type: 'string' } },
});
const kShowOrder = ['city', 'maze', 'title', 'tunnel', 'credits'];
// Generous bounds for a loaded machine; every wait ends on the page's state.
const kWaitMs = 240_000;

// The native headless run with the same answers: its event log, and its
// pictures at `shots` seconds as RGBA.
function nativeRun(answers, shots = []) {
  const dir = mkdtempSync(join(tmpdir(), 'intro-native-'));
  try {
    const shotArgs = shots.flatMap((time, i) => ['--shot', `${time}:${join(dir, `${i}.png`)}`]);
    const run = spawnSync(resolve(args.intro), ['--headless', '--log', join(dir, 'log.jsonl'), ...shotArgs],
                          { cwd: dir, input: answers, encoding: 'latin1' });
    assert.equal(run.status, 0, `native intro failed: ${run.stderr}`);
    const events = readFileSync(join(dir, 'log.jsonl'), 'utf8').trim().split('\n').map(JSON.parse);
    const pictures = shots.map((_, i) => PNG.sync.read(readFileSync(join(dir, `${i}.png`))).data);
    return { events, pictures, console: run.stdout };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// Where the page's and the native picture differ (nothing: the same picture).
function comparePictures(name, snapshot, expected) {
  const actual = Buffer.from(snapshot.rgba, 'base64');
  assert.equal(actual.length, 320 * 200 * 4);
  let differing = 0;
  for (let i = 0; i < actual.length; i += 4) {
    if (actual[i] !== expected[i] || actual[i + 1] !== expected[i + 1] ||
        actual[i + 2] !== expected[i + 2]) {
      ++differing;
    }
  }
  writeFileSync(join(args.out, `${name}.png`), Buffer.from(snapshot.png.split(',')[1], 'base64'));
  if (differing > 0) {
    const png = new PNG({ width: 320, height: 200 });
    expected.copy(png.data);
    writeFileSync(join(args.out, `${name}-native.png`), PNG.sync.write(png));
  }
  assert.equal(differing, 0, `${name}: ${differing} pixels differ from the native shot ` +
                             `(both saved in ${args.out})`);
  console.log(`# ${name}: canvas at ${snapshot.time} s equals the native shot; ` +
              `saved as ${join(args.out, name + '.png')}`);
}

function withoutTime(event) {
  const { t, ...rest } = event;
  return rest;
}

let browser;
let server;
let url;

// The folder to deploy, as make web leaves it.
const site = join(args.web, 'site');

before(async () => {
  ({ server, url } = await serve(site));
  const root = process.getuid?.() === 0;
  browser = await puppeteer.launch({
    executablePath: args.chromium,
    headless: true,
    args: [
      '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--autoplay-policy=user-gesture-required',
      ...(root ? ['--no-sandbox'] : []),
    ],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
});

// A page of the build with its console watched.
async function openPage(query) {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600 });
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page: ${error.message}`));
  page.on('requestfailed', (request) => problems.push(`request: ${request.url()}`));
  await page.goto(url + 'intro/' + query);
  await page.waitForFunction(() => document.getElementById('console').textContent.length > 0,
                             { timeout: kWaitMs });
  return { page, problems };
}

// The page, answered for the GUS at 230h, once the show (and its timeline)
// is seen.
async function openShow(address) {
  const opened = await openPage(address);
  for (const key of ['1', '3']) await opened.page.keyboard.press(key);
  await opened.page.waitForFunction(() => intro.phase === 'show' && intro.timeline.length > 0,
                                    { timeout: kWaitMs, polling: 10 });
  return opened;
}

function pageState(page, pick) {
  return page.evaluate(pick);
}

function waitForEvent(page, predicate) {
  return page.waitForFunction(`window.intro.events.some(${predicate})`,
                              { timeout: kWaitMs, polling: 50 });
}

describe('the paced page with the Sound Blaster, answered with keys', () => {
  const kSnaps = [2, 4.5];
  const kUntilSeconds = 8;
  let page;
  let problems;
  let native;
  let measured;

  before(async () => {
    native = nativeRun('212', kSnaps);
    ({ page, problems } = await openPage(`?snap=${kSnaps.join(',')}`));
    await page.screenshot({ path: join(args.out, 'dialog.png') });
    console.log(`# screenshot of the dialog: ${join(args.out, 'dialog.png')}`);
    // Keys outside the listed ones are ignored at every question.
    for (const key of ['3', 'x', '2', '0', '1', '4', '2']) await page.keyboard.press(key);
    await page.waitForFunction(`window.intro.frames.lastTime >= ${kUntilSeconds / 2} * 1e12`,
                               { timeout: kWaitMs, polling: 50 });
    const first = await pageState(page, () => ({ ...intro.frames, busy: { ...intro.busy },
                                                  at: performance.now() }));
    await page.waitForFunction(`window.intro.frames.lastTime >= ${kUntilSeconds} * 1e12`,
                               { timeout: kWaitMs, polling: 50 });
    const last = await pageState(page, () => ({ ...intro.frames, busy: { ...intro.busy },
                                                 at: performance.now() }));
    const wall = (last.at - first.at) / 1000;
    measured = {
      received: (last.received - first.received) / wall,
      painted: (last.painted - first.painted) / wall,
      virtualPerWall: (last.lastTime - first.lastTime) / 1e12 / wall,
      busy: (last.busy.runMs - first.busy.runMs) / (last.at - first.at),
    };
    console.log(`# paced page: ${measured.received.toFixed(1)} pictures/s made, ` +
                `${measured.painted.toFixed(1)} painted/s, ${measured.virtualPerWall.toFixed(3)} ` +
                `virtual s per s, main thread busy ${(measured.busy * 100).toFixed(1)} %`);
    await page.screenshot({ path: join(args.out, 'city.png') });
    console.log(`# screenshot of the city: ${join(args.out, 'city.png')}`);
  });

  after(async () => { await page?.close(); });

  it('shows the dialog as the program wrote it, without its CRs', async () => {
    const text = await pageState(page, () => document.getElementById('console').textContent);
    assert.equal(text, native.console.replace(/\r/g, ''));
  });

  it('takes the answers typed, ignoring the other keys', async () => {
    const events = await pageState(page, () => intro.events);
    assert.deepEqual(events.slice(0, 4).map(withoutTime), native.events.slice(0, 4).map(withoutTime));
    assert.deepEqual(withoutTime(events[0]), { event: 'dialog_done', card: 'sb', sb_irq: 5, sb_dma: 1 });
  });

  it('shows on its canvas the pictures of the native run at the same virtual times', async () => {
    const snapshots = await pageState(page, () => intro.snapshots);
    assert.deepEqual(snapshots.map((s) => s.time), kSnaps);
    snapshots.forEach((snapshot, i) => comparePictures(`paced-${snapshot.time}s`, snapshot,
                                                        native.pictures[i]));
  });

  it('plays the card through the Web Audio node, started by the first key', async () => {
    const audio = await pageState(page, () => intro.audio);
    console.log(`# audio: ${JSON.stringify({ ...audio, firstSecond: undefined })}`);
    assert.equal(audio.state, 'playing');
    assert.ok(audio.played > 0 && audio.nonSilentFrames > 0, 'no sound reached the node');
    assert.equal(audio.droppedFrames, 0);
  });

  it('keeps the sound paced while the tab is hidden, and catches up the picture', async () => {
    const other = await browser.newPage();
    await other.bringToFront();
    await page.waitForFunction(() => document.visibilityState === 'hidden', { timeout: kWaitMs });
    const hidden = await pageState(page, () => ({ ...intro.frames, audio: { ...intro.audio } }));
    await page.waitForFunction(`window.intro.frames.lastTime >= ${hidden.lastTime + 3e12}`,
                               { timeout: kWaitMs, polling: 50 });
    const stillHidden = await pageState(page, () => ({ ...intro.frames, audio: { ...intro.audio } }));
    await page.bringToFront();
    await other.close();
    await page.waitForFunction(`window.intro.frames.painted > ${stillHidden.painted}`,
                               { timeout: kWaitMs, polling: 50 });
    const back = await pageState(page, () => ({ ...intro.frames, audio: { ...intro.audio } }));
    console.log(`# hidden tab: ${(stillHidden.lastTime - hidden.lastTime) / 1e12} virtual s, ` +
                `${stillHidden.painted - hidden.painted} pictures painted meanwhile, ` +
                `${stillHidden.audio.dryFrames - hidden.audio.dryFrames} output frames dry; ` +
                `most sound queued ${back.audio.maxQueuedSeconds.toFixed(3)} s`);
    // The run never gets further ahead of the sound than its lead.
    assert.ok(back.audio.maxQueuedSeconds < 0.2, `${back.audio.maxQueuedSeconds} s queued`);
    assert.equal(back.audio.droppedFrames, 0);
    assert.ok(back.audio.played > stillHidden.audio.played);
  });

  it('scales the canvas to 4:3 with square-edged pixels, fullscreen by button and by F11', async () => {
    const box = async () => pageState(page, () => {
      const rect = document.getElementById('screen').getBoundingClientRect();
      return { width: rect.width, height: rect.height, innerWidth, innerHeight,
               rendering: getComputedStyle(document.getElementById('screen')).imageRendering };
    });
    // The timeline's bar under the picture takes 40 pixels of the height.
    await page.setViewport({ width: 1000, height: 640 });
    const wide = await box();
    assert.deepEqual([wide.width, wide.height], [800, 600]);
    assert.equal(wide.rendering, 'pixelated');
    await page.setViewport({ width: 640, height: 900 });
    const tall = await box();
    assert.deepEqual([tall.width, tall.height], [640, 480]);
    const [screenBox, barBox] = await pageState(page, () => ['screen', 'bar'].map((id) => {
      const { top, bottom } = document.getElementById(id).getBoundingClientRect();
      return { top, bottom };
    }));
    assert.ok(barBox.top >= screenBox.bottom - 0.5 && barBox.bottom <= 900,
              `the timeline ${JSON.stringify(barBox)} is not under the picture ${JSON.stringify(screenBox)}`);
    await page.setViewport({ width: 800, height: 600 });
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement?.id === 'stage', { timeout: kWaitMs });
    await page.keyboard.press('F11');
    await page.waitForFunction(() => document.fullscreenElement === null, { timeout: kWaitMs });
    await page.keyboard.press('F11');
    await page.waitForFunction(() => document.fullscreenElement?.id === 'stage', { timeout: kWaitMs });
    await page.keyboard.press('F11');
    await page.waitForFunction(() => document.fullscreenElement === null, { timeout: kWaitMs });
  });

  it('writes no error to the console', () => {
    assert.deepEqual(problems, []);
  });
});

describe('the unpaced page with the GUS, answered with clicks', () => {
  let page;
  let problems;
  let native;
  let events;
  let snapTimes;

  before(async () => {
    const reference = nativeRun('13');
    // A picture well inside every part.
    const starts = reference.events.filter((e) => e.event === 'part_start');
    const ends = reference.events.filter((e) => e.event === 'part_end');
    assert.deepEqual(starts.map((start) => start.part), kShowOrder);
    snapTimes = starts.map((start, i) => ({ part: start.part, start: start.t, end: ends[i].t }))
      .map((part) => Math.round((part.start + Math.min(3, (part.end - part.start) / 2)) * 1000) / 1000);
    native = nativeRun('13', snapTimes);
    ({ page, problems } = await openPage(`?unpaced&snap=${snapTimes.join(',')}`));
    const choose = async (digit) => {
      const [choice] = await page.$$(`xpath/.//button[not(@disabled) and text()="[${digit}]"]`);
      await choice.click();
    };
    await choose(1);
    await page.waitForFunction(() => document.getElementById('console').textContent.includes('GUS port'));
    await choose(3);
    await waitForEvent(page, `(e) => e.event === 'exit'`);
    await page.screenshot({ path: join(args.out, 'end.png') });
    events = await pageState(page, () => intro.events);
    const { frames, busy } = await pageState(page, () => ({ frames: intro.frames, busy: intro.busy }));
    const wall = (busy.endedAt - busy.startedAt) / 1000;
    const seen = events.at(-1).t - events.find((e) => e.event === 'player_start').t;
    console.log(`# unpaced page: ${seen.toFixed(1)} virtual s of the show in ${wall.toFixed(2)} s, ` +
                `${(seen / wall).toFixed(1)} times as fast as it plays (${frames.received} ` +
                `pictures handed over, ${frames.painted} painted)`);
  });

  after(async () => { await page?.close(); });

  it('logs the events of the native run, the parts in the show\'s order', () => {
    assert.deepEqual(events, native.events);
    assert.deepEqual(withoutTime(events[0]), { event: 'dialog_done', card: 'gus', gus_port: 0x230 });
    assert.deepEqual(events.filter((e) => e.event === 'part_start').map((e) => e.part), kShowOrder);
    assert.equal(events.at(-1).code, 0);
  });

  it('shows on its canvas the pictures of the native run in every part', async () => {
    const snapshots = await pageState(page, () => intro.snapshots);
    assert.deepEqual(snapshots.map((s) => s.time), snapTimes);
    snapshots.forEach((snapshot, i) => comparePictures(`unpaced-${snapshot.time}s`, snapshot,
                                                        native.pictures[i]));
  });

  it('has ended with the program\'s exit code', async () => {
    assert.equal(await pageState(page, () => intro.exitCode), 0);
  });

  it('draws the timeline with the parts of the native program\'s show', async () => {
    const parts = [];
    for (const event of native.events) {
      if (event.event === 'part_start') parts.push({ part: event.part, start: event.t, end: event.t });
      if (event.event === 'part_end') parts.at(-1).end = event.t;
    }
    const timeline = await pageState(page, () => ({
      ...intro.timeline,
      names: [...document.querySelectorAll('#parts .part')].map((piece) => piece.textContent),
    }));
    assert.deepEqual(timeline.parts, parts);
    assert.equal(timeline.length, native.events.find((e) => e.event === 'player_stop').t);
    assert.deepEqual(timeline.names, kShowOrder);
  });

  it('ends on a screen that says so, whose "Watch again" plays the show from its start', async () => {
    const ended = await pageState(page, () => {
      const screen = document.getElementById('ended');
      const bar = document.getElementById('timeline').getBoundingClientRect();
      const atBar = document.elementFromPoint(bar.left + bar.width / 2, bar.top + bar.height / 2);
      return { text: screen.innerText, shown: getComputedStyle(screen).display !== 'none',
               timelineFree: document.getElementById('timeline').contains(atBar) };
    });
    assert.ok(ended.shown, 'no end screen');
    assert.ok(ended.timelineFree, 'the end screen covers the timeline');
    assert.match(ended.text, /^The show has ended$/m);
    await page.click('#again');
    await page.waitForFunction(() => intro.runs === 2 && intro.phase === 'show' &&
                                     intro.frames.received > 0, { timeout: kWaitMs, polling: 20 });
    const again = await pageState(page, () => ({ events: intro.events, seek: intro.seek,
                                                 search: location.search,
                                                 ended: getComputedStyle(document.getElementById('ended')).display }));
    assert.deepEqual(again.events.slice(0, 4), native.events.slice(0, 4));
    assert.equal(again.seek.time, 0);
    assert.equal(again.ended, 'none');
    assert.equal(again.search, '?unpaced&snap=' + snapTimes.join(','));
  });

  it('writes no error to the console', () => {
    assert.deepEqual(problems, []);
  });
});

// Every byte offset of `part` in `whole` (a song repeats its passages).
function findBytes(whole, part) {
  const offsets = [];
  for (let at = whole.indexOf(part); at >= 0; at = whole.indexOf(part, at + 1)) offsets.push(at);
  return offsets;
}

// The WAV's sample bytes (after the chunk named data).
function wavData(file) {
  const wav = readFileSync(file);
  const at = wav.indexOf('data', 12);
  return wav.subarray(at + 8, at + 8 + wav.readUInt32LE(at + 4));
}

describe('seeking: the address, the timeline\'s keys, and a seek back', () => {
  const kMoment = 93.5;
  const kBack = 40;
  let page;
  let problems;
  let native;
  let snapTimes;
  let creditsEnd;

  before(async () => {
    snapTimes = [kBack + 0.25, kBack + 1.5, kMoment, kMoment + 0.5, kMoment + 2];
    native = nativeRun('13', snapTimes);
    ({ page, problems } = await openPage(`?unpaced&t=${kMoment}&snap=${snapTimes.join(',')}`));
    for (const key of ['1', '3']) await page.keyboard.press(key);
    await page.waitForFunction(`intro.snapshots.length === 3`, { timeout: kWaitMs, polling: 20 });
    // Back to an earlier moment: a run again from the start, seen from there.
    await page.evaluate((time) => intro.seekTo({ time }), kBack);
    await page.waitForFunction(`intro.snapshots.length === 8`, { timeout: kWaitMs, polling: 20 });
    // A seek to the credits' end, as long a run unseen as the show has.
    creditsEnd = Math.round((native.events.find((e) => e.event === 'part_end' && e.part === 'credits').t - 0.1) * 1000) / 1000;
    await page.evaluate((time) => intro.seekTo({ time }), creditsEnd);
    await page.waitForFunction(() => intro.seek.seenAt !== undefined, { timeout: kWaitMs, polling: 5 });
    const seek = await pageState(page, () => intro.seek);
    const seekMs = seek.seenAt - seek.requestedAt;
    console.log(`# a seek to the credits' end (${creditsEnd} s): ` +
                `${seekMs.toFixed(0)} ms from the request to the show seen there`);
  });

  after(async () => { await page?.close(); });

  it('starts where ?t= says, and seen after a seek back, shows the native run\'s pictures', async () => {
    const snapshots = await pageState(page, () => intro.snapshots);
    const expected = [kMoment, kMoment + 0.5, kMoment + 2, ...snapTimes];
    assert.deepEqual(snapshots.map((snap) => snap.time), expected);
    snapshots.forEach((snapshot, i) => comparePictures(
      `seek-${i}-${snapshot.time}s`, snapshot, native.pictures[snapTimes.indexOf(expected[i])]));
  });

  it('keeps the moment in the address', async () => {
    assert.equal(await pageState(page, () => location.search),
                 `?unpaced&snap=${snapTimes.join(',')}&t=${creditsEnd}`);
  });

  it('writes no error to the console', () => {
    assert.deepEqual(problems, []);
  });
});

describe('the timeline\'s keys on the paced page, opened at #maze', () => {
  let page;
  let problems;
  let native;

  before(async () => {
    native = nativeRun('13');
    ({ page, problems } = await openShow('#maze'));
  });

  after(async () => { await page?.close(); });

  it('starts at the part, and seeks by part, by 5 s and to the start, the address with it', async () => {
    const mazeStart = native.events.find((e) => e.event === 'part_start' && e.part === 'maze').t;
    const first = await pageState(page, () => ({ hash: location.hash, shown: intro.frames.lastTime }));
    assert.equal(first.hash, '#maze');
    assert.ok(first.shown >= mazeStart * 1e12, `the first picture at ${first.shown / 1e12} s`);
    const seekAfter = async (key) => {
      const runs = await pageState(page, () => intro.runs);
      await page.keyboard.press(key);
      await page.waitForFunction(`intro.runs > ${runs} && intro.phase === 'show'`,
                                 { timeout: kWaitMs, polling: 10 });
      return pageState(page, () => ({ seek: intro.seek, address: location.search + location.hash }));
    };
    // Each key seeks from the time played when it was pressed.
    const parts = native.events.filter((e) => e.event === 'part_start');
    const partAt = (seconds) => parts.findLastIndex((part) => part.t <= seconds);
    const next = await seekAfter('PageDown');
    assert.equal(next.seek.part, parts[partAt(next.seek.from) + 1].part);
    assert.equal(next.address, '#' + next.seek.part);
    const previous = await seekAfter('PageUp');
    const current = partAt(previous.seek.from);
    const back = previous.seek.from - parts[current].t < 2 ? current - 1 : current;
    assert.equal(previous.seek.part, parts[back].part);
    const ahead = await seekAfter('ArrowRight');
    assert.equal(ahead.seek.time, ahead.seek.from + 5);
    assert.equal(ahead.address, `?t=${Math.round(ahead.seek.time * 1000) / 1000}`);
    const behind = await seekAfter('ArrowLeft');
    assert.equal(behind.seek.time, Math.max(0, behind.seek.from - 5));
    const home = await seekAfter('Home');
    assert.equal(home.seek.time, 0);
    assert.equal(home.address, '');
  });

  it('seeks where the timeline is clicked, or where a drag on it ends', async () => {
    const { box, length } = await pageState(page, () => {
      const { left, top, width, height } = document.getElementById('timeline').getBoundingClientRect();
      return { box: { left, top, width, height }, length: intro.timeline.length };
    });
    const y = box.top + box.height / 2;
    const at = (share) => box.left + share * box.width;
    const seekBy = async (gesture) => {
      const runs = await pageState(page, () => intro.runs);
      await gesture();
      await page.waitForFunction(`intro.runs > ${runs} && intro.phase === 'show'`,
                                 { timeout: kWaitMs, polling: 10 });
      return pageState(page, () => intro.seek.time);
    };
    // Within a pixel of the timeline's length.
    const pixel = length / box.width;
    const clicked = await seekBy(() => page.mouse.click(at(0.5), y));
    assert.ok(Math.abs(clicked - length / 2) <= pixel, `clicked at ${clicked} s of ${length}`);
    const dragged = await seekBy(async () => {
      await page.mouse.move(at(0.25), y);
      await page.mouse.down();
      await page.mouse.move(at(0.5), y, { steps: 4 });
      await page.mouse.move(at(0.75), y, { steps: 4 });
      await page.mouse.up();
    });
    assert.ok(Math.abs(dragged - length * 0.75) <= pixel, `dragged to ${dragged} s of ${length}`);
  });

  it('writes no error to the console', () => {
    assert.deepEqual(problems, []);
  });
});

describe('Esc in the credits, on the paced page opened at #credits', () => {
  let page;
  let problems;
  let native;

  before(async () => {
    native = nativeRun('13');
    ({ page, problems } = await openShow('#credits'));
    await page.keyboard.press('Escape');
    await waitForEvent(page, `(e) => e.event === 'exit'`);
  });

  after(async () => { await page?.close(); });

  it('ends the credits and the show', async () => {
    const events = await pageState(page, () => intro.events);
    const nativeEnd = native.events.find((e) => e.event === 'part_end' && e.part === 'credits');
    const start = events.find((e) => e.event === 'part_start' && e.part === 'credits');
    const end = events.find((e) => e.event === 'part_end' && e.part === 'credits');
    assert.equal(start.t, native.events.find((e) => e.event === 'part_start' && e.part === 'credits').t);
    assert.ok(end.t < nativeEnd.t, `credits ended at ${end.t} s, without Esc at ${nativeEnd.t} s`);
    assert.deepEqual(events.slice(events.indexOf(end)).map((e) => e.event),
                     ['part_end', 'scratch_deleted', 'player_stop', 'exit']);
    assert.equal(await pageState(page, () => intro.exitCode), 0);
  });

  it('writes no error to the console', () => {
    assert.deepEqual(problems, []);
  });
});

describe('the paced page after a seek with the Sound Blaster', () => {
  const kMoment = 20.25;
  let page;
  let problems;
  let data;
  let native;
  let sound;

  before(async () => {
    const dir = mkdtempSync(join(tmpdir(), 'intro-native-'));
    try {
      const wav = join(dir, 'show.wav');
      const run = spawnSync(resolve(args.intro), ['--headless', '--wav', wav, '--log', join(dir, 'log.jsonl'),
                                                  '--time-limit', String(kMoment + 3)],
                            { cwd: dir, input: '212', encoding: 'latin1' });
      assert.equal(run.status, 124, run.stderr);
      data = wavData(wav);
      native = readFileSync(join(dir, 'log.jsonl'), 'utf8').trim().split('\n').map(JSON.parse);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
    ({ page, problems } = await openPage(`?t=${kMoment}`));
    for (const key of ['2', '1', '2']) await page.keyboard.press(key);
    await page.waitForFunction(() => intro.audio.firstSecond !== '', { timeout: kWaitMs, polling: 50 });
    sound = await pageState(page, () => ({ ...intro.audio, frames: intro.frames,
                                           startedAt: intro.busy.startedAt }));
  });

  after(async () => { await page?.close(); });

  it('plays the native run\'s sound from the moment on, byte for byte', () => {
    const first = Buffer.from(sound.firstSecond, 'base64');
    assert.equal(first.length, sound.rate);
    // The card's stream starts with the player: the offset is the moment's.
    const playerStart = native.find((e) => e.event === 'player_start').t;
    const starts = findBytes(data, first).map((offset) => playerStart + offset / sound.rate);
    assert.ok(starts.some((seconds) => Math.abs(seconds - kMoment) < 0.05),
              `the first second after the seek is the native run's at ${starts} s, not ${kMoment} s`);
    assert.equal(sound.state, 'playing');
    assert.ok(sound.played > 0);
  });

  it('writes no error to the console', () => {
    assert.deepEqual(problems, []);
  });
});

describe('serve.mjs, as make serve-web runs it', () => {
  let child;
  let address;

  before(async () => {
    child = spawn(process.execPath, [new URL('../serve.mjs', import.meta.url).pathname, site, '0'],
                  { stdio: ['ignore', 'pipe', 'inherit'] });
    address = await new Promise((done, fail) => {
      let text = '';
      child.stdout.on('data', (chunk) => {
        text += chunk;
        const match = /(http:\/\/127\.0\.0\.1:\d+\/)/.exec(text);
        if (match) done(match[1]);
      });
      child.on('exit', (code) => fail(new Error(`serve.mjs ended with ${code}: ${text}`)));
    });
  });

  after(() => { child?.kill(); });

  it('prints its address and serves the pages, their scripts and the module as such', async () => {
    for (const [path, type] of [['', 'text/html; charset=utf-8'], ['intro/', 'text/html; charset=utf-8'],
                                ['intro/page.js', 'text/javascript'],
                                ['intro/intro.wasm', 'application/wasm'],
                                ['quorvane.mod', 'audio/x-mod']]) {
      const response = await fetch(address + path, { headers: { 'Accept-Encoding': 'identity' } });
      assert.equal(response.status, 200, path);
      assert.equal(response.headers.get('content-type'), type, path);
      assert.equal(response.headers.get('content-encoding'), null, path);
    }
    const folder = await fetch(address + 'intro', { redirect: 'manual' });
    assert.deepEqual([folder.status, folder.headers.get('location')], [301, '/intro/']);
  });

  it('sends the gzip copy to a browser that takes gzip, the same bytes once inflated', async () => {
    for (const path of ['intro/intro.wasm', 'intro/page.js', 'index.html']) {
      const response = await fetch(address + path, { headers: { 'Accept-Encoding': 'gzip, br' } });
      assert.equal(response.headers.get('content-encoding'), 'gzip', path);
      assert.deepEqual(Buffer.from(await response.arrayBuffer()), readFileSync(join(site, path)), path);
    }
    const refused = await fetch(address + 'intro/page.js', { headers: { 'Accept-Encoding': 'gzip;q=0' } });
    assert.equal(refused.headers.get('content-encoding'), null);
  });

  it('offers the song as the module intro --export-mod writes', async () => {
    const dir = mkdtempSync(join(tmpdir(), 'intro-module-'));
    try {
      const run = spawnSync(resolve(args.intro), ['--export-mod', join(dir, 'song.mod')]);
      assert.equal(run.status, 0);
      const served = Buffer.from(await (await fetch(address + 'quorvane.mod')).arrayBuffer());
      assert.deepEqual(served, readFileSync(join(dir, 'song.mod')));
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
    const landing = await (await fetch(address)).text();
    for (const link of ['intro/', 'appgen/appgen.html', 'quorvane.mod']) {
      assert.ok(landing.includes(`href="${link}"`), `the landing page has no link to ${link}`);
    }
  });

  it('serves nothing outside its folder, nor the build\'s files', async () => {
    // One segment for the URL, the build folder's CMakeCache.txt once decoded.
    assert.equal((await fetch(address + '..%2FCMakeCache.txt')).status, 403);
    for (const path of ['CMakeCache.txt', 'compile_commands.json', 'missing.js']) {
      assert.equal((await fetch(address + path)).status, 404, path);
    }
  });

  it('says in one line which port is in use, and how to choose another', () => {
    const port = new URL(address).port;
    const second = spawnSync(process.execPath, [new URL('../serve.mjs', import.meta.url).pathname,
                                                site, port], { encoding: 'utf8' });
    assert.equal(second.status, 1);
    assert.equal(second.stdout, '');
    assert.match(second.stderr, new RegExp(`^serve\\.mjs: port ${port} is in use; .*WEB_PORT.*\\n$`));
  });
});
