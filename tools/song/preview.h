// Authoring aid: plays a song module image with the players' own sequencer
// (the Gravis UltraSound player's policy, 50 ticks a second) into a plain
// floating-point mixer, so levels and loops can be judged without a card.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/song/song_format.h"

namespace song {

inline constexpr int kPreviewRateHz = 44100;
inline constexpr int kTicksPerSecond = 50;

struct Levels {
  double peak = 0;
  double sum_of_squares = 0;
  size_t count = 0;
  void add(double value);
  double rms() const;
};

// A note as the sequencer started it.
struct NoteStart {
  // Index in the mix of the first output sample the note sounds in.
  size_t at_sample = 0;
  int channel = 0;
  int sample = 0;
  int period = 0;
  int volume = 0;
  friend bool operator==(const NoteStart&, const NoteStart&) = default;
};

struct Preview {
  // The output: the four channels averaged, as the Sound Blaster mixer does.
  std::vector<float> mix;
  // Each channel at its own volume, full scale 1.
  std::array<Levels, kChannels> channels;
  // The mix over each song position played, in order.
  std::vector<Levels> positions;
  // Every note the sequencer started, in playing order.
  std::vector<NoteStart> notes;
};

// Throws std::runtime_error if `module` is too short to hold a sample table.
Preview render_preview(std::span<const uint8_t> module, double seconds);

// One sample of a module played once from its first byte at `period`,
// full volume, for `seconds`.
std::vector<float> render_note(std::span<const uint8_t> module, int sample_number, int period,
                               double seconds);

// 16-bit mono PCM at the preview rate. Throws std::runtime_error on failure.
void write_wav(const std::string& path, std::span<const float> samples);

}  // namespace song
