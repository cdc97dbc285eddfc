/*
 * Turns the command line into an Options value, or into the exit code to end with. CLI11 first
 * stores the arguments that need converting as plain strings, while validators run the same parse
 * functions that convert them afterwards, so a malformed time or key is reported as a usage error
 * and the later conversion cannot fail. Every time passes through parse_seconds, which works in
 * whole picoseconds without floating point, so a decimal such as 0.1 is exact.
 */
#include "frontend/options.h"

#include <CLI/CLI.hpp>
#include <ostream>
#include <string>

namespace frontend {

namespace {

// A million seconds is 10^18 picoseconds, which fits a signed 64-bit integer (about 9.2 * 10^18).
// Raising this limit tenfold would overflow the products in parse_seconds.
constexpr pc::Picos kMaxSeconds = 1'000'000;
// The twelfth decimal is one picosecond; a thirteenth digit would have no unit left to count in.
constexpr int kPicosDigits = 12;

constexpr char kDescription[] =
    "Quorvane intro: asks on the terminal which sound card you have, then plays its song and "
    "five full-screen effects in a window. Without options it behaves as the original.";

constexpr char kFooter[] =
    "Answer the dialog with single keys, no Enter (from a pipe: the bytes of stdin).\n"
    "Times are virtual seconds since start, as the emulated machine counts them.\n"
    "\n"
    "Exit codes:\n"
    "  0    the show ran to its end, or the window was closed\n"
    "  1    a failure exit of the program (\"File Error!\", no memory, no card\n"
    "       answering), the input ended during the dialog, no display, or a\n"
    "       capture file could not be written\n"
    "  2    the command line is wrong\n"
    "  124  --time-limit was reached\n"
    "  130  interrupted by SIGINT (Ctrl-C) or SIGTERM\n"
    "Every end removes the scratch file distort.tbm that the program writes.\n";

// "SECONDS:FILE"; the file name may hold colons of its own.
std::optional<Shot> parse_shot(std::string_view text) {
  // The split is at the first colon, since a time never holds one: "12.5:a:b.png" gives 12.5
  // seconds and the file "a:b.png". A text ending at that colon names no file and is refused.
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon + 1 == text.size()) return std::nullopt;
  const std::optional<pc::Picos> time = parse_seconds(text.substr(0, colon));
  if (!time) return std::nullopt;
  return Shot{*time, std::filesystem::path(std::string(text.substr(colon + 1)))};
}

// "SECONDS:KEY".
std::optional<KeyPress> parse_press(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::optional<pc::Picos> time = parse_seconds(text.substr(0, colon));
  const std::optional<Set1Key> key = named_key(text.substr(colon + 1));
  // Both halves must parse; a good time with an unknown key rejects the whole argument.
  if (!time || !key) return std::nullopt;
  return KeyPress{*time, *key};
}

}  // namespace

// Reads digits with an optional point, and nothing else: a sign, a space or an exponent is
// refused. "12.5" gives 12 whole seconds and a 5 worth 10^11 * 5 picoseconds, together 12.5 *
// 10^12.
std::optional<pc::Picos> parse_seconds(std::string_view text) {
  const size_t point = text.find('.');
  // Without a point the count is npos, and substr then takes the whole text.
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  // "5." and ".5" are both numbers; "." and the empty text are not.
  if (whole.empty() && fraction.empty()) return std::nullopt;
  if (fraction.size() > kPicosDigits) return std::nullopt;
  pc::Picos seconds = 0;
  for (const char digit : whole) {
    if (digit < '0' || digit > '9') return std::nullopt;
    seconds = seconds * 10 + (digit - '0');
    // Checked at each digit rather than after the loop, so that a very long number is refused
    // before the multiplication can overflow.
    if (seconds > kMaxSeconds) return std::nullopt;
  }
  pc::Picos picos = 0;
  pc::Picos unit = pc::kPicosPerSecond;
  for (const char digit : fraction) {
    if (digit < '0' || digit > '9') return std::nullopt;
    // Divided before use, so the first decimal counts tenths of a second.
    unit /= 10;
    picos += (digit - '0') * unit;
  }
  const pc::Picos total = seconds * pc::kPicosPerSecond + picos;
  // The loop lets a whole part of exactly 1000000 through; this refuses "1000000.5" while still
  // accepting "1000000".
  if (total > kMaxSeconds * pc::kPicosPerSecond) return std::nullopt;
  return total;
}

