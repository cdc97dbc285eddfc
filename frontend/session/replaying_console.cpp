#include "frontend/session/replaying_console.h"

namespace frontend {

void ReplayingConsole::write(std::string_view bytes) {
  if (repeating_) {
    // What repeats the first run's text at this point is held back; once a
    // write differs, the run's text is its own.
    if (std::string_view(written_).substr(written_again_).starts_with(bytes)) {
      written_again_ += bytes.size();
      return;
    }
    repeating_ = false;
  }
  if (!replaying_) written_ += bytes;
  console_.write(bytes);
}

std::optional<uint8_t> ReplayingConsole::read() {
  if (replaying_ && answers_given_ < answers_.size()) {
    return static_cast<uint8_t>(answers_[answers_given_++]);
  }
  const std::optional<uint8_t> typed = console_.read();
  if (typed && !replaying_) answers_ += static_cast<char>(*typed);
  return typed;
}

void ReplayingConsole::rewind() {
  replaying_ = true;
  repeating_ = true;
  answers_given_ = 0;
  written_again_ = 0;
}

}  // namespace frontend
