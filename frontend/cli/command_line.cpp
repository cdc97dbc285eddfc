#include "frontend/cli/command_line.h"

#include <CLI/CLI.hpp>
#include <ostream>
#include <string>

#include "intro/driver/show_order.h"

namespace frontend {

namespace {

constexpr pc::Picos kMaxSeconds = 1'000'000;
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
    "  2    the command line is wrong\n"
    "  124  --time-limit was reached\n"
    "  128+N  ended by signal N (HUP, INT, QUIT, TERM, USR1, USR2, ALRM or PIPE),\n"
    "       after cleaning up: 130 for Ctrl-C, 143 for SIGTERM\n"
    "The program's scratch file distort.tbm goes into a private directory under\n"
    "$TMPDIR (or /tmp), removed at every end; --dos-dir names another.\n";

// "SECONDS:FILE"; the file name may hold colons of its own.
std::optional<Shot> parse_shot(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon + 1 == text.size()) return std::nullopt;
  const std::optional<pc::Picos> time = parse_seconds(text.substr(0, colon));
  if (!time) return std::nullopt;
  return Shot{*time, std::filesystem::path(std::string(text.substr(colon + 1)))};
}

// "WxH" with both even, 2 to 7680 by 2 to 4320.
std::optional<std::pair<int, int>> parse_video_size(std::string_view text) {
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const auto number = [](std::string_view digits) -> std::optional<int> {
    if (digits.empty() || digits.size() > 4) return std::nullopt;
    int value = 0;
    for (const char digit : digits) {
      if (digit < '0' || digit > '9') return std::nullopt;
      value = value * 10 + (digit - '0');
    }
    return value;
  };
  const std::optional<int> width = number(text.substr(0, x));
  const std::optional<int> height = number(text.substr(x + 1));
  if (!width || !height || *width % 2 != 0 || *height % 2 != 0) return std::nullopt;
  if (*width < 2 || *width > 7680 || *height < 2 || *height > 4320) return std::nullopt;
  return std::pair{*width, *height};
}

// "SECONDS:KEY".
std::optional<KeyPress> parse_press(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::optional<pc::Picos> time = parse_seconds(text.substr(0, colon));
  const std::optional<Set1Key> key = named_key(text.substr(colon + 1));
  if (!time || !key) return std::nullopt;
  return KeyPress{*time, *key};
}

}  // namespace

std::optional<StartAt> parse_start_at(std::string_view text) {
  for (const intro::ShowEntry& entry : intro::show_order()) {
    if (entry.name == text) return std::string(text);
  }
  if (const std::optional<pc::Picos> time = parse_seconds(text)) return *time;
  return std::nullopt;
}

