/*
 * Turns the song's cells into voice events, one player tick at a time. start() has to come before
 * the first tick(), since it loads the first pattern and the speed. A tick either plays a row, in
 * which each cell updates its channel's state and may arm an effect, or runs the armed effects on
 * that state and sends the new period or volume. Breaks and jumps are only noted while a row is
 * read; advance() acts on them after the last channel.
 */
#include "intro/music/sequencer.h"

#include <algorithm>

namespace intro {

namespace sm = song_module;

void Sequencer::start() {
  song_position_ = 0;
  row_ = 0;
  speed_ = policy_.starting_speed;
  tick_countdown_ = 1;
  break_request_ = false;
  jump_target_.reset();
  current_pattern_ = song_.order_entry(0);
  channels_.fill(ChannelState{});
}

void Sequencer::tick() {
  // Speed 0 lets the countdown wrap: the next row comes 65,536 ticks later.
  --tick_countdown_;
  if (tick_countdown_ == 0) {
    play_row();
    // Reloaded after play_row(), so a speed command in this row already sets this row's own
    // length. At speed 6, five effect ticks follow before the next row.
    tick_countdown_ = speed_;
    return;
  }
  for (int channel = 0; channel < sm::kChannels; ++channel) run_effect(channel);
}

void Sequencer::play_row() {
  // An effect lasts for one row unless its command is repeated. Target period and slide direction
  // are kept, so a later command 3 without a note can take them up again.
  for (ChannelState& state : channels_) state.effect = Effect::kNone;
  break_request_ = false;
  jump_target_.reset();

  for (int channel = 0; channel < sm::kChannels; ++channel) {
    const sm::Cell cell = song_.cell(current_pattern_, row_, channel);
    ChannelState& state = channels_[channel];
    if (cell.command == 3) {
      // Slide to note: the sample is not restarted; sample number and volume
      // stay as they are.
      if (cell.note != 0) {
        state.effect = Effect::kSlideToNote;
        state.effect_speed = cell.parameter;
        state.target_period = sm::note_period(cell.note);
        // The direction is fixed once per note. Equal periods count as downward, so the first step
        // already reaches the target.
        state.slide_toward_lower = state.period >= state.target_period;
      } else if (policy_.slide_to_note_without_note_keeps_target) {
        state.effect = Effect::kSlideToNote;
        state.effect_speed = cell.parameter;
      }
      continue;
    }
    if (cell.note == 0) {
      bool volume_written = false;
      if (policy_.note_zero_takes_sample_volume && cell.sample != 0) {
        state.volume = song_.default_volume(cell.sample);
        volume_written = true;
      }
      // The |= does not short-circuit: the command must run even when a default volume was just
      // taken, and command C then replaces that volume.
      if (cell.command != 0) volume_written |= row_action(channel, cell);
      const bool send_volume =
          policy_.row_without_note_sends_volume ? cell.command != 0 : volume_written;
      if (send_volume) output_.set_volume(channel, state.volume);
      continue;
    }
    state.period = sm::note_period(cell.note);
    state.sample = cell.sample;
    state.volume = song_.default_volume(cell.sample);
    // Runs before start_note() so that command C's volume is the one the note starts with. A
    // sample offset therefore reaches the output ahead of its note.
    if (cell.command != 0) row_action(channel, cell);
    output_.start_note(channel, state.sample, cell.note, state.period, state.volume);
  }
  advance();
}

bool Sequencer::row_action(int channel, const sm::Cell& cell) {
  ChannelState& state = channels_[channel];
  const uint8_t xx = cell.parameter;
  switch (cell.command) {
    case 0x1:
      state.effect = Effect::kSlideUp;
      state.effect_speed = xx;
      return false;
    case 0x2:
      state.effect = Effect::kSlideDown;
      state.effect_speed = xx;
      return false;
    case 0x9:
      if (policy_.sample_offset) output_.sample_offset(channel, xx);
      return false;
    case 0xA: {
      // With both nibbles set the slide goes up by x; y is ignored.
      const uint8_t up = static_cast<uint8_t>(xx >> 4);
      // 35h slides up by 3, 05h slides down by 5.
      state.effect = Effect::kVolumeSlide;
      state.volume_slide_up = up != 0;
      state.effect_speed = up != 0 ? up : static_cast<uint8_t>(xx & 0x0F);
      return false;
    }
    case 0xB:
      if (policy_.position_jump) {
        // If several channels jump in one row, the highest channel's target wins. A break in the
        // same row leaves the target in place.
        jump_target_ = xx;
        break_request_ = true;
      }
      return false;
    case 0xC: state.volume = std::min(xx, sm::kMaxVolume); return true;
    case 0xD:
      // The parameter is ignored: play goes on at row 0 of the next position.
      break_request_ = true;
      return false;
    case 0xF:
      if (policy_.speed_command == SpeedCommand::kSpeedOnly) {
        speed_ = xx;
      } else if (xx <= 0x1F) {
        speed_ = xx;
        tick_countdown_ = xx;
      } else {
        output_.tempo_request(xx);
      }
      return false;
    default:
      // 0, 4 to 8 and E have no row action here.
      return false;
  }
}

void Sequencer::run_effect(int channel) {
  ChannelState& state = channels_[channel];
  const int speed = state.effect_speed;
  switch (state.effect) {
    case Effect::kNone: return;
    case Effect::kSlideUp: {
      // Computed as int because the result can be negative: period 100 less 255 gives -155, which
      // becomes the lowest bound, or 65,381 when the policy has no bounds.
      const int next = state.period - speed;
      state.period = policy_.slide_bounds
                         ? static_cast<uint16_t>(std::max<int>(next, policy_.slide_bounds->lowest))
                         : static_cast<uint16_t>(next);
      output_.set_period(channel, state.period);
      return;
    }
    case Effect::kSlideDown: {
      const int next = state.period + speed;
      state.period = policy_.slide_bounds
                         ? static_cast<uint16_t>(std::min<int>(next, policy_.slide_bounds->highest))
                         : static_cast<uint16_t>(next);
      output_.set_period(channel, state.period);
      return;
    }
    case Effect::kSlideToNote: {
      const int target = state.target_period;
      const int next = state.slide_toward_lower ? state.period - speed : state.period + speed;
      // A step past the target lands on it: from 428 to 381 at speed 20 the periods are 408, 388,
      // 381. An effect left running passes the target again each tick and is set back to it.
      const bool reached = state.slide_toward_lower ? next <= target : next >= target;
      state.period = static_cast<uint16_t>(reached ? target : next);
      if (reached && policy_.slide_to_note_ends_at_target) state.effect = Effect::kNone;
      output_.set_period(channel, state.period);
      return;
    }
    case Effect::kVolumeSlide: {
      const int next = state.volume_slide_up ? state.volume + speed : state.volume - speed;
      // From volume 62, a step up of 3 gives 64 when clamped but leaves 62 when skipped.
      if (policy_.volume_slide_limit == VolumeSlideLimit::kClamp) {
        state.volume = static_cast<uint8_t>(std::clamp<int>(next, 0, sm::kMaxVolume));
      } else if (state.volume_slide_up ? next < sm::kMaxVolume : next >= 0) {
        state.volume = static_cast<uint8_t>(next);
      }
      output_.set_volume(channel, state.volume);
      return;
    }
  }
}

void Sequencer::advance() {
  // Row 63 ends a pattern by itself; a break or jump ends it after the current row.
  if (!break_request_ && row_ != sm::kRows - 1) {
    ++row_;
    return;
  }
  row_ = 0;
  const uint8_t length = song_.song_length();
  if (jump_target_) {
    // A jump at or beyond the song length starts the song again, as the end
    // of the order table does.
    song_position_ = *jump_target_ < length ? *jump_target_ : 0;
  } else {
    ++song_position_;
  }
  // The song wraps when the position equals the song length exactly; with a
  // length of 0 or above 128 the position runs on, and the order lookup
  // stays inside the table.
  if (song_position_ == length) song_position_ = 0;
  current_pattern_ = song_.order_entry(song_position_);
}

}  // namespace intro
