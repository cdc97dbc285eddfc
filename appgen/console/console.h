// The text console that appgen runs on: an 80 x 25 colour text screen held as
// cells (character, attribute) exactly as the colour text-mode video memory
// holds them, the console services the program uses (cursor, colours, writes,
// keys, pauses, cursor shape, Ctrl-Break) and nothing else.
//
// The console is a model. Where its cells are shown, where keys come from and
// how long a pause really lasts is the business of a ConsoleHost: the real
// terminal in the program, a scripted host on a virtual clock in the tests.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "appgen/console/files.h"

namespace appgen {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCells = kScreenColumns * kScreenRows;
// Bytes of one text page: character then attribute per cell.
inline constexpr int kVideoPageBytes = kScreenCells * 2;

// Key codes as the BIOS key read gives them. An extended key arrives as
// kKeyExtended followed by its scan code.
inline constexpr uint8_t kKeyExtended = 0;
inline constexpr uint8_t kKeyBackspace = 8;
inline constexpr uint8_t kKeyTab = 9;
inline constexpr uint8_t kKeyEnter = 13;
inline constexpr uint8_t kKeyEscape = 27;
inline constexpr uint8_t kScanUp = 72;
inline constexpr uint8_t kScanDown = 80;
inline constexpr uint8_t kScanLeft = 75;
inline constexpr uint8_t kScanRight = 77;
inline constexpr uint8_t kScanF1 = 59;  // F1 to F10 are 59 to 68

// One page of colour text-mode video memory. Cell (column, row), both counted
// from 1, lies at byte 160 * (row - 1) + 2 * (column - 1): the character code
// (code page 437) followed by the attribute (bits 0-3 foreground, 4-6
// background, 7 blink).
using VideoPage = std::array<uint8_t, kVideoPageBytes>;

// Cursor shape as the video BIOS takes it: start and end scan line. A start
// line below the end line shows the cursor; start above end hides it.
struct CursorShape {
  int start_line = 6;
  int end_line = 7;
  bool visible() const { return start_line <= end_line; }
};

// Everything the console needs from the world outside it.
class ConsoleHost {
 public:
  virtual ~ConsoleHost() = default;
  // Show the page and the cursor (column and row from 1).
  virtual void present(const VideoPage& page, int cursor_column, int cursor_row,
                       CursorShape shape) = 0;
  // The next key code if one is waiting (a BIOS-style code: 0 then the scan
  // code for an extended key, as two separate codes), without waiting and
  // without taking it: the key stays waiting, as with the BIOS key test.
  virtual std::optional<uint8_t> poll_key() = 0;
  // Wait until a key code is waiting and return it.
  virtual uint8_t wait_key() = 0;
  // Let the given number of milliseconds pass.
  virtual void sleep(int delay_ms) = 0;
  virtual void bell() = 0;
  // True once Ctrl-Break has been pressed (stays true).
  virtual bool break_pressed() = 0;
  // Drop every key that is waiting.
  virtual void flush_keys() = 0;
};

// Thrown to end the program with an exit code (Ctrl-Break, a runtime error,
// the normal end). The caller of the program's main flow catches it. A
// message (a runtime error's) is printed on standard output, followed by a
// line end, once the screen has been left.
struct ProgramExit {
  int code = 0;
  std::string message = {};
};

class Console {
 public:
  // Text files go to the host's own files, or to `files`.
  explicit Console(ConsoleHost& host);
  Console(ConsoleHost& host, FileSystem& files);

  // Every cell becomes a space in the current colours; cursor to (1, 1).
  void ClrScr();
  // Cursor to (column, row); a position outside the screen is ignored.
  void GotoXY(int column, int row);
  int WhereX() const { return cursor_column_; }
  int WhereY() const { return cursor_row_; }
  // Foreground 0 to 15 / background 0 to 7; the other half of the attribute
  // stays as it was.
  void TextColor(int foreground);
  void TextBackground(int background);
  uint8_t TextAttr() const { return attribute_; }

  // Writes at the cursor in the current colours: 7 bell, 8 one column left
  // (not past column 1) without erasing, 10 one row down, 13 to column 1,
  // every other byte drawn as its glyph; past column 80 the cursor goes to
  // column 1 of the next row, below row 25 the screen scrolls up one row.
  void Write(uint8_t ch);
  void Write(std::string_view text);
  // Line end: column 1 of the next row (scrolling on the last row).
  void WriteLn();
  void WriteLn(std::string_view text);

  // Key read: an extended key gives 0, then its scan code on the next read.
  uint8_t ReadKey();
  bool KeyPressed();
  void Delay(int delay_ms);

  // Cursor shape through the video BIOS (start and end scan line).
  void set_cursor_type(int start_line, int end_line);
  CursorShape cursor_shape() const { return cursor_shape_; }

  // The video page itself, for the screen-image decoder, which writes cells
  // straight into video memory. Call refresh() after writing it.
  VideoPage& video() { return video_; }
  const VideoPage& video() const { return video_; }
  void refresh();

  // Where the console's text files (text_file.h) are kept.
  FileSystem& files() { return files_; }

  // Cell helpers (column and row from 1); a cell outside the screen throws
  // std::out_of_range.
  uint8_t char_at(int column, int row) const;
  uint8_t attr_at(int column, int row) const;

 private:
  // Ctrl-Break: once pressed, the next screen write or key read prints the
  // break mark and a line end and ends the program with exit code 255.
  void check_break();
  void put_glyph(uint8_t ch);
  void line_feed();

  ConsoleHost& host_;
  FileSystem& files_;
  VideoPage video_{};
  int cursor_column_ = 1;
  int cursor_row_ = 1;
  uint8_t attribute_ = 0x07;
  CursorShape cursor_shape_{};
  bool breaking_ = false;
};

}  // namespace appgen
