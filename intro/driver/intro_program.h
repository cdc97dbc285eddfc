// The intro driver: the program's main flow. It asks which sound card is
// present, stages the song module as "distort.tbm", starts the chosen player,
// runs the five visual parts in their fixed order with a pause of 60 vertical
// retraces before the last, then deletes the scratch file, stops the music,
// returns to text mode and exits through DOS.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "intro/music/gus_player.h"
#include "intro/music/sb_player.h"
#include "intro/show/failure_exit.h"
#include "intro/show/part.h"
#include "intro/show/show_trace.h"
#include "intro/show/tick_hook.h"
#include "machine/machine.h"

namespace intro {

class IntroProgram final : public FailureExit {
 public:
  IntroProgram(pc::Machine& machine, ShowTrace& trace);

  // Runs the whole program; it ends through DOS function 4Ch, which throws
  // pc::ProgramExit with the exit code.
  [[noreturn]] void run();

  [[noreturn]] void fail() override;

  // The driver's data, for inspection; the players' data also for tests
  // that leave something in it before the driver runs.
  uint16_t card_choice() const { return card_choice_; }
  GusPlayer& gus_player() { return gus_; }
  SbPlayer& sb_player() { return sb_; }

 private:
  enum class Card : uint16_t { kGravisOrNone = 0, kSoundBlaster = 1 };

  void run_dialog();
  uint8_t wait_for_key(uint8_t lowest, uint8_t highest);
  void stage_song();
  [[noreturn]] void file_error();
  void start_player();
  void stop_player();
  void run_show();
  void wait_retraces(int count);
  void delete_scratch_file();
  // Undoes what the show set up: the interrupt masks, the scratch file this
  // run created, the running player.
  void release_show();
  // The end of every run but a failure: text mode, then exit.
  [[noreturn]] void finish(int exit_code);

  pc::Machine& machine_;
  ShowTrace& trace_;

  // The driver's data segment.
  uint16_t card_choice_ = 0;
  uint16_t file_handle_ = 0;

  GusPlayer gus_;
  SbPlayer sb_;
  TickHooks hooks_;
  // The parts of the show, in its order; all stay alive until the program
  // ends, since the last one's tick routine is still called after it returns.
  std::vector<std::unique_ptr<Part>> parts_;

  // Where the run stands, for the failure exit and an early end.
  bool scratch_created_ = false;
  bool masks_in_force_ = false;
  bool player_running_ = false;
};

}  // namespace intro
