// The console host on a real terminal. Everything that touches curses, the
// tty and signals is in this file.
#include "appgen/terminal/terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <stdexcept>
#include <string>

#include "appgen/console/cp437.h"
#include "appgen/terminal/keys.h"
#include "appgen/terminal/screen_text.h"

namespace appgen {
namespace {

volatile sig_atomic_t g_end_signal = 0;
volatile sig_atomic_t g_interrupted = 0;

extern "C" void on_end_signal(int number) { g_end_signal = number; }
extern "C" void on_interrupt(int) { g_interrupted = 1; }

// SIGTERM or SIGHUP arrived: unwinds the program so that the terminal is
// restored before the process ends by that signal.
struct EndSignal {
  int number = 0;
};

// How long a key wait blocks before it looks at the signal flags again.
constexpr int kSignalCheckMs = 100;

// Text-mode colour numbers (1 blue, 4 red, 6 brown, ...) in the terminal's
// order (1 red, 4 blue, 3 yellow, ...).
constexpr std::array<short, 8> kCursesColour = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                                COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                                COLOR_YELLOW, COLOR_WHITE};

// Installs the signal handlers for the run and puts the old ones back.
class SignalHandlers {
 public:
  SignalHandlers() {
    g_end_signal = 0;
    g_interrupted = 0;
    install(SIGTERM, on_end_signal, saved_term_);
    install(SIGHUP, on_end_signal, saved_hup_);
    install(SIGINT, on_interrupt, saved_int_);
  }
  ~SignalHandlers() {
    sigaction(SIGTERM, &saved_term_, nullptr);
    sigaction(SIGHUP, &saved_hup_, nullptr);
    sigaction(SIGINT, &saved_int_, nullptr);
  }
  SignalHandlers(const SignalHandlers&) = delete;
  SignalHandlers& operator=(const SignalHandlers&) = delete;

 private:
  static void install(int number, void (*handler)(int), struct sigaction& saved) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked read returns at once
    sigaction(number, &action, &saved);
  }
  struct sigaction saved_term_ {};
  struct sigaction saved_hup_ {};
  struct sigaction saved_int_ {};
};

