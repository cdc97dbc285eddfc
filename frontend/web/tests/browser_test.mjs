// The page in headless Chromium against the native build: the dialog
// answered with keys and clicks, the canvas at given virtual times equal to
// the native --shot pictures, the event log equal to the native --log, the
// card's sound reaching the Web Audio node, the show paced by the sound also
// while the tab is hidden, Esc ending the credits, no error on the console.
// Screenshots and the page's frame rates go to the output folder and the log.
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

before(async () => {
  ({ server, url } = await serve(args.web));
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
  await page.goto(url + query);
  await page.waitForFunction(() => document.getElementById('console').textContent.length > 0,
                             { timeout: kWaitMs });
  return { page, problems };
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
    console.log(`# audio: ${JSON.stringify(audio)}`);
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
    await page.setViewport({ width: 1000, height: 600 });
    const wide = await box();
    assert.deepEqual([wide.width, wide.height], [800, 600]);
    assert.equal(wide.rendering, 'pixelated');
    await page.setViewport({ width: 640, height: 900 });
    const tall = await box();
    assert.deepEqual([tall.width, tall.height], [640, 480]);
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

describe('the unpaced page with the GUS, answered with clicks, Esc in the credits', () => {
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
    await waitForEvent(page, `(e) => e.event === 'part_start' && e.part === 'credits'`);
    // Esc once the credits' picture is taken: the show ends soon after it.
    await page.waitForFunction(`window.intro.snapshots.length === ${snapTimes.length}`,
                               { timeout: kWaitMs, polling: 50 });
    await page.keyboard.press('Escape');
    await waitForEvent(page, `(e) => e.event === 'exit'`);
    await page.screenshot({ path: join(args.out, 'end.png') });
    events = await pageState(page, () => intro.events);
    const { frames, busy } = await pageState(page, () => ({ frames: intro.frames, busy: intro.busy }));
    const wall = (busy.endedAt - busy.startedAt) / 1000;
    console.log(`# unpaced page: ${frames.received} pictures to ${(frames.lastTime / 1e12).toFixed(1)} ` +
                `virtual s in ${wall.toFixed(2)} s, ${(frames.lastTime / 1e12 / wall).toFixed(1)} ` +
                `times as fast as the show plays`);
  });

  after(async () => { await page?.close(); });

  it('logs the events of the native run, the parts in the show\'s order', () => {
    const credits = events.findIndex((e) => e.event === 'part_start' && e.part === 'credits');
    assert.deepEqual(events.slice(0, credits + 1), native.events.slice(0, credits + 1));
    assert.deepEqual(withoutTime(events[0]), { event: 'dialog_done', card: 'gus', gus_port: 0x230 });
    assert.deepEqual(events.filter((e) => e.event === 'part_start').map((e) => e.part), kShowOrder);
    assert.deepEqual(events.slice(credits + 1).map((e) => e.event),
                     ['part_end', 'scratch_deleted', 'player_stop', 'exit']);
    assert.equal(events.at(-1).code, 0);
  });

  it('ends the credits on Esc', () => {
    const nativeEnd = native.events.find((e) => e.event === 'part_end' && e.part === 'credits');
    const end = events.find((e) => e.event === 'part_end' && e.part === 'credits');
    assert.ok(end.t < nativeEnd.t, `credits ended at ${end.t} s, without Esc at ${nativeEnd.t} s`);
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

  it('writes no error to the console', () => {
    assert.deepEqual(problems, []);
  });
});

describe('serve.mjs, as make serve-web runs it', () => {
  let child;
  let address;

  before(async () => {
    child = spawn(process.execPath, [new URL('../serve.mjs', import.meta.url).pathname, args.web, '0'],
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

  it('prints its address and serves the page, its script and the module as such', async () => {
    for (const [path, type] of [['', 'text/html; charset=utf-8'], ['page.js', 'text/javascript'],
                                ['intro.wasm', 'application/wasm']]) {
      const response = await fetch(address + path);
      assert.equal(response.status, 200, path);
      assert.equal(response.headers.get('content-type'), type, path);
    }
  });

  it('serves nothing outside its folder', async () => {
    // One segment for the URL, the parent folder's CMakeLists.txt once decoded.
    assert.equal((await fetch(address + '..%2FCMakeLists.txt')).status, 403);
    assert.equal((await fetch(address + 'missing.js')).status, 404);
  });
});
