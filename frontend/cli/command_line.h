// The intro's command line (`intro --help`): the options of the run, or the
// exit code to end with at once.
#pragma once

#include <iosfwd>
#include <optional>
#include <string_view>
#include <variant>

#include "frontend/session/options.h"
#include "machine/time.h"

namespace frontend {

inline constexpr int kUsageExitCode = 2;  // the command line is wrong

// Parses the command line. Gives the options, or the exit code to end with
// at once (after --help, or a usage error that has been reported on `err`).
std::variant<Options, int> parse_command_line(int argc, const char* const* argv, std::ostream& out,
                                              std::ostream& err);

// A time in seconds as a decimal number ("12", "0.5", "165.25"): whole
// picoseconds at most, from 0 to a million seconds. Nothing if it is not one.
std::optional<pc::Picos> parse_seconds(std::string_view text);

// Where --start-at starts: a part of the show by name, else a time in seconds
// as parse_seconds reads it. Nothing if it is neither.
std::optional<StartAt> parse_start_at(std::string_view text);

}  // namespace frontend