class TerminalHost : public ConsoleHost {
 public:
  explicit TerminalHost(const TerminalOptions& options) {
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) throw std::runtime_error("cannot drive this terminal (check TERM)");
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    // Keys typed ahead must not cut a screen update short: the program
    // draws only when it changed something, so a postponed update would
    // leave the terminal a step behind.
    typeahead(-1);
    if (std::getenv("ESCDELAY") == nullptr) set_escdelay(options.escape_delay_ms);
    if (has_colors()) {
      start_color();
      colours_ = COLORS >= 16 ? 16 : 8;
    }
    erase();
    refresh();
    drawn_valid_ = false;
  }
  ~TerminalHost() override { close(); }
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  // Leaves curses: the tty's modes, the cursor and the screen the shell had
  // come back.
  void close() {
    if (screen_ == nullptr) return;
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
  }

  const VideoPage& page() const { return page_; }

  void present(const VideoPage& page, int cursor_column, int cursor_row,
               CursorShape shape) override {
    page_ = page;
    cursor_column_ = cursor_column;
    cursor_row_ = cursor_row;
    shape_ = shape;
    dirty_ = true;
  }
  std::optional<uint8_t> poll_key() override {
    draw();
    read_input(0);
    if (keys_.empty()) return std::nullopt;
    return keys_.front();
  }
  uint8_t wait_key() override {
    draw();
    read_input(0);
    while (keys_.empty() && !break_seen()) {
      read_input(kSignalCheckMs);
      draw();  // after a resize
    }
    // Ctrl-Break leaves the code 0 in the buffer.
    if (keys_.empty()) return 0;
    const uint8_t key = keys_.front();
    keys_.pop_front();
    return key;
  }
  void sleep(int delay_ms) override {
    draw();
    // nanosleep returns early when a signal arrives, so SIGTERM ends a pause
    // at once.
    timespec left{delay_ms / 1000, static_cast<long>(delay_ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) check_end_signal();
    check_end_signal();
  }
  void bell() override { beep(); }
  bool break_pressed() override {
    read_input(0);
    return break_seen();
  }
  void flush_keys() override {
    read_input(0);
    keys_.clear();
  }

 private:
  bool break_seen() const { return break_pressed_ || g_interrupted != 0; }

  static void check_end_signal() {
    if (g_end_signal != 0) throw EndSignal{g_end_signal};
  }

  // Takes what the terminal has sent, waiting up to `timeout_ms` for the
  // first of it.
  void read_input(int timeout_ms) {
    check_end_signal();
    wtimeout(stdscr, timeout_ms);
    wint_t value = 0;
    int kind = 0;
    while ((kind = wget_wch(stdscr, &value)) != ERR) {
      wtimeout(stdscr, 0);
      const bool function_key = kind == KEY_CODE_YES;
      if (function_key && value == KEY_RESIZE) {
        drawn_valid_ = false;
        dirty_ = true;
        continue;
      }
      const BiosKey key = translate_key(function_key, static_cast<uint32_t>(value));
      if (key.is_break) break_pressed_ = true;
      keys_.insert(keys_.end(), key.codes.begin(), key.codes.end());
    }
    check_end_signal();
  }

  short colour_pair(int foreground, int background) {
    const int index = foreground * 8 + background;
    if (pairs_[index] == 0 && next_pair_ < COLOR_PAIRS) {
      const auto colour = static_cast<short>(kCursesColour[foreground & 7] + (foreground & 8));
      if (init_pair(static_cast<short>(next_pair_), colour, kCursesColour[background]) == OK) {
        pairs_[index] = static_cast<short>(next_pair_++);
      }
    }
    return pairs_[index];
  }

  // Curses attributes and colour pair for a cell attribute: 16 foreground
  // colours where the terminal has them, else the 8 dark ones with bold for
  // the bright half; without colours, bold and reverse.
  void cell_look(uint8_t attribute, attr_t& attrs, short& pair) {
    const int foreground = attribute & 0x0F;
    const int background = (attribute >> 4) & 0x07;
    attrs = (attribute & 0x80) != 0 ? A_BLINK : A_NORMAL;
    pair = 0;
    if (colours_ == 16) {
      pair = colour_pair(foreground, background);
    } else if (colours_ == 8) {
      pair = colour_pair(foreground & 7, background);
      if (foreground >= 8) attrs |= A_BOLD;
    } else {
      if (foreground >= 8) attrs |= A_BOLD;
      if (background != 0) attrs |= A_REVERSE;
    }
  }

  void draw() {
    if (!dirty_ || screen_ == nullptr) return;
    if (!drawn_valid_) clearok(stdscr, TRUE);
    for (int row = 0; row < kScreenRows; ++row) {
      for (int column = 0; column < kScreenColumns; ++column) {
        const size_t offset = static_cast<size_t>(row * kScreenColumns + column) * 2;
        if (drawn_valid_ && drawn_[offset] == page_[offset] &&
            drawn_[offset + 1] == page_[offset + 1]) {
          continue;
        }
        attr_t attrs = A_NORMAL;
        short pair = 0;
        cell_look(page_[offset + 1], attrs, pair);
        const wchar_t glyph[2] = {static_cast<wchar_t>(cp437_to_unicode(page_[offset])), 0};
        cchar_t cell{};
        setcchar(&cell, glyph, attrs, pair, nullptr);
        mvwadd_wch(stdscr, row, column, &cell);
      }
    }
    drawn_ = page_;
    drawn_valid_ = true;
    curs_set(shape_.visible() ? 1 : 0);
    wmove(stdscr, cursor_row_ - 1, cursor_column_ - 1);
    wrefresh(stdscr);
    dirty_ = false;
  }

  SCREEN* screen_ = nullptr;
  int colours_ = 0;
  std::array<short, 128> pairs_{};
  int next_pair_ = 1;
  VideoPage page_{};
  VideoPage drawn_{};
  bool drawn_valid_ = false;
  bool dirty_ = true;
  int cursor_column_ = 1;
  int cursor_row_ = 1;
  CursorShape shape_{};
  std::deque<uint8_t> keys_;
  bool break_pressed_ = false;
};

// ncursesw draws code page 437's glyphs only under a UTF-8 locale.
void use_utf8_locale() {
  std::setlocale(LC_ALL, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0) return;
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "en_US.UTF-8");
}

void print_lines(const VideoPage& page) {
  for (const std::string& line : screen_lines(page)) std::printf("%s\n", line.c_str());
}

}  // namespace

int run_on_terminal(const std::function<void(Console&)>& program, const TerminalOptions& options) {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    std::fprintf(stderr, "appgen: needs a terminal: standard input and output must be one\n");
    return 1;
  }
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) {
    std::fprintf(stderr, "appgen: cannot tell the terminal's size: %s\n", std::strerror(errno));
    return 1;
  }
  if (size.ws_col < kScreenColumns || size.ws_row < kScreenRows) {
    std::fprintf(stderr, "appgen: the terminal has %d x %d cells; it needs at least %d x %d\n",
                 size.ws_col, size.ws_row, kScreenColumns, kScreenRows);
    return 1;
  }
  use_utf8_locale();
  std::fflush(stdout);

  int exit_code = 0;
  int end_signal = 0;
  std::string message;
  std::string failure;
  VideoPage last_page{};
  {
    SignalHandlers handlers;
    std::optional<TerminalHost> host;
    try {
      host.emplace(options);
      Console console(*host);
      program(console);
    } catch (const ProgramExit& exit) {
      exit_code = exit.code;
      message = exit.message;
    } catch (const EndSignal& signal) {
      end_signal = signal.number;
    } catch (const std::exception& error) {
      exit_code = 1;
      failure = error.what();
    }
    if (host) {
      last_page = host->page();
      host->close();
    }
  }
  if (end_signal != 0) {
    std::fflush(stdout);
    signal(end_signal, SIG_DFL);
    raise(end_signal);
    return 128 + end_signal;
  }
  print_lines(last_page);
  if (!message.empty()) std::printf("%s\n", message.c_str());
  std::fflush(stdout);
  if (!failure.empty()) std::fprintf(stderr, "appgen: %s\n", failure.c_str());
  return exit_code;
}

}  // namespace appgen
