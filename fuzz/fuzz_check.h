// What every fuzz target shares: the libFuzzer entry point, and the check
// that ends the run when a target's property does not hold. A failed check
// aborts, so that libFuzzer keeps the input as a crash and the replay of a
// corpus fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

// Prints `what` and aborts when `holds` is false.
void check(bool holds, const char* what);

// Whether an error message names `file` and a line: "FILE:LINE: ...".
bool names_a_line(std::string_view message, std::string_view file);

}  // namespace fuzz
