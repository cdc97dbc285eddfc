// A console host for tests, on a virtual clock: keys (and Ctrl-Break) come
// from a script, each arriving at a virtual time; sleep only advances the
// clock; present calls and bells are recorded. Nothing waits on the wall
// clock, and a wait that the script can never satisfy throws instead of
// hanging.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "appgen/console/console.h"

namespace appgen::testing {

// Thrown when the program under test waits for more than the script holds.
struct ScriptExhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ScriptedHost : public ConsoleHost {
 public:
  // Keys that arrive at the current virtual time (after everything scripted
  // before them). Strings give one code per byte.
  void type(std::string_view bytes) { type_at(now_ms_, bytes); }
  void type(std::initializer_list<uint8_t> codes) { type_at(now_ms_, codes); }
  // An extended key: 0, then the scan code.
  void type_extended(uint8_t scan_code) { type({kKeyExtended, scan_code}); }
  // Keys that arrive once the virtual clock reaches `at_ms`.
  void type_at(int64_t at_ms, std::string_view bytes) {
    for (const char byte : bytes) schedule(Event{at_ms, static_cast<uint8_t>(byte), false});
  }
  void type_at(int64_t at_ms, std::initializer_list<uint8_t> codes) {
    for (const uint8_t code : codes) schedule(Event{at_ms, code, false});
  }
  void press_break() { press_break_at(now_ms_); }
  void press_break_at(int64_t at_ms) { schedule(Event{at_ms, 0, true}); }

  // Called at every wait_key before the key is taken (to look at the screen
  // the user sees when typing).
  std::function<void(const ScriptedHost&)> on_wait_key;
  // Called at every sleep before the clock moves (to look at the screen
  // during a pause).
  std::function<void(const ScriptedHost&, int delay_ms)> on_sleep;
  // Virtual time after which the program is taken to be stuck.
  int64_t time_limit_ms = 10 * 60 * 1000;

  // ConsoleHost
  void present(const VideoPage& page, int cursor_column, int cursor_row,
               CursorShape shape) override {
    ++present_count;
    presented = page;
    presented_column = cursor_column;
    presented_row = cursor_row;
    presented_shape = shape;
  }
  std::optional<uint8_t> poll_key() override {
    arrive();
    if (waiting_.empty()) return std::nullopt;
    return waiting_.front();
  }
  uint8_t wait_key() override {
    arrive();
    while (waiting_.empty() && !break_pressed_) {
      if (script_.empty())
        throw ScriptExhausted("the program waits for a key the script does not hold");
      now_ms_ = std::max(now_ms_, script_.front().at_ms);
      arrive();
    }
    if (on_wait_key) on_wait_key(*this);
    ++keys_read;
    // A Ctrl-Break puts the code 0 in the buffer.
    if (waiting_.empty()) return 0;
    const uint8_t key = waiting_.front();
    waiting_.pop_front();
    return key;
  }
  void sleep(int delay_ms) override {
    if (on_sleep) on_sleep(*this, delay_ms);
    sleeps_ms.push_back(delay_ms);
    now_ms_ += delay_ms;
    if (now_ms_ > time_limit_ms) throw ScriptExhausted("the virtual time limit has passed");
  }
  void bell() override { bells_at_ms.push_back(now_ms_); }
  bool break_pressed() override {
    arrive();
    return break_pressed_;
  }
  void flush_keys() override {
    arrive();
    waiting_.clear();
  }

  int64_t now_ms() const { return now_ms_; }
  // Keys scripted but not yet taken (waiting now or still to arrive).
  size_t keys_left() const {
    size_t count = waiting_.size();
    for (const Event& event : script_) count += event.is_break ? 0 : 1;
    return count;
  }

  // What the host was last shown.
  int present_count = 0;
  VideoPage presented{};
  int presented_column = 0;
  int presented_row = 0;
  CursorShape presented_shape{};
  std::vector<int> sleeps_ms;
  std::vector<int64_t> bells_at_ms;
  int keys_read = 0;

  uint8_t presented_char(int column, int row) const {
    return presented[160 * (row - 1) + 2 * (column - 1)];
  }
  uint8_t presented_attr(int column, int row) const {
    return presented[160 * (row - 1) + 2 * (column - 1) + 1];
  }
  // Characters of a presented row from `column`, `length` of them.
  std::string presented_text(int column, int row, int length) const {
    std::string text;
    for (int i = 0; i < length; ++i) text += static_cast<char>(presented_char(column + i, row));
    return text;
  }

 private:
  struct Event {
    int64_t at_ms = 0;
    uint8_t code = 0;
    bool is_break = false;
  };
  void schedule(const Event& event) {
    auto place = script_.end();
    while (place != script_.begin() && std::prev(place)->at_ms > event.at_ms) --place;
    script_.insert(place, event);
  }
  // Moves the events whose time has come into the key buffer.
  void arrive() {
    while (!script_.empty() && script_.front().at_ms <= now_ms_) {
      const Event event = script_.front();
      script_.pop_front();
      if (event.is_break) {
        break_pressed_ = true;
      } else {
        waiting_.push_back(event.code);
      }
    }
  }

  int64_t now_ms_ = 0;
  std::list<Event> script_;
  std::deque<uint8_t> waiting_;
  bool break_pressed_ = false;
};

}  // namespace appgen::testing
