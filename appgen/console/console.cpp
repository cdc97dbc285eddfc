/*
 * Turns writes, cursor moves and colour changes into edits of one video page in memory, which
 * Refresh hands to the host together with the cursor and its shape. Writes, line ends and key
 * reads start with CheckBreak, so a pending Ctrl-Break leaves by an exception before any of their
 * own work is done. Text goes through PutGlyph, which acts on control codes, stores cells and
 * calls LineFeed to move down or scroll. PutGlyph and LineFeed do not show their result, so a
 * caller must finish with Refresh.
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

// Gives the character's byte; the attribute is the byte after it. Column 2 of row 3 gives 160 * 2
// + 2 * 1 = 322. There is no range check here.
int cell_offset(int column, int row) { return kRowBytes * (row - 1) + 2 * (column - 1); }

// The host's files hold no state, so one serves every console.
FileSystem& HostFiles() {
  static HostFileSystem files;
  return files;
}

}  // namespace

Console::Console(ConsoleHost& host) : Console(host, HostFiles()) {}

// Both references are kept, so the host and the file system must outlive the console.
Console::Console(ConsoleHost& host, FileSystem& files) : host_(host), files_(files) {}

void Console::ClrScr() {
  for (int offset = 0; offset < kVideoPageBytes; offset += 2) {
    video_[offset] = ' ';
    video_[offset + 1] = attribute_;
  }
  cursor_column_ = 1;
  cursor_row_ = 1;
  Refresh();
}

void Console::GotoXY(int column, int row) {
  if (!on_screen(column, row)) return;
  cursor_column_ = column;
  cursor_row_ = row;
  Refresh();
}

void Console::TextColor(int foreground) {
  attribute_ = static_cast<uint8_t>((attribute_ & 0xF0) | (foreground & 0x0F));
}

void Console::TextBackground(int background) {
  // The mask 0x8F keeps the foreground and bit 7. A background of 9 is cut to 1.
  attribute_ = static_cast<uint8_t>((attribute_ & 0x8F) | ((background & 0x07) << 4));
}

void Console::Write(uint8_t ch) {
  CheckBreak();
  PutGlyph(ch);
  Refresh();
}

void Console::Write(std::string_view text) {
  CheckBreak();
  for (const char ch : text) PutGlyph(static_cast<uint8_t>(ch));
  Refresh();
}

void Console::WriteLn() {
  CheckBreak();
  cursor_column_ = 1;
  LineFeed();
  Refresh();
}

void Console::WriteLn(std::string_view text) {
  Write(text);
  WriteLn();
}

uint8_t Console::ReadKey() {
  CheckBreak();
  const uint8_t key = host_.WaitKey();
  // A Ctrl-Break during the wait ends the read it interrupted.
  CheckBreak();
  return key;
}

bool Console::KeyPressed() { return host_.PollKey().has_value(); }

void Console::Delay(int delay_ms) { host_.Sleep(delay_ms); }

void Console::SetCursorType(int start_line, int end_line) {
  cursor_shape_ = CursorShape{start_line, end_line};
  Refresh();
}

void Console::Refresh() { host_.Present(video_, cursor_column_, cursor_row_, cursor_shape_); }

uint8_t Console::CharAt(int column, int row) const {
  if (!on_screen(column, row)) throw std::out_of_range("cell outside the screen");
  return video_[cell_offset(column, row)];
}

uint8_t Console::AttrAt(int column, int row) const {
  if (!on_screen(column, row)) throw std::out_of_range("cell outside the screen");
  return video_[cell_offset(column, row) + 1];
}

void Console::CheckBreak() {
  // breaking_ is never cleared: the exit is thrown once, and later writes and reads work normally.
  if (breaking_ || !host_.BreakPressed()) return;
  breaking_ = true;
  host_.FlushKeys();
  PutGlyph('^');
  PutGlyph('C');
  cursor_column_ = 1;
  LineFeed();
  Refresh();
  throw ProgramExit{255};
}

void Console::PutGlyph(uint8_t ch) {
  switch (ch) {
    case kBell: host_.Bell(); return;
    case kBackspace:
      if (cursor_column_ > 1) --cursor_column_;
      return;
    case kLineFeed: LineFeed(); return;
    case kCarriageReturn: cursor_column_ = 1; return;
    default: break;
  }
  const int offset = cell_offset(cursor_column_, cursor_row_);
  video_[offset] = ch;
  video_[offset + 1] = attribute_;
  // The wrap happens at once, not at the next glyph, so a glyph in column 80 of row 25 already
  // scrolls the screen.
  if (++cursor_column_ > kScreenColumns) {
    cursor_column_ = 1;
    LineFeed();
  }
}

void Console::LineFeed() {
  if (cursor_row_ < kScreenRows) {
    ++cursor_row_;
    return;
  }
  // Scroll up one row; the new bottom row is blank in the current colours.
  std::copy(video_.begin() + kRowBytes, video_.end(), video_.begin());
  // The last row is bytes 3840 to 3999.
  for (int offset = kVideoPageBytes - kRowBytes; offset < kVideoPageBytes; offset += 2) {
    video_[offset] = ' ';
    video_[offset + 1] = attribute_;
  }
}

}  // namespace appgen
