// appgen's page: the program's 80 x 25 text screen on a canvas as the VGA
// text mode shows it (9 x 16 cells, its 16 colours, blink, the cursor's scan
// lines), the keys as BIOS keys, and each application file the program
// writes offered as a download with its name and bytes.
//
// Frames, blocks and shading are drawn from their geometry, so they join from
// cell to cell as the VGA's line-graphics cells do; letters and symbols come
// from the browser's monospace font, as the terminal's font shows them.
'use strict';

const kColumns = 80;
const kRows = 25;
const kCellWidth = 9;
const kCellHeight = 16;
const kScale = 2;  // canvas pixels per VGA pixel
// The VGA's text-mode palette: 0 black, 1 blue, ..., 6 brown, ..., 15 white.
const kPalette = [
  '#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
  '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff',
];
// Blink: the attribute's bit 7 every 16 retraces, the cursor every 8 (70 Hz).
const kBlinkMs = 16 * 1000 / 70;
const kCursorBlinkMs = 8 * 1000 / 70;

// Box drawing B3h to DAh: the arms up, down, left and right, 0 none, 1 single,
// 2 double.
const kBoxArms = [
  '1100', '1110', '1120', '2210', '0210', '0120', '2220', '2200', '0220', '2020', '2010',
  '1020', '0110', '1001', '1011', '0111', '1101', '0011', '1111', '1102', '2201', '2002',
  '0202', '2022', '0222', '2202', '0022', '2222', '1022', '2011', '0122', '0211', '2001',
  '1002', '0102', '0201', '2211', '1122', '1010', '0101',
];
// Rows of one shade character's pattern, 4 columns wide, repeated along
// the whole row so that shading runs on across cells.
const kShades = { 0xB0: [0x2, 0x8], 0xB1: [0x5, 0xA], 0xB2: [0xD, 0x7] };

// The page's input as the program takes it (web_main.cpp): a named key, a
// function key (1 to 10) or a typed character.
const kNamed = 1;
const kFunction = 2;
const kCharacter = 3;
const kNamedKeys = {
  ArrowUp: 1, ArrowDown: 2, ArrowLeft: 3, ArrowRight: 4, Home: 5, End: 6, PageUp: 7,
  PageDown: 8, Insert: 9, Delete: 10, Enter: 12, Backspace: 13,
};
const kShiftTab = 11;

class AppgenPage {
  constructor(canvas, status, fileList) {
    this.canvas = canvas;
    this.context = canvas.getContext('2d');
    this.status = status;
    this.fileList = fileList;
    this.cells = new Uint8Array(kColumns * kRows * 2);
    this.cursor = { column: 1, row: 1, startLine: 1, endLine: 0 };
    this.glyphs = [];
    this.inputs = [];
    this.wake = null;
    this.files = new Map();  // name -> { bytes, link }
    this.ended = null;
    this.presents = 0;
    this.drawScheduled = false;
    this.blinkOn = true;
    this.cursorOn = true;
    setInterval(() => { this.blinkOn = !this.blinkOn; this.scheduleDraw(); }, kBlinkMs);
    setInterval(() => { this.cursorOn = !this.cursorOn; this.scheduleDraw(); }, kCursorBlinkMs);
    canvas.addEventListener('keydown', (event) => this.keyDown(event));
    canvas.addEventListener('pointerdown', () => canvas.focus());
  }

  // Called by the program (web_main.cpp).
  started(glyphOf) {
    for (let code = 0; code < 256; ++code) this.glyphs.push(String.fromCodePoint(glyphOf(code)));
    this.status.textContent = 'Click the screen and type: arrows and Enter in the menu, ' +
                              'Enter after every field, Backspace corrects.';
    this.canvas.focus();
  }
  present(cells, column, row, startLine, endLine) {
    this.cells = cells;
    this.cursor = { column, row, startLine, endLine };
    ++this.presents;
    this.scheduleDraw();
  }
  takeInput() { return this.inputs.shift(); }
  inputArrived() {
    return new Promise((resolve) => { this.wake = resolve; });
  }
  bell() {
    this.canvas.animate([{ filter: 'brightness(1.6)' }, { filter: 'none' }], 120);
  }
  fileWritten(name, bytes) {
    const blob = new Blob([bytes], { type: 'application/octet-stream' });
    let entry = this.files.get(name);
    if (!entry) {
      const item = document.createElement('li');
      const link = document.createElement('a');
      item.append(link);
      this.fileList.append(item);
      entry = { link };
      this.files.set(name, entry);
    } else {
      URL.revokeObjectURL(entry.link.href);
    }
    entry.bytes = bytes;
    entry.link.href = URL.createObjectURL(blob);
    entry.link.download = name;
    entry.link.textContent = `${name} (${bytes.length} bytes): download the application file`;
  }
  programEnded(exitCode, message) {
    this.ended = { exitCode, message };
    this.status.textContent = (message ? message + '\n' : '') +
                              'appgen has ended. Reload the page to run it again.';
  }

  // The text of a row (1 to 25) as Unicode, for what a reader or a test sees.
  rowText(row) {
    let text = '';
    for (let column = 0; column < kColumns; ++column) {
      text += this.glyphs[this.cells[((row - 1) * kColumns + column) * 2]] ?? ' ';
    }
    return text;
  }

