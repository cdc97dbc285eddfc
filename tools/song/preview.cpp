#include "tools/song/preview.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace song {
namespace {

int word_at(std::span<const uint8_t> module, size_t offset) {
  return module[offset] | module[offset + 1] << 8;
}

struct Entry {
  size_t data_offset = 0;
  int last_index = 0;
  int volume = 0;
  int loop_restart = 0;
  bool looped = false;
};

Entry entry_at(std::span<const uint8_t> module, int sample_number) {
  const size_t at = static_cast<size_t>(sample_number - 1) * kSampleEntryBytes;
  return Entry{static_cast<size_t>(word_at(module, at)) * kSampleAlignment, word_at(module, at + 2),
               module[at + 4], word_at(module, at + 6), word_at(module, at + 8) != 0};
}

class Voice {
 public:
  void start(const Entry& entry, int period, int volume) {
    entry_ = entry;
    position_ = 0;
    step_ = playback_rate_hz(period) / kPreviewRateHz;
    volume_ = volume;
    active_ = true;
  }
  void set_volume(int volume) { volume_ = volume; }

  // Next output value, full scale 1, with linear interpolation.
  float next(std::span<const uint8_t> module) {
    if (!active_) return 0;
    const int index = static_cast<int>(position_);
    const double fraction = position_ - index;
    const int following = index < entry_.last_index ? index + 1
                          : entry_.looped           ? loop_start()
                                                    : index;
    const double value =
        byte_at(module, index) * (1 - fraction) + byte_at(module, following) * fraction;
    position_ += step_;
    if (position_ > entry_.last_index + 1) {
      if (entry_.looped) {
        position_ -= entry_.loop_restart + 1;
      } else {
        active_ = false;
      }
    }
    return static_cast<float>(value * volume_ / kMaxVolume);
  }

 private:
  int loop_start() const { return entry_.last_index - entry_.loop_restart; }
  double byte_at(std::span<const uint8_t> module, int playing_index) const {
    const size_t at = entry_.data_offset + static_cast<size_t>(entry_.last_index - playing_index);
    return at < module.size() ? (module[at] - 128) / 128.0 : 0.0;
  }

  Entry entry_;
  double position_ = 0;
  double step_ = 0;
  int volume_ = 0;
  bool active_ = false;
};

}  // namespace

void Levels::add(double value) {
  peak = std::max(peak, std::fabs(value));
  sum_of_squares += value * value;
  ++count;
}

double Levels::rms() const {
  return count == 0 ? 0 : std::sqrt(sum_of_squares / static_cast<double>(count));
}

Preview render_preview(std::span<const uint8_t> module, double seconds) {
  if (module.size() < kPatternsOffset) throw std::runtime_error("not a song module");
  const int song_length = module[kSongLengthOffset];
  const size_t patterns = module[kHighestPatternOffset] + 1u;
  if (song_length == 0 || module.size() < kPatternsOffset + patterns * kPatternBytes) {
    throw std::runtime_error("not a song module");
  }
  const auto total = static_cast<size_t>(seconds * kPreviewRateHz);
  Preview preview;
  preview.mix.reserve(total);
  std::array<Voice, kChannels> voices{};
  int speed = 6;
  int countdown = 1;
  int position = 0;
  int row = 0;
  long tick = 0;
  while (preview.mix.size() < total) {
    if (--countdown == 0) {
      if (row == 0) preview.positions.emplace_back();
      const size_t pattern = std::min<size_t>(module[kOrderOffset + position], patterns - 1);
      for (int channel = 0; channel < kChannels; ++channel) {
        const size_t at = kPatternsOffset + pattern * kPatternBytes +
                          static_cast<size_t>((row * kChannels + channel) * kCellBytes);
        const int note = module[at];
        const int sample = module[at + 1];
        const int command = module[at + 2];
        const int parameter = module[at + 3];
        if (note >= 1 && note <= kMaxNote && sample >= 1 && sample <= kSampleSlots) {
          const Entry entry = entry_at(module, sample);
          voices[channel].start(entry, period_for_note(note), std::min(entry.volume, kMaxVolume));
        }
        if (command == 0xC) voices[channel].set_volume(std::min(parameter, kMaxVolume));
        if (command == 0xF && parameter > 0 && parameter < 0x20) speed = parameter;
      }
      if (++row == kRowsPerPattern) {
        row = 0;
        if (++position == song_length) position = 0;
      }
      countdown = speed;
    }
    ++tick;
    const auto tick_end =
        std::min(total, static_cast<size_t>(tick * kPreviewRateHz / kTicksPerSecond));
    while (preview.mix.size() < tick_end) {
      float sum = 0;
      for (int channel = 0; channel < kChannels; ++channel) {
        const float value = voices[channel].next(module);
        preview.channels[channel].add(value);
        sum += value;
      }
      preview.mix.push_back(sum / kChannels);
      preview.positions.back().add(preview.mix.back());
    }
  }
  return preview;
}

std::vector<float> render_note(std::span<const uint8_t> module, int sample_number, int period,
                               double seconds) {
  Voice voice;
  voice.start(entry_at(module, sample_number), period, kMaxVolume);
  std::vector<float> out(static_cast<size_t>(seconds * kPreviewRateHz));
  for (float& value : out) value = voice.next(module);
  return out;
}

void write_wav(const std::string& path, std::span<const float> samples) {
  std::ofstream out(path, std::ios::binary);
  auto put = [&out](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  const auto data_bytes = static_cast<uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  put(36 + data_bytes, 4);
  out.write("WAVEfmt ", 8);
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(kPreviewRateHz, 4);
  put(kPreviewRateHz * 2, 4);
  put(2, 2);
  put(16, 2);
  out.write("data", 4);
  put(data_bytes, 4);
  for (float value : samples) {
    const long level = std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f);
    put(static_cast<uint32_t>(level) & 0xFFFF, 2);
  }
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace song
