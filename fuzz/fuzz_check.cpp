/*
 * Ends the run when a property fails, and recognises error messages that open with a source
 * position.
 */
#include "fuzz/fuzz_check.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

bool names_a_line(std::string_view message, std::string_view file) {
  if (!message.starts_with(file) || !message.substr(file.size()).starts_with(':')) return false;
  // For "score.txt:12: bad" the digits start at 10 and end at 12, where ": " must follow.
  const size_t first_digit = file.size() + 1;
  const size_t digits = message.find_first_not_of("0123456789", first_digit);
  return digits != first_digit && digits != std::string_view::npos &&
         message.substr(digits).starts_with(": ");
}

}  // namespace fuzz
