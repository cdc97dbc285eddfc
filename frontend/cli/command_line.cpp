/*
 * Turns the command line into an Options value, or into an exit code when the run should end at
 * once. Small parsers turn an option's text into a value or an error message, and add_parsed()
 * connects each of them to CLI11 as both check and callback. The add_..._options() functions
 * register groups of options whose callbacks write into the one Options object of
 * parse_command_line(). That function then refuses window options beside --headless and sends each
 * parse error through report().
 */
#include "frontend/cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "frontend/session/frame.h"
#include "intro/driver/show_order.h"

namespace frontend {

namespace {

// In picoseconds this limit is 10^18, which still fits a signed 64-bit integer (about 9.2 x
// 10^18).
constexpr pc::Picos kMaxSeconds = 1'000'000;
// One digit for each decimal place down to a picosecond; parse_seconds() refuses longer fractions
// instead of rounding them.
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
    "       answering), the input ended during the dialog, no display, the\n"
    "       connection to the display broke, or a capture could not be written\n"
    "       (whatever else ended the run, short of a signal)\n"
    "  2    the command line is wrong\n"
    "  124  --time-limit was reached, every capture written\n"
    "  128+N  ended by signal N (HUP, INT, QUIT, TERM, USR1, USR2, ALRM or PIPE),\n"
    "       after cleaning up: 130 for Ctrl-C, 143 for SIGTERM\n"
    "The program's scratch file distort.tbm goes into a private directory under\n"
    "$TMPDIR (or /tmp), removed at every end; --dos-dir names another.\n"
    "\n"
    "Keys in the window:\n"
    "  F11, Alt+Enter  fullscreen on or off\n"
    "  F12             save the picture shown as the next free intro-NNNN.png in the\n"
    "                  current directory (its name shows in the title and on stderr)\n"
    "  Pause           hold the show, its sound and its clock until Pause comes again\n"
    "                  (the title says \"paused\")\n"
    "  Left, Right     seek 5 s back or on: the show runs again from its start,\n"
    "                  unseen, to there (not while a capture records)\n"
    "  PageUp          seek to this part's start, or the part before near its start\n"
    "  PageDown        seek to the next part\n"
    "  Home            seek to the start\n"
    "  Esc             ends the credits; every key but those above reaches the\n"
    "                  emulated keyboard; the title shows the part and the moment\n";

// What a parser of an option's text gives: the value, or why the text is
// not one (the usage error's words).
template <typename T>
struct Parsed {
  std::optional<T> value;
  // Empty exactly when `value` is set. add_parsed() depends on this: an empty problem lets the
  // text pass, and the value is then read without another test.
  std::string problem;
};

// T cannot be deduced from the message, so callers name it, as in wrong<Shot>("...").
template <typename T>
Parsed<T> wrong(std::string problem) {
  return {std::nullopt, std::move(problem)};
}

// Whether `file`'s name ends in `extension` ("png"), in any case.
bool has_extension(const std::filesystem::path& file, std::string_view extension) {
  const std::string name = file.extension().string();
  // The extension of "city.PNG" is ".PNG" with its dot, hence the one extra character and the
  // start at the second. Only the file's letters are lowered, so `extension` must be given in
  // lower case.
  return name.size() == extension.size() + 1 &&
         std::equal(extension.begin(), extension.end(), name.begin() + 1, [](char want, char got) {
           // std::tolower is undefined for negative values, which a plain char can have for bytes
           // above 127.
           return want == std::tolower(static_cast<unsigned char>(got));
         });
}

// Refuses nothing; it gives plain file options the form that add_parsed() expects. Whether the
// file can be written shows only when it is opened.
Parsed<std::filesystem::path> any_file(std::string_view text) {
  return {std::filesystem::path(std::string(text)), {}};
}

Parsed<pc::Picos> seconds(std::string_view text) {
  if (const std::optional<pc::Picos> picos = parse_seconds(text)) return {*picos, {}};
  return wrong<pc::Picos>("expected a number of seconds");
}

// "SECONDS:FILE.png"; the file name may hold colons of its own.
Parsed<Shot> shot(std::string_view text) {
  // The first colon ends the time, so "12.5:a:b.png" means 12.5 seconds and the file "a:b.png".
  const size_t colon = text.find(':');
  const std::optional<pc::Picos> time =
      colon == std::string_view::npos ? std::nullopt : parse_seconds(text.substr(0, colon));
  // Without a colon `time` is empty and the test stops there, so `colon + 1` is only compared for
  // a colon that was found. The comparison catches an empty file name.
  if (!time || colon + 1 == text.size()) {
    return wrong<Shot>("expected SECONDS:FILE.png, e.g. 12.5:city.png");
  }
  const std::filesystem::path file{std::string(text.substr(colon + 1))};
  if (!has_extension(file, "png")) return wrong<Shot>("a shot is a PNG: its name ends in .png");
  return {Shot{*time, file}, {}};
}

// "SECONDS:KEY".
Parsed<KeyPress> press(std::string_view text) {
  // A missing colon, a bad time and an unknown key all lead to the same message, which shows the
  // whole form.
  const size_t colon = text.find(':');
  if (colon != std::string_view::npos) {
    const std::optional<pc::Picos> time = parse_seconds(text.substr(0, colon));
    const std::optional<Set1Key> key = named_key(text.substr(colon + 1));
    if (time && key) return {KeyPress{*time, *key}, {}};
  }
  return wrong<KeyPress>("expected SECONDS:KEY with a key name, e.g. 150:esc");
}

// "WxH", both even, from 320x200 (a pixel for each VGA pixel) to 7680x4320.
Parsed<std::pair<int, int>> video_size(std::string_view text) {
  using Size = std::pair<int, int>;
  const auto number = [](std::string_view digits) -> std::optional<int> {
    // Four digits are enough for the largest size and keep `value` far from overflowing. Signs and
    // spaces fail the digit test below.
    if (digits.empty() || digits.size() > 4) return std::nullopt;
    int value = 0;
    for (const char digit : digits) {
      if (digit < '0' || digit > '9') return std::nullopt;
      value = value * 10 + (digit - '0');
    }
    return value;
  };
  // Splits at the first lower-case x. In "1280x960x2" the height would be "960x2", which number()
  // refuses because of its x.
  const size_t x = text.find('x');
  const std::optional<int> width =
      x == std::string_view::npos ? std::nullopt : number(text.substr(0, x));
  const std::optional<int> height =
      x == std::string_view::npos ? std::nullopt : number(text.substr(x + 1));
  if (!width || !height) return wrong<Size>("expected WxH, e.g. 1280x960");
  // The video stores its colour at half the width and height, which comes out whole only for even
  // sizes.
  if (*width % 2 != 0 || *height % 2 != 0) {
    return wrong<Size>("the width and the height must be even numbers");
  }
  // The smallest size is the VGA picture itself, one pixel for each of its own. A size of 0x0
  // passes the test for even numbers and is refused here.
  if (*width < Frame::kWidth || *width > 7680 || *height < Frame::kHeight || *height > 4320) {
    return wrong<Size>("the size must be from 320x200 to 7680x4320");
  }
  return {Size{*width, *height}, {}};
}

// The containers the video writer makes; others are refused here, before
// the dialog, rather than in a form that may not hold the codecs.
Parsed<std::filesystem::path> video_file(std::string_view text) {
  // VideoWriter::open() picks its codecs by the container that follows from this name, so a new
  // extension here needs codecs there that the container can hold.
  const std::filesystem::path file{std::string(text)};
  for (const std::string_view container : {"mp4", "mkv", "webm"}) {
    if (has_extension(file, container)) return {file, {}};
  }
  return wrong<std::filesystem::path>("a video's name ends in .mp4, .mkv or .webm");
}

// Joins the names in show order with ", " between them. Both the help of --start-at and its error
// message use this, so they follow the show's table by themselves.
std::string part_names() {
  std::string names;
  for (const intro::ShowEntry& entry : intro::show_order()) {
    names += (names.empty() ? "" : ", ") + std::string(entry.name);
  }
  return names;
}

// The message is built from the same table that parse_start_at() searches, so the names it offers
// are the ones accepted.
Parsed<StartAt> start_point(std::string_view text) {
  if (std::optional<StartAt> start = parse_start_at(text)) return {std::move(*start), {}};
  return wrong<StartAt>("expected one of " + part_names() + ", or a number of seconds");
}

Parsed<Scaling> scaling(std::string_view text) {
  if (const std::optional<Scaling> mode = parse_scaling(text)) return {*mode, {}};
  return wrong<Scaling>("expected aspect, integer or stretch");
}

// The value is true for "linear" and false for "nearest"; the comparison is exact, so "Linear" is
// refused.
Parsed<bool> linear_filter(std::string_view text) {
  if (text == "nearest" || text == "linear") return {text == "linear", {}};
  return wrong<bool>("expected nearest or linear");
}

// An option whose every value goes through `parse`: a wrong one is a usage
// error that says what is wrong, a right one goes to `store`. A repeatable
// option takes each of its values in turn.
template <typename T, typename Store>
CLI::Option* add_parsed(CLI::App& app, const std::string& name, const std::string& type,
                        const std::string& description, Parsed<T> (*parse)(std::string_view),
                        Store store, bool repeatable = false) {
  // Dereferences the value without a test, because CLI11 runs the check below before this
  // callback. Each text is thus parsed twice, so `parse` must give the same result both times.
  // `parse` and `store` are captured by copy, since the callback runs long after this function has
  // returned.
  const auto take = [parse, store](const std::string& text) { store(*parse(text).value); };
  // A repeatable option collects its texts in a vector, so --shot can be given several times. The
  // plain form takes one text, and CLI11 refuses a second.
  CLI::Option* option = repeatable ? app.add_option_function<std::vector<std::string>>(
                                         name,
                                         [take](const std::vector<std::string>& texts) {
                                           for (const std::string& text : texts) take(text);
                                         },
                                         description)
                                   : app.add_option_function<std::string>(name, take, description);
  // CLI11 takes an empty string from a validator as success and any other as the error's text. The
  // validator's own empty description keeps the help down to the type name.
  return option->type_name(type)->check(
      CLI::Validator([parse](std::string& text) { return parse(text).problem; }, ""));
}

}  // namespace

// Part names are tried before numbers. The result holds a string for a part and a time for
// seconds, so the caller can tell the two apart.
std::optional<StartAt> parse_start_at(std::string_view text) {
  for (const intro::ShowEntry& entry : intro::show_order()) {
    if (entry.name == text) return std::string(text);
  }
  if (const std::optional<pc::Picos> time = parse_seconds(text)) return *time;
  return std::nullopt;
}

// Works in integers throughout, so a decimal time is exact. "12.5" gives 12 whole seconds and 5 x
// 10^11 ps. Signs, exponents and a second point are refused as non-digits.
std::optional<pc::Picos> parse_seconds(std::string_view text) {
  const size_t point = text.find('.');
  // Without a point, `point` is npos and the whole text is taken.
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  // Either side of the point may be empty, so ".5" and "5." are numbers, but "" and "." are not.
  if (whole.empty() && fraction.empty()) return std::nullopt;
  if (fraction.size() > kPicosDigits) return std::nullopt;
  pc::Picos seconds = 0;
  for (const char digit : whole) {
    if (digit < '0' || digit > '9') return std::nullopt;
    seconds = seconds * 10 + (digit - '0');
    // Tested after every digit, so a long row of digits stops early: `seconds` never gets beyond
    // 10000009 and cannot overflow.
    if (seconds > kMaxSeconds) return std::nullopt;
  }
  pc::Picos picos = 0;
  pc::Picos unit = pc::kPicosPerSecond;
  for (const char digit : fraction) {
    if (digit < '0' || digit > '9') return std::nullopt;
    // Each digit is worth a tenth of the one before, from 10^11 ps for the first down to 1 ps for
    // the twelfth.
    unit /= 10;
    picos += (digit - '0') * unit;
  }
  const pc::Picos total = seconds * pc::kPicosPerSecond + picos;
  // The loop above lets 1000000 pass, so "1000000.5" is only caught here, once the fraction has
  // been added.
  if (total > kMaxSeconds * pc::kPicosPerSecond) return std::nullopt;
  return total;
}

namespace {

// The options that record the run: they work the same with and without a window.
void add_capture_options(CLI::App& app, Options& options) {
  add_parsed(app, "--wav", "FILE",
             "Record the emulated card's output as WAV, at the card's own rate and format "
             "(8-bit unsigned mono for the Sound Blaster, 16-bit stereo for the GUS)",
             any_file, [&](std::filesystem::path file) { options.wav_file = std::move(file); });
  // The final `true` makes the option repeatable; each value is appended, so the shots stay in the
  // order given and are not sorted by time.
  add_parsed(
      app, "--shot", "SECONDS:FILE.png",
      "Save the picture shown at that virtual time (the last retrace at or before it) as a "
      "320 x 200 paletted PNG; repeatable",
      shot, [&](Shot taken) { options.shots.push_back(std::move(taken)); }, true);
  add_parsed(
      app, "--press", "SECONDS:KEY",
      "Press a key of the emulated keyboard at that virtual time and release it a tenth of a "
      "second later (Esc ends the credits); KEY is esc, enter, space, a-z, 0-9, f1-f12, up, "
      "down, left or right; repeatable",
      press, [&](KeyPress pressed) { options.presses.push_back(pressed); }, true);
  add_parsed(app, "--log", "FILE",
             "Write the run's events as JSON lines, each with the virtual time \"t\" in seconds "
             "and \"event\" (dialog_done, staged, player_start, part_start, part_end, "
             "pause_done, player_stop, scratch_deleted, exit)",
             any_file, [&](std::filesystem::path file) { options.log_file = std::move(file); });
}

// The options of the window and the sound device; --headless has neither.
std::vector<CLI::Option*> add_window_options(CLI::App& app, Options& options) {
  std::vector<CLI::Option*> added;
  added.push_back(
      app.add_option("--scale", options.window_scale,
                     "Window size: 320 x 240 times N (1 to 8), the 4:3 picture of a VGA monitor; "
                     "reduced to the largest that fits the display")
          ->type_name("N")
          ->default_val(options.window_scale)
          ->check(CLI::Range(1, 8).description("")));
  added.push_back(app.add_flag("--fullscreen", options.fullscreen,
                               "Start in fullscreen (F11 or Alt+Enter toggles it in the window)"));
  // default_str() only sets the text shown in the help and does not touch `options.scaling`, so
  // the two have to be kept equal by hand. The same goes for --filter below.
  added.push_back(
      add_parsed(app, "--scaling", "MODE",
                 "How the picture fills the window: aspect (the 4:3 of a VGA monitor, as large "
                 "as fits), integer (whole-number factors for width and height, nearest to 4:3) "
                 "or stretch (the whole window)",
                 scaling, [&](Scaling mode) { options.scaling = mode; })
          ->default_str("aspect"));
  added.push_back(add_parsed(app, "--filter", "NAME",
                             "Scaling filter: nearest (sharp pixels) or linear (smooth)",
                             linear_filter, [&](bool linear) { options.linear_filter = linear; })
                      ->default_str("nearest"));
  added.push_back(app.add_option("--volume", options.volume_percent,
                                 "Volume of what is heard, in percent (0 to 100); the captures "
                                 "(--wav, --video) keep the card's own level")
                      ->type_name("PERCENT")
                      ->default_val(options.volume_percent)
                      ->check(CLI::Range(0, 100).description("")));
  // Stores through a callback, so `audio_buffer_frames` keeps its initial state when the option is
  // absent and the device's own default can apply.
  added.push_back(
      app.add_option_function<int>(
             "--audio-buffer", [&](const int& frames) { options.audio_buffer_frames = frames; },
             "The sound device's buffer in sample frames (16 to 32768; default about 10 ms)")
          ->type_name("FRAMES")
          ->check(CLI::Range(16, 32768).description("")));
  return added;
}

// Kept apart from the window's options because a video can also be recorded with --headless.
void add_video_options(CLI::App& app, Options& options) {
  add_parsed(app, "--video", "FILE",
             "Record the show as shown, picture and sound, as a video: every retrace's picture "
             "at 70.086 frames a second, scaled with whole pixels, and the card's sound; .mp4 or "
             ".mkv (H.264 and AAC) or .webm (VP8 and Opus), other names are refused",
             video_file, [&](std::filesystem::path file) { options.video_file = std::move(file); });
  // One text sets both numbers, so width and height are never changed singly; video_size() has
  // checked them as a pair.
  add_parsed(app, "--video-size", "WxH",
             "The video's size, even numbers from 320x200 to 7680x4320 (default 1600x1200). "
             "Each VGA pixel is the same block of whole pixels, the largest that fits nearest "
             "to the 4:3 of a VGA monitor (5 x 6 at 1600x1200, 4 x 5 at 1920x1080), centred "
             "on black bars",
             video_size, [&](std::pair<int, int> size) {
               options.video_width = size.first;
               options.video_height = size.second;
             });
  app.add_option("--video-threads", options.video_threads,
                 "The video encoder's threads (1 to 64; default the cores, at most 6, which keeps "
                 "the memory under 200 MB at the default size)")
      ->type_name("N")
      ->check(CLI::Range(1, 64).description(""));
}

// Usage errors carry the program's name, as its other messages do.
int report(const CLI::App& app, const CLI::ParseError& error, std::ostream& out,
           std::ostream& err) {
  // CLI11 also throws for --help and --version, with exit code 0. Its own exit() prints their text
  // to `out`, and only real mistakes get the message below.
  if (error.get_exit_code() == 0) return app.exit(error, out, err);  // --help, --version
  err << "intro: " << error.what() << "\n"
      << "Run with --help for more information.\n";
  return kUsageExitCode;
}

}  // namespace

std::variant<Options, int> parse_command_line(int argc, const char* const* argv, std::ostream& out,
                                              std::ostream& err) {
  // Declared before `app`, whose callbacks refer to it, so it is destroyed after them.
  Options options;
  CLI::App app{kDescription, "intro"};
  app.footer(kFooter);
  // QVN_VERSION has to be a string literal, since the compiler joins it to the text before it.
  app.set_version_flag("--version", "intro (Quorvane release package) " QVN_VERSION,
                       "Show the version and exit");
  app.add_flag("--headless", options.headless,
               "No window and no sound device: virtual time runs as fast as the CPU allows; "
               "the dialog's keys come from stdin, the program's text goes to stdout; the "
               "window's options are refused with it");
  add_capture_options(app, options);
  app.add_flag("--no-sound", options.no_sound,
               "The machine has no sound card at all; the show runs silently");
  add_parsed(app, "--time-limit", "SECONDS",
             "Stop the run once this much virtual time has passed, as a signal would (exit code "
             "124); meant for unattended headless runs",
             seconds, [&](pc::Picos limit) { options.time_limit = limit; });
  // The list is kept for the test after parsing, as only then is it known which options were
  // given.
  const std::vector<CLI::Option*> window_options = add_window_options(app, options);
  add_video_options(app, options);
  // The description is put together when the option is added, so the help lists the parts that are
  // in the show's table at that moment.
  add_parsed(app, "--start-at", "PART|SECONDS",
             "Run the show unseen and unheard, as fast as the CPU allows, until this part (" +
                 part_names() +
                 ") starts, or until this many seconds of virtual time have passed (the picture "
                 "in view then), then play on as usual; the show goes on exactly as in a full "
                 "run. --wav and --video record from that first retrace; --shot, --press and "
                 "--log keep the show's virtual times",
             start_point, [&](StartAt start) { options.start_at = std::move(start); });
  add_parsed(app, "--export-mod", "FILE",
             "Write the song as a standard 4-channel module (M.K.) that common tracker players "
             "load, then end without running the show",
             any_file,
             [&](std::filesystem::path file) { options.export_module_file = std::move(file); });
  // The directory must exist already, or the command line is refused; it is not created here.
  app.add_option_function<std::string>(
         "--dos-dir", [&](const std::string& directory) { options.dos_directory = directory; },
         "The emulated DOS's current directory, where the program writes and deletes its "
         "scratch file distort.tbm (an existing one is overwritten; a symbolic link of that "
         "name is not followed but is a \"File Error!\"). Default: a private directory of the "
         "run")
      ->type_name("DIR")
      ->check(CLI::ExistingDirectory.description(""));
  try {
    // Runs the checks and callbacks, so `options` is filled by the time it returns. Bad usage,
    // --help and --version leave it by an exception.
    app.parse(argc, argv);
    // Checked here rather than by CLI11's excludes, which would list them in
    // the help of every window option.
    for (const CLI::Option* window_option : window_options) {
      // count() tells how often an option stood on the command line, so defaults do not trigger
      // this. "--headless --scale 2" is refused, "--headless" alone is not.
      if (options.headless && window_option->count() > 0) {
        // Thrown inside the try block so that it takes the same way through report() as CLI11's
        // own errors.
        throw CLI::ExcludesError("--headless", window_option->get_name());
      }
    }
  } catch (const CLI::ParseError& error) {
    // The variant then holds an int: the run ends with this exit code and there are no options to
    // use.
    return report(app, error, out, err);
  }
  return options;
}

}  // namespace frontend
