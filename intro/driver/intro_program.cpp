/*
 * Drives one run from start to exit: the dialog's answers become player settings, the song goes to
 * a scratch file, and the parts then run in turn while the chosen player is active. Three flags
 * record which setup steps have been taken, and release_show() acts on them, so the same shutdown
 * fits a run that ends at any stage. A normal end and a stop from outside leave through finish(),
 * a failure through fail(). Both finish with a DOS exit that throws, so neither returns.
 */
#include "intro/driver/intro_program.h"

#include "intro/data/song_module.h"
#include "intro/driver/show_order.h"
#include "intro/show/program_constants.h"
#include "intro/show/retrace_wait.h"
#include "machine/pc_constants.h"

namespace intro {

namespace {

// Every line break is written LF first, then CR.
constexpr char kCardQuestion[] =
    "\n\r\n\rI have [1] a GUS or no Sound card at all or [2] a Soundblaster\n\r$";
// DOS prints up to the '$', which ends the string and is not shown.
constexpr char kGusPortQuestion[] =
    "My GUS port is:\n\r [1] 210h\n\r [2] 220h\n\r [3] 230h\n\r [4] 240h\n\r [5] 250h\n\r [6] "
    "260h\n\r [7] 270h\n\r$";
constexpr char kIrqQuestion[] = "My Blasters IRQ is:\n\r [1] IRQ 5\n\r [2] IRQ 7\n\r$";
constexpr char kDmaQuestion[] =
    "My Blasters DMA Channel is:\n\r [1]  0   [2]  1  [3]  3  [4] 4 (Just kidding...)\n\r$";
constexpr char kFileError[] = "File Error!$";

constexpr uint8_t kMasterOnlyTimer = 0xFE;
constexpr uint8_t kMasterAllButKeyboard = 0x02;
constexpr uint8_t kAllLinesOpen = 0x00;

}  // namespace

// hooks_ is built from the hook fields of gus_ and sb_, so both players must stay declared before
// it in the class.
IntroProgram::IntroProgram(pc::Machine& machine, ShowTrace& trace)
    : machine_(machine),
      trace_(trace),
      gus_(machine, *this),
      sb_(machine, *this),
      hooks_(machine, gus_.hook, sb_.hook) {
  const PartContext context{machine, hooks_, *this};
  // parts_[i] belongs to show_order()[i]; run_show() relies on the matching index.
  for (const ShowEntry& entry : show_order()) parts_.push_back(entry.make(context));
}

void IntroProgram::run() {
  pc::Dos& dos = machine_.dos();
  // The result of the shrink is ignored.
  dos.resize(dos.psp_segment(), kProgramParagraphs);
  try {
    run_dialog();
    stage_song();
    machine_.out8(pc::kPicMasterMask, kMasterOnlyTimer);
    masks_in_force_ = true;
    // An enable left set would let a stale routine be called on the player's first tick, so this
    // comes before start_player().
    hooks_.clear_enables();
    start_player();
    run_show();
  } catch (const pc::HostStop& stop) {
    // Ended from outside (a signal, the window closed): the same shutdown,
    // with the host's exit code.
    finish(stop.code);
  }
  finish(0);
}

void IntroProgram::run_dialog() {
  pc::Dos& dos = machine_.dos();
  DialogAnswers answers;
  dos.print_string(kCardQuestion);
  if (wait_for_key('1', '2') == '1') {
    card_choice_ = static_cast<uint16_t>(Card::kGravisOrNone);
    dos.print_string(kGusPortQuestion);
    const uint8_t digit = wait_for_key('1', '7');
    // The digit is a character code: '4' gives 200h + 10h * 4 = 240h.
    gus_.gus_port = static_cast<uint16_t>(0x200 + 0x10 * (digit - '0'));
    answers.gus_port = gus_.gus_port;
  } else {
    card_choice_ = static_cast<uint16_t>(Card::kSoundBlaster);
    dos.print_string(kIrqQuestion);
    sb_.sb_irq = wait_for_key('1', '2') == '1' ? 5 : 7;
    dos.print_string(kDmaQuestion);
    static constexpr uint16_t kDmaChannels[] = {0, 1, 3};
    // '3' gives index 2, channel 3; '4' is outside the accepted range, so the index stays within
    // the table.
    sb_.sb_dma = kDmaChannels[wait_for_key('1', '3') - '1'];
    answers.sb_irq = sb_.sb_irq;
    answers.sb_dma = sb_.sb_dma;
  }
  answers.card_choice = card_choice_;
  trace_.dialog_done(answers);
}

uint8_t IntroProgram::wait_for_key(uint8_t lowest, uint8_t highest) {
  // Only the character code counts; any other key is ignored without echo.
  for (;;) {
    const uint8_t character = static_cast<uint8_t>(machine_.bios().read_key());
    if (character >= lowest && character <= highest) return character;
  }
}

void IntroProgram::stage_song() {
  pc::Dos& dos = machine_.dos();
  const pc::DosResult created = dos.create(kScratchFileName, 0);
  if (!created.ok()) file_error();
  // Set only once the create succeeds, so a refused create leaves whatever already has that name
  // alone.
  scratch_created_ = true;
  file_handle_ = static_cast<uint16_t>(created.value);
  const std::span<const uint8_t> image = song_module_image();
  const pc::DosResult written = dos.write(file_handle_, image.data(), kSongModuleBytes);
  // A full disk can store fewer bytes without reporting an error, so the count is checked too.
  if (!written.ok() || written.value != kSongModuleBytes) file_error();
  // The result of the close is ignored.
  dos.close(file_handle_);
  trace_.staged();
}

void IntroProgram::file_error() {
  machine_.bios().set_video_mode(0x03);
  machine_.dos().print_string(kFileError);
  // The file may still be open here; it is closed so that the failure exit
  // can remove what this run wrote, and no partial module stays behind.
  if (scratch_created_) machine_.dos().close(file_handle_);
  fail();
}

void IntroProgram::start_player() {
  if (card_choice_ == static_cast<uint16_t>(Card::kGravisOrNone)) {
    // Set before the start call, so a failure inside it still reaches gus_stop() through
    // release_show().
    player_running_ = true;
    trace_.player_start();
    gus_.gus_start();
    return;
  }
  machine_.out8(pc::kPicMasterMask, kMasterAllButKeyboard);
  machine_.out8(pc::kPicSlaveMask, kAllLinesOpen);
  sb_.sb_rate_index = 2;
  player_running_ = true;
  trace_.player_start();
  sb_.sb_load(kScratchFileName);
  sb_.sb_detect();
  sb_.sb_start();
}

void IntroProgram::stop_player() {
  if (!player_running_) return;
  // Cleared before the stop call, so a repeated shutdown does not stop the player twice.
  player_running_ = false;
  if (card_choice_ == static_cast<uint16_t>(Card::kGravisOrNone)) {
    gus_.gus_stop();
  } else {
    sb_.sb_stop();
  }
  trace_.player_stop();
}

void IntroProgram::run_show() {
  const std::span<const ShowEntry> show = show_order();
  for (std::size_t i = 0; i < show.size(); ++i) {
    if (show[i].pause_retraces_before > 0) {
      wait_retraces(show[i].pause_retraces_before);
      trace_.pause_done();
    }
    trace_.part_start(show[i].name);
    parts_[i]->run();
    trace_.part_end(show[i].name, parts_[i]->ticks_seen());
  }
}

void IntroProgram::wait_retraces(int count) {
  // The first wait may cover only part of a frame, so 60 retraces last between 59 and 60 frames,
  // about 0.85 s.
  for (int i = 0; i < count; ++i) start_wait(machine_);
}

void IntroProgram::delete_scratch_file() {
  machine_.dos().remove(kScratchFileName);
  scratch_created_ = false;
  trace_.scratch_deleted();
}

void IntroProgram::release_show() {
  if (masks_in_force_) {
    machine_.out8(pc::kPicMasterMask, kAllLinesOpen);
    masks_in_force_ = false;
  }
  // The result of the delete is ignored.
  if (scratch_created_) delete_scratch_file();
  stop_player();
}

void IntroProgram::finish(int exit_code) {
  release_show();
  machine_.bios().set_video_mode(0x03);
  // The exit code is cut to one byte: 130 stays 130.
  machine_.dos().exit(static_cast<uint8_t>(exit_code));
}

void IntroProgram::fail() {
  release_show();
  machine_.dos().exit(1);
}

}  // namespace intro