std::variant<Options, int> parse_command_line(int argc, const char* const* argv, std::ostream& out,
                                              std::ostream& err) {
  Options options;
  std::string wav_file;
  std::string log_file;
  std::vector<std::string> shot_args;
  std::vector<std::string> press_args;
  std::string time_limit;

  CLI::App app{kDescription, "intro"};
  app.footer(kFooter);
  app.add_flag("--headless", options.headless,
               "No window and no sound device: virtual time runs as fast as the CPU allows; the "
               "dialog's keys come from stdin, the program's text goes to stdout");
  app.add_option("--wav", wav_file,
                 "Record the emulated card's output as WAV, at the card's own rate and format "
                 "(8-bit unsigned mono for the Sound Blaster, 16-bit stereo for the GUS)")
      ->type_name("FILE");
  app.add_option("--shot", shot_args,
                 "Save the picture shown at that virtual time (the last retrace at or before it) "
                 "as a 320 x 200 paletted PNG; repeatable")
      ->type_name("SECONDS:FILE.png")
      ->check(CLI::Validator(
          [](std::string& text) {
            // For a CLI11 validator an empty string means the text is accepted; anything else is
            // the error message.
            return parse_shot(text) ? std::string{} : "expected SECONDS:FILE, e.g. 12.5:city.png";
          },
          ""));
  app.add_option("--press", press_args,
                 "Press a key of the emulated keyboard at that virtual time and release it a "
                 "tenth of a second later (Esc ends the credits); KEY is esc, enter, space, a-z, "
                 "0-9, f1-f12, up, down, left or right; repeatable")
      ->type_name("SECONDS:KEY")
      ->check(CLI::Validator(
          [](std::string& text) {
            return parse_press(text) ? std::string{}
                                     : "expected SECONDS:KEY with a key name, e.g. 150:esc";
          },
          ""));
  app.add_option("--log", log_file,
                 "Write the run's events as JSON lines, each with the virtual time \"t\" in "
                 "seconds and \"event\" (dialog_done, staged, player_start, part_start, part_end, "
                 "pause_done, player_stop, scratch_deleted, exit)")
      ->type_name("FILE");
  app.add_flag("--no-sound", options.no_sound,
               "The machine has no sound card at all; the show runs silently");
  app.add_option("--time-limit", time_limit,
                 "Stop the run once this much virtual time has passed, as a signal would "
                 "(exit code 124); meant for unattended headless runs")
      ->type_name("SECONDS")
      ->check(CLI::Validator(
          [](std::string& text) {
            return parse_seconds(text) ? std::string{} : "expected a number of seconds";
          },
          ""));
  app.add_option("--scale", options.window_scale,
                 "Window size: 320 x 240 times N (1 to 8), the 4:3 picture of a VGA monitor")
      ->type_name("N")
      ->default_val(options.window_scale)
      ->check(CLI::Range(1, 8).description(""));
  app.add_flag("--fullscreen", options.fullscreen,
               "Start in fullscreen (F11 or Alt+Enter toggles it in the window)");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // CLI11 reports a request for help through the same exception, with exit code 0. Its other
    // codes are all folded into kUsageExitCode, so callers see one code for a wrong command line.
    const int exit_code = app.exit(error, out, err);
    return exit_code == 0 ? 0 : kUsageExitCode;
  }

  options.wav_file = wav_file;
  options.log_file = log_file;
  // The validators have already accepted each argument with these same functions, so the optionals
  // hold values. An option added here without its validator would break that.
  for (const std::string& arg : shot_args) options.shots.push_back(*parse_shot(arg));
  for (const std::string& arg : press_args) options.presses.push_back(*parse_press(arg));
  // An empty string means the option was not given, and the limit keeps its default.
  if (!time_limit.empty()) options.time_limit = parse_seconds(time_limit);
  return options;
}

}  // namespace frontend
