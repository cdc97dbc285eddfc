// The dialog once, for runs started again (a seek): the first run's console
// as it is, its answers kept; after rewind() a run is given those answers
// again, and the text it writes that repeats the first run's (the dialog's
// questions) is not written a second time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "frontend/session/console.h"

namespace frontend {

class ReplayingConsole final : public Console {
 public:
  explicit ReplayingConsole(Console& console) : console_(console) {}

  void write(std::string_view bytes) override;
  std::optional<uint8_t> read() override;
  bool interrupted() const override { return console_.interrupted(); }
  int interrupt_exit_code() const override { return console_.interrupt_exit_code(); }

  // The next run reads the answers from the start and repeats the text.
  void rewind();

 private:
  Console& console_;
  std::string answers_;
  std::string written_;
  size_t answers_given_ = 0;
  size_t written_again_ = 0;
  bool replaying_ = false;  // after the first run
  bool repeating_ = false;  // the run's text so far repeats the first run's
};

}  // namespace frontend
