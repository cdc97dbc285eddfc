// appgen's page in headless Chromium against the native appgen in a real
// terminal (tmux): the four forms filled with the same keys in both (arrows,
// Enter, Backspace, letters, a typed accented letter, Tab, extended keys), and
// the file each page offers as a download equal byte for byte to the native
// program's file; a name the page's drive cannot hold ends both with the same
// runtime error; the closing screen ends the page's program; the menu's
// frame and shading drawn as whole lines and runs on the canvas, in the VGA's
// colours. Every wait ends on what the program shows.
//
// Usage: node browser_test.mjs --chromium PATH --appgen PATH --page FOLDER
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, resolve } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { parseArgs } from 'node:util';

import puppeteer from 'puppeteer-core';

const { values: args } = parseArgs({
  options: { chromium: { type: 'string' }, appgen: { type: 'string' }, page: { type: 'string' } },
});
// Generous bounds for a loaded machine; every wait ends on the program's state.
const kWaitMs = 60_000;
const kPollMs = 20;

// The keys of a run: text typed as it stands, or a key by its name.
const text = (value) => ({ text: value });
const key = (name) => ({ key: name });
const kTmuxKeys = {
  Enter: 'Enter', Backspace: 'BSpace', ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left',
  F1: 'F1', Tab: 'Tab',
};

// Keys that fill a form of `fields` fields: every field's answer, some of
// them corrected or with keys beyond letters, then the name and Enter.
function formKeys(fields, name) {
  const keys = [];
  for (let field = 1; field <= fields; ++field) {
    if (field === 1) keys.push(text('Ab'), key('Backspace'), text('c'));
    else if (field === 2) keys.push(text('42'), text('9'));  // the age takes two
    else if (field === 3) keys.push(text('\u00e9\u00bd'));  // code page 437: 82h, ABh
    else if (field === 4) keys.push(text('x'), key('ArrowLeft'), key('F1'));
    else if (field === 5) keys.push(key('Tab'), text('y'));
    else keys.push(text(`f${field}`));
    keys.push(key('Enter'));
  }
  // The key that ends "Kick a Key" is the name's first letter.
  keys.push(text(name), key('Enter'));
  return keys;
}

const kForms = [
  { form: 'artist', downs: 0, fields: 24, name: 'PAGEART', file: 'PAGEART.ART' },
  { form: 'coder', downs: 1, fields: 27, name: 'PAGECOD', file: 'PAGECOD.COD' },
  { form: 'carrier', downs: 2, fields: 24, name: 'PAGECAR', file: 'PAGECAR.CAR' },
  { form: 'BBS site', downs: 3, fields: 28, name: 'PAGEDIS', file: 'PAGEDIS.DIS' },
];

// The keys of a whole run: past the title, the form chosen and filled, then
// Quit (up from item 1).
function runKeys({ downs, fields, name }) {
  return [...Array(downs).fill(key('ArrowDown')), key('Enter'), ...formKeys(fields, name),
          key('ArrowUp'), key('Enter')];
}

async function until(condition, what) {
  const deadline = Date.now() + kWaitMs;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, kPollMs));
  }
}

// The native appgen in a tmux pane of 80 x 25 in a scratch directory: the
// keys sent once the title's prompt shows, then its exit status and files.
async function nativeRun(keys) {
  const directory = mkdtempSync(join(tmpdir(), 'qvn-appgen-native-'));
  const socket = `qvn-appgen-web-${process.pid}-${directory.slice(-6)}`;
  const tmux = (...tmuxArgs) => {
    const run = spawnSync('tmux', ['-u', '-L', socket, '-f', join(directory, 'tmux.conf'),
                                   ...tmuxArgs], { encoding: 'utf8', env: { ...process.env,
                                                                           LANG: 'C.UTF-8' } });
    return run.stdout;
  };
  try {
    writeFileSync(join(directory, 'tmux.conf'),
                  'set -g default-terminal tmux-256color\nset -g status off\n');
    const quoted = (value) => `'${value.replaceAll("'", "'\\''")}'`;
    const script = `cd ${quoted(join(directory, 'drive'))} && ${quoted(resolve(args.appgen))}; ` +
                   'echo "[exit $?]"; exec sleep 3600';
    mkdirSync(join(directory, 'drive'));
    tmux('new-session', '-d', '-s', 'test', '-x', '80', '-y', '25', `sh -c ${quoted(script)}`);
    const pane = () => tmux('capture-pane', '-p', '-J', '-S', '-', '-t', 'test');
    await until(() => pane().includes('Press a Key To Continue'), 'the native title');
    tmux('send-keys', '-t', 'test', '-l', 'x');
    await until(() => pane().includes('Quit Application'), 'the native menu');
    for (const step of keys) {
      if (step.text) tmux('send-keys', '-t', 'test', '-l', step.text);
      else tmux('send-keys', '-t', 'test', kTmuxKeys[step.key]);
    }
    const shown = await until(() => {
      const captured = pane();
      return captured.includes('[exit ') && captured;
    }, 'the native exit');
    const exitCode = Number(/\[exit (\d+)\]/.exec(shown)[1]);
    const files = new Map(readdirSync(join(directory, 'drive'))
                              .map((name) => [name, readFileSync(join(directory, 'drive', name))]));
    return { exitCode, shown, files };
  } finally {
    tmux('kill-server');
    rmSync(directory, { recursive: true, force: true });
  }
}