  send(kind, value) {
    this.inputs.push({ kind, value });
    const wake = this.wake;
    this.wake = null;
    if (wake) wake();
  }
  keyDown(event) {
    if (this.ended || event.metaKey || event.isComposing) return;
    const key = event.key;
    if (key === 'Tab') {
      if (event.shiftKey) this.send(kNamed, kShiftTab);
      else this.send(kCharacter, 9);
    } else if (key in kNamedKeys) {
      this.send(kNamed, kNamedKeys[key]);
    } else if (/^F([1-9]|10)$/.test(key)) {
      this.send(kFunction, Number(key.slice(1)));
    } else if (key === 'Escape') {
      this.send(kCharacter, 27);
    } else if (event.ctrlKey && (key === '@' || key === ' ' || key === '2')) {
      this.send(kCharacter, 0);
    } else if (event.ctrlKey && /^[a-z]$/i.test(key)) {
      // Control characters as a terminal sends them; Ctrl-C is Ctrl-Break.
      this.send(kCharacter, key.toUpperCase().charCodeAt(0) & 0x1F);
    } else if ([...key].length === 1 && !event.ctrlKey && !event.altKey) {
      this.send(kCharacter, key.codePointAt(0));
    } else {
      return;
    }
    event.preventDefault();
  }

  scheduleDraw() {
    if (this.drawScheduled) return;
    this.drawScheduled = true;
    requestAnimationFrame(() => {
      this.drawScheduled = false;
      this.draw();
    });
  }
  draw() {
    const context = this.context;
    context.save();
    context.scale(kScale, kScale);
    context.textAlign = 'center';
    context.textBaseline = 'middle';
    context.font = `${15}px "DejaVu Sans Mono", "Liberation Mono", monospace`;
    for (let row = 0; row < kRows; ++row) {
      for (let column = 0; column < kColumns; ++column) {
        const offset = (row * kColumns + column) * 2;
        this.drawCell(column, row, this.cells[offset], this.cells[offset + 1]);
      }
    }
    const { column, row, startLine, endLine } = this.cursor;
    if (this.cursorOn && startLine <= endLine && !this.ended) {
      const attribute = this.cells[((row - 1) * kColumns + (column - 1)) * 2 + 1];
      context.fillStyle = kPalette[attribute & 0x0F];
      context.fillRect((column - 1) * kCellWidth, (row - 1) * kCellHeight + startLine,
                       kCellWidth, Math.min(endLine, kCellHeight - 1) - startLine + 1);
    }
    context.restore();
  }
  drawCell(column, row, code, attribute) {
    const context = this.context;
    const x = column * kCellWidth;
    const y = row * kCellHeight;
    context.fillStyle = kPalette[(attribute >> 4) & 0x07];
    context.fillRect(x, y, kCellWidth, kCellHeight);
    if ((attribute & 0x80) !== 0 && !this.blinkOn) return;
    context.fillStyle = kPalette[attribute & 0x0F];
    if (code in kShades) {
      const pattern = kShades[code];
      for (let line = 0; line < kCellHeight; ++line) {
        const bits = pattern[line % 2];
        for (let dot = 0; dot < kCellWidth; ++dot) {
          if ((bits >> (3 - (x + dot) % 4)) & 1) context.fillRect(x + dot, y + line, 1, 1);
        }
      }
    } else if (code >= 0xB3 && code <= 0xDA) {
      this.drawBox(x, y, kBoxArms[code - 0xB3]);
    } else if (code >= 0xDB && code <= 0xDF) {
      // Full, lower half, left half, right half, upper half; the right half
      // and the full block run into the ninth column as line graphics do.
      const [left, top, width, height] =
          [[0, 0, 9, 16], [0, 8, 9, 8], [0, 0, 4, 16], [4, 0, 5, 16], [0, 0, 9, 8]][code - 0xDB];
      context.fillRect(x + left, y + top, width, height);
    } else if (code === 0xFE) {
      context.fillRect(x + 1, y + 4, 6, 7);  // the small square
    } else if (code !== 0 && code !== 0x20 && code !== 0xFF) {
      context.save();
      context.beginPath();
      context.rect(x, y, kCellWidth, kCellHeight);
      context.clip();
      context.fillText(this.glyphs[code], x + kCellWidth / 2, y + kCellHeight / 2 + 1);
      context.restore();
    }
  }
  // A single line is two dots wide upright (columns 3 and 4) and one high
  // across (row 7); a double line is two such lines (columns 1-2 and 5-6,
  // rows 5 and 9). An arm runs from the cell's edge to its middle; across
  // arms reach the ninth column only to the right, as in the VGA's cells.
  drawBox(x, y, arms) {
    const context = this.context;
    const [up, down, left, right] = [...arms].map(Number);
    const uprights = { 1: [[3, 2]], 2: [[1, 2], [5, 2]] };
    const across = { 1: [7], 2: [5, 9] };
    const upright = (kind, top, bottom) => {
      for (const [dot, width] of uprights[kind] ?? []) {
        context.fillRect(x + dot, y + top, width, bottom - top);
      }
    };
    const horizontal = (kind, from, to) => {
      for (const line of across[kind] ?? []) context.fillRect(x + from, y + line, to - from, 1);
    };
    const middleTop = left === 2 || right === 2 ? 5 : 7;
    const middleBottom = left === 2 || right === 2 ? 10 : 8;
    upright(up, 0, left || right ? middleBottom : 8);
    upright(down, left || right ? middleTop : 8, kCellHeight);
    const middleLeft = up === 2 || down === 2 ? 1 : 3;
    const middleRight = up === 2 || down === 2 ? 7 : 5;
    horizontal(left, 0, up || down ? middleRight : 5);
    horizontal(right, up || down ? middleLeft : 4, kCellWidth);
  }
}

const appgenPage = new AppgenPage(document.getElementById('screen'),
                                  document.getElementById('status'),
                                  document.getElementById('files'));
// The program's side (appgen.js) finds the page as Module.appgen.
var Module = {
  appgen: appgenPage,
  onRuntimeInitialized() { appgenPage.started(Module._appgen_glyph); },
  print(text) { console.log(text); },
  printErr(text) { console.error(text); },
};
