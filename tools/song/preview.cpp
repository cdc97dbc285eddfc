#include "tools/song/preview.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "intro/music/sequencer.h"
#include "intro/music/song_source.h"

namespace song {
namespace {

namespace sm = intro::song_module;

sm::SampleEntry sample_entry(std::span<const uint8_t> module, int sample_number) {
  return sm::parse_sample_entry(
      &module[static_cast<size_t>(sample_number - 1) * sm::kSampleEntryBytes]);
}

// One channel: a sample played in playing order from its first byte, with
// the loop of its entry, linearly interpolated at the preview rate.
class Voice {
 public:
  void start(std::span<const uint8_t> module, const sm::SampleEntry& entry, uint16_t period,
             uint8_t volume) {
    module_ = module;
    data_offset_ = size_t{entry.data_position} * kSampleAlignment;
    last_index_ = entry.last_index;
    // Bound: a restart index beyond the sample loops the whole sample.
    loop_start_.reset();
    if (entry.looped()) loop_start_ = last_index_ - std::min<int>(entry.loop_restart, last_index_);
    position_ = 0;
    set_period(period);
    set_volume(volume);
    active_ = true;
  }
  void stop() { active_ = false; }
  // Bound: period 0 (a note above 36) holds the voice silent.
  void set_period(uint16_t period) {
    step_ = period == 0 ? 0 : playback_rate_hz(period) / kPreviewRateHz;
  }
  void set_volume(uint8_t volume) { volume_ = std::min<int>(volume, kMaxVolume); }

  // Next output value at the voice's volume, full scale 1.
  float next() {
    if (!active_ || step_ == 0) return 0;
    const int index = static_cast<int>(position_);
    const double fraction = position_ - index;
    const int following = index < last_index_ ? index + 1 : loop_start_.value_or(index);
    const double value = level_at(index) * (1 - fraction) + level_at(following) * fraction;
    position_ += step_;
    if (position_ >= last_index_ + 1) {
      if (loop_start_) {
        position_ =
            *loop_start_ + std::fmod(position_ - *loop_start_, last_index_ + 1 - *loop_start_);
      } else {
        active_ = false;
      }
    }
    return static_cast<float>(value * volume_ / kMaxVolume);
  }

 private:
  // -1 to 1; bytes beyond the module read as the zero level.
  double level_at(int playing_index) const {
    const size_t at = data_offset_ + static_cast<size_t>(last_index_ - playing_index);
    return at < module_.size() ? (module_[at] - 128) / 128.0 : 0.0;
  }

  std::span<const uint8_t> module_;
  size_t data_offset_ = 0;
  int last_index_ = 0;
  std::optional<int> loop_start_;
  double position_ = 0;
  double step_ = 0;
  int volume_ = 0;
  bool active_ = false;
};

// The sequencer's output: four voices, and a record of the notes started.
class PreviewMixer final : public intro::VoiceOutput {
 public:
  PreviewMixer(std::span<const uint8_t> module, std::vector<NoteStart>& notes)
      : module_(module), notes_(notes) {}

  void start_note(int channel, uint8_t sample, uint8_t /*note*/, uint16_t period,
                  uint8_t volume) override {
    notes_.push_back(NoteStart{samples_mixed_, channel, sample, period, volume});
    // Bound: a note without a sample of the table silences its channel.
    if (sample < 1 || sample > kSampleSlots) {
      voices_[channel].stop();
      return;
    }
    voices_[channel].start(module_, sample_entry(module_, sample), period, volume);
  }
  void set_period(int channel, uint16_t period) override { voices_[channel].set_period(period); }
  void set_volume(int channel, uint8_t volume) override { voices_[channel].set_volume(volume); }

  // The next output value of each channel at its own volume, full scale 1.
  std::array<float, kChannels> next() {
    std::array<float, kChannels> values{};
    for (int channel = 0; channel < kChannels; ++channel) values[channel] = voices_[channel].next();
    ++samples_mixed_;
    return values;
  }

 private:
  std::span<const uint8_t> module_;
  std::vector<NoteStart>& notes_;
  std::array<Voice, kChannels> voices_{};
  size_t samples_mixed_ = 0;
};

// The voices read the sample table; everything else the sequencer reads is
// bounded by the song source.
void check_sample_table(std::span<const uint8_t> module) {
  if (module.size() < sm::kSampleTableBytes) throw std::runtime_error("not a song module");
}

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
  check_sample_table(module);
  const auto total = static_cast<size_t>(seconds * kPreviewRateHz);
  Preview preview;
  preview.mix.reserve(total);
  PreviewMixer mixer(module, preview.notes);
  const intro::ModuleImageSong song(module);
  intro::Sequencer sequencer(intro::kGusSequencerPolicy, song, mixer);
  sequencer.start();
  for (long tick = 1; preview.mix.size() < total; ++tick) {
    // The tick that plays row 0 begins the next song position (the first
    // tick after start() plays it).
    if (sequencer.tick_countdown() == 1 && sequencer.row() == 0) preview.positions.emplace_back();
    sequencer.tick();
    const auto tick_end =
        std::min(total, static_cast<size_t>(tick * kPreviewRateHz / kTicksPerSecond));
    while (preview.mix.size() < tick_end) {
      const std::array<float, kChannels> values = mixer.next();
      float sum = 0;
      for (int channel = 0; channel < kChannels; ++channel) {
        preview.channels[channel].add(values[channel]);
        sum += values[channel];
      }
      preview.mix.push_back(sum / kChannels);
      preview.positions.back().add(preview.mix.back());
    }
  }
  return preview;
}

std::vector<float> render_note(std::span<const uint8_t> module, int sample_number, int period,
                               double seconds) {
  check_sample_table(module);
  if (sample_number < 1 || sample_number > kSampleSlots) {
    throw std::out_of_range("a sample number is 1 to 31");
  }
  if (period < 0 || period > 0xFFFF) throw std::out_of_range("a period is 0 to 65535");
  Voice voice;
  voice.start(module, sample_entry(module, sample_number), static_cast<uint16_t>(period),
              kMaxVolume);
  std::vector<float> out(static_cast<size_t>(seconds * kPreviewRateHz));
  for (float& value : out) value = voice.next();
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
