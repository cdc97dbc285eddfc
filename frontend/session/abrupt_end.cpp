/*
 * Keeps a list of the living cleanup objects, which register and unregister themselves, and drains
 * it from the back when the process must end.
 */
#include "frontend/session/abrupt_end.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

namespace frontend {

namespace {

std::vector<AbruptEndCleanup*>& cleanups() {
  static std::vector<AbruptEndCleanup*> registered;
  return registered;
}

}  // namespace

AbruptEndCleanup::AbruptEndCleanup(std::function<void()> action) : action_(std::move(action)) {
  cleanups().push_back(this);
}

AbruptEndCleanup::~AbruptEndCleanup() { std::erase(cleanups(), this); }

void end_abruptly(int exit_code, std::string_view message) {
  std::fflush(stdout);
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  // A cleanup may unregister others as it goes; each runs once.
  while (!cleanups().empty()) {
    // Taken off the list before its action runs, so a nested end_abruptly cannot start it again.
    AbruptEndCleanup* newest = cleanups().back();
    cleanups().pop_back();
    newest->action_();
  }
  // _exit does not flush stdio.
  std::fflush(nullptr);
  ::_exit(exit_code);
}

}  // namespace frontend
