// Authoring aid: plays a song module image through a plain floating-point
// mixer (notes, sample loops, set volume and speed; other effects are
// ignored), so levels and loops can be judged without a card.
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

struct Preview {
  // The output: the four channels averaged, as the Sound Blaster mixer does.
  std::vector<float> mix;
  // Each channel at its own volume, full scale 1.
  std::array<Levels, kChannels> channels;
  // The mix over each song position played, in order.
  std::vector<Levels> positions;
};

Preview render_preview(std::span<const uint8_t> module, double seconds);

// One sample of a module played once from its first byte at `period`,
// full volume, for `seconds`.
std::vector<float> render_note(std::span<const uint8_t> module, int sample_number, int period,
                               double seconds);

// 16-bit mono PCM at the preview rate. Throws std::runtime_error on failure.
void write_wav(const std::string& path, std::span<const float> samples);

}  // namespace song
