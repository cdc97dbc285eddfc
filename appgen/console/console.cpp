/*
 * Keeps an in-memory text page with a cursor and a current attribute, and passes page, cursor and
 * shape to the host as a whole. The write methods check for Ctrl-Break, send bytes through
 * put_glyph, which calls line_feed at the right edge, and then refresh. The two helpers change the
 * model without showing it, so their callers must refresh. Colour setters touch just the
 * attribute, which later writes, clears and scrolls pick up.
 */
#include "appgen/console/console.h"

#include <algorithm>
#include <stdexcept>

namespace appgen {
namespace {

constexpr uint8_t kBell = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCarriageReturn = 13;
constexpr int kRowBytes = kScreenColumns * 2;

bool on_screen(int column, int row) {
  return column >= 1 && column <= kScreenColumns && row >= 1 && row <= kScreenRows;
}

// Does no range check: callers test on_screen first or pass the cursor, which stays on the screen.
// The last cell (80, 25) gives 160 * 24 + 158 = 3998, with its attribute in the page's last byte,
// 3999.
int cell_offset(int column, int row) { return kRowBytes * (row - 1) + 2 * (column - 1); }

// The host's files hold no state, so one serves every console.
FileSystem& host_files() {
  static HostFileSystem files;
  return files;
}

}  // namespace

Console::Console(ConsoleHost& host) : Console(host, host_files()) {}

// Both are held as references and must outlive the console.
Console::Console(ConsoleHost& host, FileSystem& files) : host_(host), files_(files) {}

void Console::ClrScr() {
  for (int offset = 0; offset < kVideoPageBytes; offset += 2) {
    video_[offset] = ' ';
    video_[offset + 1] = attribute_;
  }
  cursor_column_ = 1;
  cursor_row_ = 1;
  refresh();
}

void Console::GotoXY(int column, int row) {
  if (!on_screen(column, row)) return;
  cursor_column_ = column;
  cursor_row_ = row;
  refresh();
}

void Console::TextColor(int foreground) {
  attribute_ = static_cast<uint8_t>((attribute_ & 0xF0) | (foreground & 0x0F));
}

void Console::TextBackground(int background) {
  // 0x8F keeps the foreground and the blink bit.
  attribute_ = static_cast<uint8_t>((attribute_ & 0x8F) | ((background & 0x07) << 4));
}

void Console::Write(uint8_t ch) {
  check_break();
  put_glyph(ch);
  refresh();
}

void Console::Write(std::string_view text) {
  check_break();
  // The break check and the refresh stand outside the loop, so a string goes out whole and is
  // presented once.
  for (const char ch : text) put_glyph(static_cast<uint8_t>(ch));
  refresh();
}

void Console::WriteLn() {
  check_break();
  cursor_column_ = 1;
  line_feed();
  refresh();
}

void Console::WriteLn(std::string_view text) {
  Write(text);
  WriteLn();
}

uint8_t Console::ReadKey() {
  check_break();
  const uint8_t key = host_.wait_key();
  // A Ctrl-Break during the wait ends the read it interrupted.
  check_break();
  return key;
}

bool Console::KeyPressed() { return host_.poll_key().has_value(); }

void Console::Delay(int delay_ms) { host_.sleep(delay_ms); }

void Console::set_cursor_type(int start_line, int end_line) {
  cursor_shape_ = CursorShape{start_line, end_line};
  refresh();
}

void Console::refresh() { host_.present(video_, cursor_column_, cursor_row_, cursor_shape_); }

uint8_t Console::char_at(int column, int row) const {
  if (!on_screen(column, row)) throw std::out_of_range("cell outside the screen");
  return video_[cell_offset(column, row)];
}

uint8_t Console::attr_at(int column, int row) const {
  if (!on_screen(column, row)) throw std::out_of_range("cell outside the screen");
  return video_[cell_offset(column, row) + 1];
}

void Console::check_break() {
  if (breaking_ || !host_.break_pressed()) return;
  // Set before anything else and not cleared, so once the exit has been thrown, later writes and
  // reads on this console no longer throw, although the host still reports the break.
  breaking_ = true;
  host_.flush_keys();
  put_glyph('^');
  put_glyph('C');
  cursor_column_ = 1;
  line_feed();
  refresh();
  throw ProgramExit{255};
}

void Console::put_glyph(uint8_t ch) {
  switch (ch) {
    case kBell: host_.bell(); return;
    case kBackspace:
      if (cursor_column_ > 1) --cursor_column_;
      return;
    case kLineFeed: line_feed(); return;
    case kCarriageReturn: cursor_column_ = 1; return;
    default: break;
  }
  const int offset = cell_offset(cursor_column_, cursor_row_);
  video_[offset] = ch;
  video_[offset + 1] = attribute_;
  // Wraps as soon as column 80 is filled, so the cursor is on a real cell at the next glyph;
  // filling (80, 25) therefore scrolls at once.
  if (++cursor_column_ > kScreenColumns) {
    cursor_column_ = 1;
    line_feed();
  }
}

// Leaves the column alone; callers that want column 1 set it themselves.
void Console::line_feed() {
  if (cursor_row_ < kScreenRows) {
    ++cursor_row_;
    return;
  }
  // Scroll up one row; the new bottom row is blank in the current colours.
  std::copy(video_.begin() + kRowBytes, video_.end(), video_.begin());
  for (int offset = kVideoPageBytes - kRowBytes; offset < kVideoPageBytes; offset += 2) {
    video_[offset] = ' ';
    video_[offset + 1] = attribute_;
  }
}

}  // namespace appgen
