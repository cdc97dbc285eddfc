#include "frontend/session/session.h"

#include <ostream>
#include <string>
#include <utility>
#include <variant>

namespace frontend {

namespace {

// The part or the moment that --start-at names, if it names one of that kind.
template <typename Point>
const Point* start_point(const Options& options) {
  return options.start_at ? std::get_if<Point>(&*options.start_at) : nullptr;
}

}  // namespace

IntroSession::IntroSession(const Options& options, Console& console, Frontend& frontend,
                           std::ostream& errors, SessionSetup setup)
    : options_(options),
      console_(console),
      frontend_(frontend),
      errors_(errors),
      plug_card_(std::move(setup.plug_card)),
      open_video_(std::move(setup.captures.open_video)),
      shots_(options.shots, std::move(setup.captures.write_picture), errors),
      machine_(*this, setup.machine),
      key_presses_(machine_, options.presses),
      program_(machine_, *this) {
  if (!options_.start_at) recording_from_ = 0;
}

int IntroSession::run() {
  if (!open_captures()) return kFailureExitCode;
  machine_.vga().set_monitor(this);
  int exit_code = kFailureExitCode;
  try {
    program_.run();
  } catch (const pc::ProgramExit& exit) {
    exit_code = exit.code;
  } catch (const pc::InputEnded&) {
    errors_ << "intro: the input ended before the sound card dialog was complete\n";
  }
  machine_.vga().set_monitor(nullptr);
  end_show();
  return finish(exit_code);
}

int IntroSession::finish(int exit_code) {
  if ((wav_ || video_) && !recording_from_) {
    errors_ << "intro: the run ended before ";
    if (const std::string* part = start_point<std::string>(options_)) {
      errors_ << *part << " started";
    } else {
      errors_ << pc::picos_to_seconds(*start_point<pc::Picos>(options_)) << " s";
    }
    errors_ << "; --wav and --video recorded nothing of it\n";
  }
  // A capture that failed wins over whatever ended the run (its end, the
  // time limit, the window closed): the user must not take it for complete.
  if (!close_captures()) exit_code = kFailureExitCode;
  log("exit", {{"code", exit_code}});
  if (log_ && !log_->close()) exit_code = kFailureExitCode;
  return exit_code;
}

bool IntroSession::open_captures() {
  // Every capture is checked before the dialog: one that cannot be written
  // ends the run before it has begun.
  if (!options_.log_file.empty() && !log_.emplace(errors_).open(options_.log_file)) return false;
  if (!options_.wav_file.empty() && !wav_.emplace(errors_).open(options_.wav_file)) return false;
  if (!options_.video_file.empty()) {
    if (!open_video_) {
      errors_ << "intro: cannot write " << options_.video_file.string()
              << ": this program records no video\n";
      return false;
    }
    video_ = open_video_(options_.video_file, options_.video_width, options_.video_height,
                         options_.video_threads, errors_);
    if (!video_) return false;
  }
  return shots_.check_files();
}

bool IntroSession::close_captures() {
  bool ok = shots_.finish(machine_.now());
  if (wav_) ok = wav_->close() && ok;
  if (video_) ok = video_->close() && ok;
  return ok;
}

void IntroSession::request_stop(int exit_code) {
  // Once: the program's own shutdown runs on after the stop.
  if (stop_requested_) return;
  stop_requested_ = true;
  machine_.request_stop(exit_code);
}

void IntroSession::make_show_visible() {
  show_visible_ = true;
  show_frame_due_ = true;
  frontend_.show_started(machine_.now());
  // The sound's format as the card set it while the show was unseen, so that
  // the frontend's sound begins here, as at the start of a whole show.
  if (unheard_format_) frontend_.audio_format(*std::exchange(unheard_format_, std::nullopt));
}

std::span<const uint8_t> IntroSession::recorded_part(std::span<const uint8_t> bytes,
                                                     pc::Picos now) const {
  if (!recording_from_) return {};
  // From the start of the run every byte counts.
  if (!options_.start_at) return bytes;
  if (now <= *recording_from_) return {};
  const auto frame_bytes = static_cast<size_t>(card_format_.channels * (card_format_.bits / 8));
  if (frame_bytes == 0) return bytes;
  // The bytes' last frame is the card's sample of `now`.
  const auto frames_since =
      static_cast<size_t>(pc::picos_to_periods(now - *recording_from_, 1, card_format_.rate_hz));
  const size_t frames = bytes.size() / frame_bytes;
  return frames_since >= frames ? bytes : bytes.last(frames_since * frame_bytes);
}

void IntroSession::end_abruptly_here() { finish(kFailureExitCode); }

void IntroSession::end_show() {
  if (!show_running_) return;
  show_running_ = false;
  frontend_.show_ended();
}

void IntroSession::log(std::string_view event, std::initializer_list<EventLog::Field> fields) {
  if (log_) log_->write(machine_.now(), event, fields);
}

void IntroSession::console_write(std::string_view bytes) { console_.write(bytes); }

std::optional<uint8_t> IntroSession::console_read() {
  const std::optional<uint8_t> byte = console_.read();
  if (!byte && console_.interrupted()) request_stop(console_.interrupt_exit_code());
  return byte;
}

void IntroSession::time_advanced(pc::Picos now) {
  if (console_.interrupted()) request_stop(console_.interrupt_exit_code());
  if (options_.time_limit && now >= *options_.time_limit && !stop_requested_) {
    errors_ << "intro: the time limit of " << pc::picos_to_seconds(*options_.time_limit)
            << " s was reached; stopping\n";
    request_stop(kTimeLimitExitCode);
  }
  if (const std::optional<int> exit_code = frontend_.time_advanced(machine_, now)) {
    request_stop(*exit_code);
  }
}

void IntroSession::audio_format(const pc::AudioFormat& format) {
  // The recordings take the format at once, their samples only from the
  // moment they start.
  card_format_ = format;
  if (wav_) wav_->format(format);
  if (video_) video_->audio_format(format);
  if (show_visible_) {
    frontend_.audio_format(format);
  } else {
    unheard_format_ = format;
  }
}

void IntroSession::audio_samples(std::span<const uint8_t> bytes) {
  const pc::Picos now = machine_.now();
  if ((wav_ || video_) && recording_from_) {
    const std::span<const uint8_t> recorded = recorded_part(bytes, now);
    if (wav_) wav_->samples(recorded);
    if (video_) video_->audio_samples(recorded, now - *recording_from_);
  }
  if (show_visible_) frontend_.audio_samples(bytes);
}

void IntroSession::dialog_done(const intro::DialogAnswers& answers) {
  if (answers.card_choice == 0) {
    log("dialog_done", {{"card", "gus"}, {"gus_port", answers.gus_port}});
  } else {
    log("dialog_done", {{"card", "sb"}, {"sb_irq", answers.sb_irq}, {"sb_dma", answers.sb_dma}});
  }
  if (!options_.no_sound) card_ = plug_card_(machine_, answers);
}

void IntroSession::staged() { log("staged"); }

void IntroSession::player_start() {
  log("player_start");
  show_running_ = true;
  // A moment before the show's start is its start.
  const pc::Picos* moment = start_point<pc::Picos>(options_);
  if (!options_.start_at || (moment && *moment <= machine_.now())) make_show_visible();
}

void IntroSession::part_start(std::string_view part) {
  // A run killed from here on keeps the sound of every part before this one.
  if (wav_) wav_->flush();
  log("part_start", {{"part", part}});
  const std::string* start_part = start_point<std::string>(options_);
  if (!show_visible_ && show_running_ && start_part && *start_part == part) make_show_visible();
  part_frames_start_ = machine_.vga().changed_frames();
  frontend_.part_started(part);
}

void IntroSession::part_end(std::string_view part, uint32_t ticks) {
  const auto frames = static_cast<int64_t>(machine_.vga().changed_frames() - part_frames_start_);
  log("part_end", {{"part", part}, {"frames", frames}, {"ticks", ticks}});
  frontend_.part_ended(part);
}

void IntroSession::pause_done() { log("pause_done"); }

void IntroSession::player_stop() {
  log("player_stop");
  end_show();
}

void IntroSession::scratch_deleted() { log("scratch_deleted"); }

void IntroSession::retrace(const pc::Vga& vga, pc::Picos now) {
  const pc::Picos next_retrace = vga.next_event();
  // A moment to start at is seen from the retrace whose picture is in view
  // then; every device has been brought up to this retrace, so the sound
  // that the frontend hears from here on is the card's from this moment.
  if (const pc::Picos* moment = start_point<pc::Picos>(options_);
      moment && !show_visible_ && show_running_ && next_retrace > *moment) {
    make_show_visible();
  }
  const bool changed = vga.changed_frames() != frames_seen_;
  frames_seen_ = vga.changed_frames();
  // A picture that changed while the frontend wanted none is handed over
  // when it wants one again.
  show_frame_due_ = show_frame_due_ || changed;
  const bool show = show_frame_due_ && show_visible_ && frontend_.wants_frames();
  if (show) show_frame_due_ = false;
  const bool shot = shots_.due(next_retrace);
  if (!recording_from_ && show_visible_) recording_from_ = now;
  // The video takes every retrace, a new picture only when it changed.
  const bool video_frame = video_ && recording_from_;
  const bool recorded = video_frame && (changed || video_->frames() == 0);
  if (show || shot || recorded) frame_.capture(vga, now);
  if (video_frame) video_->retrace(frame_, recorded);
  if (shot) shots_.take(frame_, next_retrace);
  if (show) frontend_.frame_shown(frame_);
}

}  // namespace frontend
