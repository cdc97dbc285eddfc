// One run of the intro on an emulated machine, whatever the frontend: the
// machine's host (console, sound, the passing of time), the monitor at its
// VGA, and the listener to the driver's reports. It plugs in the card the
// user named, takes the captures asked for (WAV, the event log, and the PNG
// shots and the video through the writers plugged in), presses the keys
// asked for at their virtual times, and stops the program when the user or
// the time limit says so.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>

#include "frontend/session/abrupt_end.h"
#include "frontend/session/captures.h"
#include "frontend/session/console.h"
#include "frontend/session/event_log.h"
#include "frontend/session/frame.h"
#include "frontend/session/frontend.h"
#include "frontend/session/key_presses.h"
#include "frontend/session/options.h"
#include "frontend/session/shot_taker.h"
#include "frontend/session/sound_cards.h"
#include "frontend/session/wav_writer.h"
#include "intro/driver/intro_program.h"
#include "machine/machine.h"

namespace frontend {

struct SessionSetup {
  pc::MachineConfig machine;
  CardFactory plug_card = plug_named_card;
  // None by default: a run that asks for shots or a video then fails.
  CaptureWriters captures;
};

class IntroSession final : private pc::Host, private intro::ShowTrace, private pc::Vga::Monitor {
 public:
  IntroSession(const Options& options, Console& console, Frontend& frontend, std::ostream& errors,
               SessionSetup setup = {});
  IntroSession(const IntroSession&) = delete;
  IntroSession& operator=(const IntroSession&) = delete;

  // Runs the program to its end and gives the process's exit code: the
  // program's, or 1 when the input ended during the dialog or a capture could
  // not be written.
  int run();

  const pc::Machine& machine() const { return machine_; }

 private:
  bool open_captures();
  bool close_captures();
  // The captures completed and the log's exit line: `exit_code`, or 1 if a
  // capture failed, whatever ended the run.
  int finish(int exit_code);
  void request_stop(int exit_code);
  // The process ends where the run stands (end_abruptly), through finish.
  void end_abruptly_here();
  void end_show();
  void make_show_visible();
  // The end of `bytes`, the card's output up to `now`, from the moment the
  // recording starts: all of it once that has long passed.
  std::span<const uint8_t> recorded_part(std::span<const uint8_t> bytes, pc::Picos now) const;
  void log(std::string_view event, std::initializer_list<EventLog::Field> fields = {});

  // pc::Host
  void console_write(std::string_view bytes) override;
  std::optional<uint8_t> console_read() override;
  void time_advanced(pc::Picos now) override;
  void audio_format(const pc::AudioFormat& format) override;
  void audio_samples(std::span<const uint8_t> bytes) override;

  // intro::ShowTrace
  void dialog_done(const intro::DialogAnswers& answers) override;
  void staged() override;
  void player_start() override;
  void part_start(std::string_view part) override;
  void part_end(std::string_view part, uint32_t ticks) override;
  void pause_done() override;
  void player_stop() override;
  void scratch_deleted() override;

  // pc::Vga::Monitor
  void retrace(const pc::Vga& vga, pc::Picos now) override;

  const Options options_;
  Console& console_;
  Frontend& frontend_;
  std::ostream& errors_;
  CardFactory plug_card_;
  VideoOpener open_video_;

  std::optional<EventLog> log_;
  std::optional<WavWriter> wav_;
  std::unique_ptr<VideoRecorder> video_;
  ShotTaker shots_;
  Frame frame_;

  bool stop_requested_ = false;
  bool show_running_ = false;
  // The frontend sees and hears the show (from its start, or from the part
  // or the moment that --start-at names); `show_frame_due_` hands it the
  // picture at once, and one that changed while the frontend wanted none
  // when it wants one.
  bool show_visible_ = false;
  bool show_frame_due_ = false;
  // The card's last sound format while the show is unseen.
  std::optional<pc::AudioFormat> unheard_format_;
  // The WAV and the video record from this moment on: the start, or with
  // --start-at the first retrace seen (nothing until it has come).
  std::optional<pc::Picos> recording_from_;
  pc::AudioFormat card_format_;
  uint64_t frames_seen_ = 0;
  uint64_t part_frames_start_ = 0;

  // The card goes before the program and the machine.
  pc::Machine machine_;
  KeyPresses key_presses_;
  intro::IntroProgram program_;
  PluggedCard card_;
  AbruptEndCleanup abrupt_end_{[this] { end_abruptly_here(); }};
};

}  // namespace frontend
