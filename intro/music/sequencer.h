// The pattern sequencer that both players carry: once per player tick it
// walks the order table and the 64 rows of each pattern and runs the effect
// commands, and it sends its results to the player's output as voice events.
// The points where the two players' copies differ are named in a policy.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "intro/music/song_module_format.h"
#include "intro/music/song_source.h"

namespace intro {

// Where the sequencer's events go: the Gravis UltraSound player's card
// voices, or the Sound Blaster player's mixer channels. Channels are 0 to 3.
// Values an output must bound itself: `sample` may be 0 or above 31 when a
// module names no sample (it should then silence the channel); `note` may be
// above 36 (its period is then 0); a period may be any 16-bit value (slides
// without bounds, a slide to note toward period 0). Volumes are always 0
// to 64.
class VoiceOutput {
 public:
  virtual ~VoiceOutput() = default;
  // The sample plays from its first byte in playing order, with the loop of
  // its sample entry.
  virtual void start_note(int channel, uint8_t sample, uint8_t note, uint16_t period,
                          uint8_t volume) = 0;
  virtual void set_period(int channel, uint16_t period) = 0;
  virtual void set_volume(int channel, uint8_t volume) = 0;
  // Command F with a parameter of 20h or more, under a policy that turns it
  // into a tempo (ticks per second = 2 x tempo / 5).
  virtual void tempo_request(uint8_t tempo) { (void)tempo; }
  // Command 9, under a policy that has it.
  virtual void sample_offset(int channel, uint8_t parameter) {
    (void)channel;
    (void)parameter;
  }
};

enum class VolumeSlideLimit : uint8_t {
  // The result is held within 0 to 64.
  kClamp,
  // A step is made only if its result stays below 64 (up) or at 0 or above
  // (down); otherwise the volume does not change.
  kSkipOutOfRange,
};

enum class SpeedCommand : uint8_t {
  // F sets speed := parameter, for any parameter.
  kSpeedOnly,
  // F with 1Fh or less sets speed and tick countdown; 20h or more is a
  // tempo request.
  kSpeedOrTempo,
};

struct PeriodBounds {
  uint16_t lowest = 0;
  uint16_t highest = 0;
};

struct SequencerPolicy {
  // Ticks per row until the song sets a speed.
  uint16_t starting_speed = 6;
  // Bounds of slide up (lowest) and slide down (highest); without them the
  // period wraps as a 16-bit value.
  std::optional<PeriodBounds> slide_bounds;
  // Command 3 with note 0: true keeps the last target and direction at the
  // new effect speed; false does nothing for the channel (no slide runs).
  bool slide_to_note_without_note_keeps_target = false;
  // A slide to note that reaches its target: true ends the effect, false
  // keeps it running at the target.
  bool slide_to_note_ends_at_target = false;
  VolumeSlideLimit volume_slide_limit = VolumeSlideLimit::kSkipOutOfRange;
  // Command B (position jump) acts.
  bool position_jump = true;
  // Command 9 (sample offset) reaches the output.
  bool sample_offset = true;
  SpeedCommand speed_command = SpeedCommand::kSpeedOrTempo;
  // A cell with note 0 and a sample number sets the channel's volume to that
  // sample's default volume.
  bool note_zero_takes_sample_volume = true;
  // A row with a command but no note sends the channel's volume to the
  // output after the command's row action. Without this, such a row sends
  // the volume only when it changed it (default volume, command C).
  bool row_without_note_sends_volume = false;
};

inline constexpr SequencerPolicy kGusSequencerPolicy{
    .starting_speed = 3,
    .slide_bounds = PeriodBounds{108, 906},
    .slide_to_note_without_note_keeps_target = true,
    .slide_to_note_ends_at_target = true,
    .volume_slide_limit = VolumeSlideLimit::kClamp,
    .position_jump = false,
    .sample_offset = false,
    .speed_command = SpeedCommand::kSpeedOnly,
    .note_zero_takes_sample_volume = false,
    .row_without_note_sends_volume = true,
};

inline constexpr SequencerPolicy kSbSequencerPolicy{
    .starting_speed = 6,
    .slide_bounds = std::nullopt,
    .slide_to_note_without_note_keeps_target = false,
    .slide_to_note_ends_at_target = false,
    .volume_slide_limit = VolumeSlideLimit::kSkipOutOfRange,
    .position_jump = true,
    .sample_offset = true,
    .speed_command = SpeedCommand::kSpeedOrTempo,
    .note_zero_takes_sample_volume = true,
    .row_without_note_sends_volume = false,
};

enum class Effect : uint8_t { kNone, kSlideUp, kSlideDown, kSlideToNote, kVolumeSlide };

struct ChannelState {
  uint16_t period = 0;
  uint8_t volume = song_module::kMaxVolume;
  // The sample number of the last note.
  uint8_t sample = 0;
  Effect effect = Effect::kNone;
  // The parameter the running effect uses each tick (for the volume slide,
  // the nibble that applies).
  uint8_t effect_speed = 0;
  bool volume_slide_up = false;
  uint16_t target_period = 0;
  bool slide_toward_lower = false;
};

class Sequencer {
 public:
  Sequencer(const SequencerPolicy& policy, const SongSource& song, VoiceOutput& output)
      : policy_(policy), song_(song), output_(output) {}

  // Song position 0, row 0, no break request, the policy's starting speed,
  // tick countdown 1 (the first tick plays row 0), current pattern from the
  // first order entry, every channel at period 0, volume 64, no effect.
  void start();
  // One player tick: a row when the countdown reaches 0, else the running
  // effects of channels 0 to 3.
  void tick();

  uint16_t song_position() const { return song_position_; }
  uint8_t current_pattern() const { return current_pattern_; }
  int row() const { return row_; }
  uint16_t speed() const { return speed_; }
  uint16_t tick_countdown() const { return tick_countdown_; }
  const ChannelState& channel(int index) const { return channels_[index]; }

 private:
  void play_row();
  // Returns whether the action wrote the channel's volume.
  bool row_action(int channel, const song_module::Cell& cell);
  void run_effect(int channel);
  void advance();

  SequencerPolicy policy_;
  const SongSource& song_;
  VoiceOutput& output_;

  uint16_t song_position_ = 0;
  uint8_t current_pattern_ = 0;
  int row_ = 0;
  uint16_t speed_ = 0;
  uint16_t tick_countdown_ = 1;
  bool break_request_ = false;
  std::optional<uint8_t> jump_target_;
  std::array<ChannelState, song_module::kChannels> channels_{};
};

}  // namespace intro
