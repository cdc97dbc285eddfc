// The intro's command line: the input is the arguments after the program
// name, separated by 0 bytes. Whatever they are, the parser gives options
// within their ranges, or the exit code of --help (0) or of a usage error.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "frontend/cli/command_line.h"
#include "fuzz/fuzz_check.h"
#include "intro/driver/show_order.h"

namespace {

// The inclusive upper bound, a million seconds of virtual time, for shots, the time limit, key
// presses and the start moment alike.
constexpr pc::Picos kLongestTime = 1'000'000 * pc::kPicosPerSecond;

}  // namespace

// Builds an argv from the input and parses it once; the result is either an exit code, checked on
// its own, or options whose fields are then checked one by one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> arguments{"intro"};
  std::string current;
  // Each 0 byte closes an argument, even an empty one: the bytes "a", 0, 0, "b" give "a", "" and
  // "b".
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.push_back(current);
      current.clear();
    } else {
      current.push_back(static_cast<char>(data[i]));
    }
  }
  // The last argument needs no closing 0, so "a" with or without one gives the same list.
  if (!current.empty()) arguments.push_back(current);
  std::vector<const char*> argv;
  // The pointers borrow the strings' own storage, so `arguments` must not change from here until
  // the parser has returned.
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  std::ostringstream out;
  std::ostringstream err;
  const std::variant<frontend::Options, int> parsed =
      frontend::parse_command_line(static_cast<int>(argv.size()), argv.data(), out, err);
  if (const int* exit_code = std::get_if<int>(&parsed)) {
    fuzz::check(*exit_code == 0 || *exit_code == frontend::kUsageExitCode,
                "the command line ended with an exit code of neither help nor usage");
    // Past the check above, a code other than 0 can only be the usage error, which has to leave
    // some text in `err`.
    fuzz::check(*exit_code == 0 || !err.str().empty(), "a usage error was not reported");
    return 0;
  }
  const frontend::Options& options = std::get<frontend::Options>(parsed);
  fuzz::check(options.window_scale >= 1 && options.window_scale <= 8,
              "a window scale outside 1 to 8");
  for (const frontend::Shot& shot : options.shots) {
    fuzz::check(shot.time >= 0 && shot.time <= kLongestTime, "a shot's time out of range");
    fuzz::check(!shot.file.empty(), "a shot without a file");
  }
  if (options.time_limit) {
    fuzz::check(*options.time_limit >= 0 && *options.time_limit <= kLongestTime,
                "a time limit out of range");
  }
  for (const frontend::KeyPress& press : options.presses) {
    fuzz::check(press.time >= 0 && press.time <= kLongestTime, "a key's time out of range");
    fuzz::check(press.key.make != 0, "a key the keyboard does not have");
  }
  fuzz::check(options.volume_percent >= 0 && options.volume_percent <= 100,
              "a volume outside 0 to 100");
  if (options.audio_buffer_frames) {
    fuzz::check(*options.audio_buffer_frames >= 16 && *options.audio_buffer_frames <= 32768,
                "a sound buffer outside 16 to 32768 frames");
  }
  fuzz::check(options.video_width >= 320 && options.video_width <= 7680 &&
                  options.video_height >= 200 && options.video_height <= 4320 &&
                  options.video_width % 2 == 0 && options.video_height % 2 == 0,
              "a video size that is not even or outside 320x200 to 7680x4320");
  for (const frontend::Shot& shot : options.shots) {
    // Only the last suffix counts, in either case: "a.b.PNG" passes, while a file named just
    // ".png" has no extension to std::filesystem and fails.
    std::string extension = shot.file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    fuzz::check(extension == ".png", "a shot whose name does not end in .png");
  }
  if (options.headless) {
    // Values are compared, not the arguments given, so a scale of 3 or a volume of 100 passes
    // however it came about.
    fuzz::check(!options.fullscreen && options.window_scale == 3 && options.volume_percent == 100 &&
                    !options.audio_buffer_frames,
                "a window option taken with --headless");
  }
  if (options.start_at) {
    // The start is either a part's name, which must equal an entry of the show order exactly, case
    // included, or a moment in virtual time.
    if (const std::string* part = std::get_if<std::string>(&*options.start_at)) {
      const std::span<const intro::ShowEntry> parts = intro::show_order();
      fuzz::check(std::any_of(parts.begin(), parts.end(),
                              [&](const intro::ShowEntry& entry) { return entry.name == *part; }),
                  "a part to start at that the show does not have");
    } else {
      const pc::Picos moment = std::get<pc::Picos>(*options.start_at);
      fuzz::check(moment >= 0 && moment <= kLongestTime, "a moment to start at out of range");
    }
  }
  return 0;
}
