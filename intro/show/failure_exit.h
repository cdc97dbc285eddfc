// The program's failure exit, taken by the driver, the players and the parts
// when something they need cannot be had. It undoes what the show has set up
// (the interrupt masks, a running player, the scratch file this run created)
// and ends the program with exit code 1. The caller prints its message, if
// any, first.
#pragma once

namespace intro {

class FailureExit {
 public:
  virtual ~FailureExit() = default;
  [[noreturn]] virtual void fail() = 0;
};

}  // namespace intro