std::optional<pc::Picos> parse_seconds(std::string_view text) {
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  if (whole.empty() && fraction.empty()) return std::nullopt;
  if (fraction.size() > kPicosDigits) return std::nullopt;
  pc::Picos seconds = 0;
  for (const char digit : whole) {
    if (digit < '0' || digit > '9') return std::nullopt;
    seconds = seconds * 10 + (digit - '0');
    if (seconds > kMaxSeconds) return std::nullopt;
  }
  pc::Picos picos = 0;
  pc::Picos unit = pc::kPicosPerSecond;
  for (const char digit : fraction) {
    if (digit < '0' || digit > '9') return std::nullopt;
    unit /= 10;
    picos += (digit - '0') * unit;
  }
  const pc::Picos total = seconds * pc::kPicosPerSecond + picos;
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
  std::string dos_directory;

  CLI::App app{kDescription, "intro"};
  app.footer(kFooter);
  app.set_version_flag("--version", "intro (Quorvane release package) " QVN_VERSION,
                       "Show the version and exit");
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
  std::string scaling = "aspect";
  app.add_option("--scaling", scaling,
                 "How the picture fills the window: aspect (the 4:3 of a VGA monitor, as large as "
                 "fits), integer (whole-number factors for width and height, nearest to 4:3) or "
                 "stretch (the whole window)")
      ->type_name("MODE")
      ->default_str("aspect")
      ->check(CLI::Validator(
          [](std::string& name) {
            return parse_scaling(name) ? std::string{} : "expected aspect, integer or stretch";
          },
          ""));
  std::string filter = "nearest";
  app.add_option("--filter", filter, "Scaling filter: nearest (sharp pixels) or linear (smooth)")
      ->type_name("NAME")
      ->default_str("nearest")
      ->check(CLI::IsMember({"nearest", "linear"}).description(""));
  app.add_option("--volume", options.volume_percent, "Sound volume in percent (0 to 100)")
      ->type_name("PERCENT")
      ->default_val(options.volume_percent)
      ->check(CLI::Range(0, 100).description(""));
  int audio_buffer = 0;
  app.add_option("--audio-buffer", audio_buffer,
                 "The sound device's buffer in sample frames (16 to 32768; default about 10 ms)")
      ->type_name("FRAMES")
      ->check(CLI::Range(16, 32768).description(""));
  std::string video_file;
  app.add_option("--video", video_file,
                 "Record the show as shown, picture and sound, as a video: every retrace's "
                 "picture at 70.086 frames a second, scaled with whole pixels, and the card's "
                 "sound; .mp4 or .mkv (H.264 and AAC) or .webm (VP8 and Opus)")
      ->type_name("FILE");
  std::string video_size;
  app.add_option("--video-size", video_size,
                 "The video's size (default 1600x1200: each VGA pixel a 5 x 6 block, the 4:3 of "
                 "a VGA monitor); even numbers, up to 7680x4320")
      ->type_name("WxH")
      ->check(CLI::Validator(
          [](std::string& text) {
            return parse_video_size(text) ? std::string{} : "expected WxH, e.g. 1280x960";
          },
          ""));
  std::string start_at;
  std::string part_list;
  for (const intro::ShowEntry& entry : intro::show_order()) {
    part_list += (part_list.empty() ? "" : ", ") + std::string(entry.name);
  }
  app.add_option("--start-at", start_at,
                 "Run the show unseen and unheard, as fast as the CPU allows, until this part (" +
                     part_list +
                     ") starts, or until this many seconds of virtual time have passed (the "
                     "picture in view then), then play on as usual; the show goes on exactly as "
                     "in a full run")
      ->type_name("PART|SECONDS")
      ->check(CLI::Validator(
          [part_list](std::string& text) {
            return parse_start_at(text) ? std::string{}
                                        : "expected one of " + part_list + ", or seconds";
          },
          ""));
  std::string export_module_file;
  app.add_option("--export-mod", export_module_file,
                 "Write the song as a standard 4-channel module (M.K.) that common tracker "
                 "players load, then end without running the show")
      ->type_name("FILE");

  app.add_option("--dos-dir", dos_directory,
                 "The emulated DOS's current directory, where the program writes and deletes its "
                 "scratch file distort.tbm (an existing one is overwritten; a symbolic link of "
                 "that name is not followed but is a \"File Error!\"). Default: a private "
                 "directory of the run")
      ->type_name("DIR")
      ->check(CLI::ExistingDirectory.description(""));

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int exit_code = app.exit(error, out, err);
    return exit_code == 0 ? 0 : kUsageExitCode;
  }

  options.wav_file = wav_file;
  options.log_file = log_file;
  options.export_module_file = export_module_file;
  options.video_file = video_file;
  options.scaling = *parse_scaling(scaling);
  options.linear_filter = filter == "linear";
  if (audio_buffer != 0) options.audio_buffer_frames = audio_buffer;
  if (!start_at.empty()) options.start_at = parse_start_at(start_at);
  if (!video_size.empty()) {
    const auto [width, height] = *parse_video_size(video_size);
    options.video_width = width;
    options.video_height = height;
  }
  options.dos_directory = dos_directory;
  for (const std::string& arg : shot_args) options.shots.push_back(*parse_shot(arg));
  for (const std::string& arg : press_args) options.presses.push_back(*parse_press(arg));
  if (!time_limit.empty()) options.time_limit = parse_seconds(time_limit);
  return options;
}

}  // namespace frontend