let browser;
let server;
let url;

function servePage(folder) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
  return new Promise((resolveServer) => {
    const pageServer = createServer((request, response) => {
      const name = new URL(request.url, 'http://localhost').pathname.slice(1) || 'appgen.html';
      if (!/^[\w.-]+$/.test(name)) {
        response.writeHead(404).end();
        return;
      }
      try {
        const body = readFileSync(join(folder, name));
        response.writeHead(200, { 'Content-Type': types[extname(name)] ?? 'application/octet-stream' })
            .end(body);
      } catch {
        response.writeHead(404).end();
      }
    });
    pageServer.listen(0, '127.0.0.1', () => resolveServer(pageServer));
  });
}

before(async () => {
  server = await servePage(args.page);
  url = `http://127.0.0.1:${server.address().port}/appgen.html`;
  browser = await puppeteer.launch({
    executablePath: args.chromium,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu'],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
});

// The page at its menu: loaded, past the title with a key.
async function openAtMenu() {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  await page.goto(url);
  const row = (number) => page.evaluate((n) => appgenPage.rowText(n), number);
  await until(async () => (await row(1)).includes('Press a Key To Continue'), 'the page title');
  await page.focus('#screen');
  await page.keyboard.type('x');
  await until(async () => (await row(7)).includes('..Artist.Applicant......'), 'the page menu');
  return { page, errors, row };
}

// Keys as the browser delivers them: names to puppeteer, text as key events
// of its characters (so that a letter no US layout has arrives as a key too).
async function typeOnPage(page, keys) {
  const session = await page.createCDPSession();
  for (const step of keys) {
    if (step.key) {
      await page.keyboard.press(step.key);
      continue;
    }
    for (const character of step.text) {
      await session.send('Input.dispatchKeyEvent', { type: 'keyDown', key: character,
                                                      text: character });
      await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key: character });
    }
  }
  await session.detach();
}

// The download the page offers: its name and the bytes behind its link.
async function offeredFile(page, name) {
  await until(() => page.evaluate((n) => appgenPage.files.has(n), name), `the download ${name}`);
  const offered = await page.evaluate(async (n) => {
    const link = appgenPage.files.get(n).link;
    const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
    return { download: link.download, bytes: Array.from(bytes) };
  }, name);
  return { download: offered.download, bytes: Buffer.from(offered.bytes) };
}

