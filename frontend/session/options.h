// The options of a run, whoever sets them (the command line, the page). The
// original takes none; every option is a comfort of this build, and a run with
// the defaults behaves as the original did (the dialog on the terminal, then
// the show in a window with sound).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "frontend/session/pc_keys.h"
#include "frontend/session/picture_area.h"
#include "machine/time.h"

namespace frontend {

// Exit codes of a run besides 0 (a normal run or a closed window).
inline constexpr int kFailureExitCode = 1;        // the program's failure exit, or a capture failed
inline constexpr int kInterruptedExitCode = 130;  // SIGINT (a shell's view of it)
inline constexpr int kTimeLimitExitCode = 124;    // --time-limit reached

// A picture to save: the one shown at `time` (virtual time since start).
struct Shot {
  pc::Picos time = 0;
  std::filesystem::path file;
};

// A key of the emulated keyboard pressed at `time` (virtual time since start)
// and released a tenth of a second later.
struct KeyPress {
  pc::Picos time = 0;
  Set1Key key;
  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// Where the show starts to be seen and heard: a part of the show's table, by
// name, or a moment of the run (virtual time since its start).
using StartAt = std::variant<std::string, pc::Picos>;

// The video's size by default: each VGA pixel a 5 x 6 block, 4:3.
inline constexpr int kDefaultVideoWidth = 1600;
inline constexpr int kDefaultVideoHeight = 1200;
// How long a pressed key is held.
inline constexpr pc::Picos kKeyHeld = pc::kPicosPerSecond / 10;

struct Options {
  bool headless = false;
  std::filesystem::path wav_file;  // empty: no recording
  std::vector<Shot> shots;
  std::vector<KeyPress> presses;
  std::filesystem::path log_file;  // empty: no log
  bool no_sound = false;
  std::optional<pc::Picos> time_limit;
  int window_scale = 3;  // the window is 320 x 240 times this (4:3)
  bool fullscreen = false;
  Scaling scaling = Scaling::kAspect;
  bool linear_filter = false;  // smooth scaling instead of whole pixels
  int volume_percent = 100;
  std::optional<int> audio_buffer_frames;  // nothing: about 10 ms
  // Set: the show runs unseen and unheard, as fast as the CPU allows, until
  // this part starts, or until the retrace at or before this virtual time
  // (the frontend's window and sound begin there, the WAV and the video at
  // that first retrace; shots, presses and the log keep the show's virtual
  // times).
  std::optional<StartAt> start_at;
  std::filesystem::path video_file;  // empty: no video
  int video_width = kDefaultVideoWidth;
  int video_height = kDefaultVideoHeight;
  int video_threads = 0;  // the encoder's threads; 0: its default (see capture/video_writer.h)
  // Set: write the song as a standard module to this file and end, with no
  // dialog and no show.
  std::filesystem::path export_module_file;
  // The emulated DOS's directory; empty: a private directory of the run.
  std::filesystem::path dos_directory;
};

}  // namespace frontend