describe('appgen in the page', () => {
  for (const form of kForms) {
    it(`writes the ${form.form} form's file as the native program does`, async () => {
      const keys = runKeys(form);
      const native = await nativeRun(keys);
      assert.equal(native.exitCode, 0, native.shown);
      assert.deepEqual([...native.files.keys()], [form.file]);
      const expected = native.files.get(form.file);

      const { page, errors, row } = await openAtMenu();
      await typeOnPage(page, keys);
      const offered = await offeredFile(page, form.file);
      assert.equal(offered.download, form.file);
      assert.ok(offered.bytes.equals(expected),
                `the page's ${form.file} (${offered.bytes.length} bytes) differs from the ` +
                `native one (${expected.length} bytes)`);
      // CP437 and CR LF, the corrections and the extended keys made it in.
      const lines = expected.toString('latin1').split('\r\n');
      assert.equal(lines.length, form.fields + 3);
      assert.equal(lines[2], '\xC0\xC4\xC4\xFEAc');
      assert.equal(lines[4], '\xC0\xC4\xC4\xFE\x82\xAB');
      assert.equal(lines[5], '\xC0\xC4\xC4\xFEx\x00K\x00;');
      assert.equal(lines[6], '\xC0\xC4\xC4\xFE\ty');

      // The closing screen ends the program.
      const ended = await until(() => page.evaluate(() => appgenPage.ended), 'the end');
      assert.deepEqual(ended, { exitCode: 0, message: '' });
      assert.match(await row(4), /^Upload it to /);
      assert.deepEqual(errors, []);
      await page.close();
    });
  }

  it('ends with the native runtime error for a name in a folder the drive lacks', async () => {
    const keys = [key('Enter'), ...formKeys(24, 'no\\dir')];
    const native = await nativeRun(keys);
    assert.equal(native.exitCode, 3, native.shown);
    assert.equal(native.files.size, 0);
    const { page } = await openAtMenu();
    await typeOnPage(page, keys);
    const ended = await until(() => page.evaluate(() => appgenPage.ended), 'the end');
    assert.deepEqual(ended, { exitCode: 3, message: 'Runtime error 003 at 0000:00A0.' });
    assert.ok(native.shown.includes(ended.message), native.shown);
    assert.equal(await page.evaluate(() => appgenPage.files.size), 0);
    await page.close();
  });

  it('draws the menu frame as whole lines and the shading as unbroken runs', async () => {
    const { page } = await openAtMenu();
    const drawn = await page.evaluate(async () => {
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      const canvas = document.getElementById('screen');
      const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
      const scale = canvas.width / 720;
      const pixel = (x, y) => {
        const at = (Math.floor(y * scale) * canvas.width + Math.floor(x * scale)) * 4;
        return `#${[0, 1, 2].map((i) => data[at + i].toString(16).padStart(2, '0')).join('')}`;
      };
      const cell = (column, row) => {
        const at = ((row - 1) * 80 + (column - 1)) * 2;
        return [appgenPage.cells[at], appgenPage.cells[at + 1]];
      };
      // The frame's top edge (row 4, from column 16 to where the figure
      // covers it at column 36) on its line, row 7 of the cells; its left
      // edge (column 16, rows 4 to 13) on dots 3 and 4.
      const top = [];
      for (let x = 15 * 9 + 3; x < 35 * 9; ++x) top.push(pixel(x, 3 * 16 + 7));
      const left = [];
      for (let y = 3 * 16 + 7; y < 13 * 16 - 8; ++y) left.push(pixel(15 * 9 + 3, y));
      // A run of two cells of the same shade: one of its lines dot by dot.
      let shade = null;
      for (let row = 1; row <= 25 && !shade; ++row) {
        for (let column = 1; column < 80 && !shade; ++column) {
          const [code, attribute] = cell(column, row);
          const [next, nextAttribute] = cell(column + 1, row);
          if (code >= 0xB0 && code <= 0xB2 && next === code && nextAttribute === attribute &&
              (attribute >> 4) === 0) {
            const dots = [];
            for (let x = (column - 1) * 9; x < (column + 1) * 9; ++x) {
              dots.push(pixel(x, (row - 1) * 16) !== '#000000');
            }
            shade = { code, attribute, dots };
          }
        }
      }
      return { corner: cell(16, 4), top, left, shade };
    });
    assert.deepEqual(drawn.corner, [0xDA, 0x08], 'the menu frame starts at (16, 4) in dim grey');
    assert.deepEqual([...new Set(drawn.top)], ['#555555'], 'a gap or another colour in the top');
    assert.deepEqual([...new Set(drawn.left)], ['#555555'], 'a gap or another colour at the left');
    assert.ok(drawn.shade, 'the menu shows no run of shading');
    // The pattern runs on across the cells' border: period 4 or 2 throughout.
    const period = drawn.shade.code === 0xB1 ? 2 : 4;
    drawn.shade.dots.forEach((lit, x) => {
      if (x >= period) assert.equal(lit, drawn.shade.dots[x - period], `dot ${x} of the shade`);
    });
    await page.close();
  });
});
