#include "tools/song/instruments.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "tools/song/song_format.h"
#include "tools/song/synth_math.h"

namespace song {
namespace {

// Loudest point of every sample, out of 127: cards that sum their voices
// keep some headroom, and the channel volumes do the balancing.
constexpr double kPeakLevel = 100.0;

// Sample lengths in bytes. Together they hold 33,648 bytes, which with the
// 16-byte alignment of each sample makes the module 43,376 bytes.
constexpr int kBassBytes = 2060;
constexpr int kPadBytes = 12096;
constexpr int kLeadBytes = 5288;
constexpr int kSnareBytes = 4001;
constexpr int kBellBytes = 4514;
constexpr int kKickBytes = 3800;
constexpr int kHatBytes = 1889;

// 8-bit unsigned bytes, the signal's loudest point at kPeakLevel.
std::vector<uint8_t> quantise(const std::vector<double>& signal) {
  double peak = 0;
  for (double x : signal) peak = std::max(peak, std::fabs(x));
  std::vector<uint8_t> bytes;
  bytes.reserve(signal.size());
  for (double x : signal) {
    const long level = peak > 0 ? std::lround(x / peak * kPeakLevel) : 0;
    bytes.push_back(static_cast<uint8_t>(128 + level));
  }
  std::fill_n(bytes.begin(), kSilentLeadInBytes, uint8_t{0x80});
  return bytes;
}

// In the voices below, time t counts bytes from the end of the silent lead-in.

// From `from` to `to` over `duration`, then `to`; with a power of 2 or more
// it arrives with zero slope, so that nothing changes abruptly.
double settle(double t, double duration, double from, double to, int power) {
  if (t >= duration) return to;
  double shape = 1;
  for (int i = 0; i < power; ++i) shape *= 1.0 - t / duration;
  return to + (from - to) * shape;
}

// Raised-cosine rise from 0 (at t = 0 and before) to 1 (at `duration`).
double rise(double t, double duration) {
  if (t <= 0) return 0;
  if (t >= duration) return 1;
  return 0.5 - 0.5 * sine(kPi * t / duration + kPi / 2);
}

// 1, falling to 0 over the last `fade` bytes of a sample of `length` bytes.
double tail_fade(int index, int length, int fade) {
  return 1.0 - rise(index - (length - fade), fade);
}

// Phase of a partial with a whole number of cycles in `loop_bytes`, from
// integers, so that byte t + loop_bytes repeats byte t exactly.
double loop_phase(long cycles, long t, long loop_bytes) {
  return kTwoPi * static_cast<double>((cycles * t) % loop_bytes) / static_cast<double>(loop_bytes);
}

// Gain of a two-pole low-pass at `frequency`, both in the same unit.
double lowpass_gain(double frequency, double cutoff, double resonance) {
  const double r = frequency / cutoff;
  const double real = 1.0 - r * r;
  const double imaginary = r / resonance;
  return 1.0 / std::sqrt(real * real + imaginary * imaginary);
}

// White noise from a fixed seed (xorshift), uniform in -1 to 1.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed) {}
  double next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483647.5 - 1.0;
  }

 private:
  uint32_t state_;
};

class HighPass {
 public:
  HighPass(double cutoff_hz, double rate_hz) : alpha_(1.0 / (1.0 + kTwoPi * cutoff_hz / rate_hz)) {}
  double operator()(double x) {
    output_ = alpha_ * (output_ + x - input_);
    input_ = x;
    return output_;
  }

 private:
  double alpha_;
  double input_ = 0;
  double output_ = 0;
};

class LowPass {
 public:
  LowPass(double cutoff_hz, double rate_hz) {
    const double w = kTwoPi * cutoff_hz / rate_hz;
    beta_ = w / (1.0 + w);
  }
  double operator()(double x) {
    output_ += beta_ * (x - output_);
    return output_;
  }

 private:
  double beta_ = 0;
  double output_ = 0;
};

// An oscillator whose frequency may change from byte to byte.
class Oscillator {
 public:
  double advance(double frequency_hz, double rate_hz) {
    const double value = sine(phase_);
    phase_ += kTwoPi * frequency_hz / rate_hz;
    if (phase_ >= kTwoPi) phase_ -= kTwoPi;
    return value;
  }
  // Square wave of the same phase.
  double advance_square(double frequency_hz, double rate_hz) {
    const double value = phase_ < kPi ? 1.0 : -1.0;
    advance(frequency_hz, rate_hz);
    return value;
  }

 private:
  double phase_ = 0;
};

// A looped sample of `length` bytes: the lead-in, the attack, and a loop of
// `loop_bytes` at the end. `voice(t)` has settled by `settle_bytes` and is
// periodic in `loop_bytes` from then on, which must be at least one byte
// before the loop (one player starts its loop a byte early).
template <typename Voice>
SampleData looped(std::string name, int volume, int length, int settle_bytes, int loop_bytes,
                  Voice voice) {
  if (kSilentLeadInBytes + settle_bytes >= length - loop_bytes) {
    throw std::logic_error(name + " settles inside its loop");
  }
  std::vector<double> signal(static_cast<size_t>(length), 0.0);
  for (int i = kSilentLeadInBytes; i < length; ++i) signal[i] = voice(i - kSilentLeadInBytes);
  return SampleData{std::move(name), quantise(signal), volume, length - loop_bytes};
}

// A one-shot sample of `length` bytes; `voice(t, seconds)` for each byte
// after the lead-in, in order.
template <typename Voice>
SampleData one_shot(std::string name, int volume, int length, double rate_hz, Voice voice) {
  std::vector<double> signal(static_cast<size_t>(length), 0.0);
  for (int i = kSilentLeadInBytes; i < length; ++i) {
    const int t = i - kSilentLeadInBytes;
    signal[i] = voice(t, t / rate_hz) * tail_fade(i, length, length / 5);
  }
  return SampleData{std::move(name), quantise(signal), volume, std::nullopt};
}

// Plucked synth bass: a saw with a strong fundamental through a resonant
// low-pass that closes from the 18th to the 6th harmonic.
SampleData bass() {
  constexpr int kSettle = 1700;
  return looped("bass", 28, kBassBytes, kSettle, 2 * kBassCycleBytes, [](int t) {
    const double cutoff = settle(t, kSettle, 18.0, 6.0, 2);
    double sum = 0;
    for (int k = 1; k <= 40; ++k) {
      const double sign = k % 2 == 1 ? 1.0 : -1.0;
      const double weight = (k == 1 ? 1.6 : 1.0) / k;
      sum += sign * weight * lowpass_gain(k, cutoff, 1.6) * sine(loop_phase(k, t, kBassCycleBytes));
    }
    return sum * rise(t, 24) * settle(t, kSettle, 1.0, 0.7, 2);
  });
}

// Warm string pad holding an open chord (root, fifth, octave) so that one
// channel carries the harmony under any third. Above the root's fundamental
// every partial has two neighbours one cycle per loop away: a slow ensemble
// shimmer that still repeats exactly. The filter opens as the pad swells.
SampleData pad() {
  constexpr int kLoopBytes = 8192;
  constexpr long kRootCycles = kLoopBytes / kPadCycleBytes;
  constexpr int kSettle = 3800;
  struct Partial {
    long cycles;
    double pitch;  // in root fundamentals
    double gain;
    double phase;
  };
  struct Voice {
    long numerator;
    long denominator;
    double gain;
  };
  std::vector<Partial> partials;
  Noise phases(0x5eed2);
  for (const Voice& v : {Voice{1, 1, 1.0}, Voice{3, 2, 0.7}, Voice{2, 1, 0.55}}) {
    for (long h = 1;; ++h) {
      const double pitch =
          static_cast<double>(v.numerator * h) / static_cast<double>(v.denominator);
      if (pitch > 10.0) break;
      const long centre = kRootCycles * v.numerator * h / v.denominator;
      const double gain = v.gain / static_cast<double>(h);
      if (pitch >= 1.5) {
        // Wider spread higher up, where a cycle per loop is fewer cents.
        const long spread = centre < 600 ? 1 : centre < 900 ? 2 : 3;
        const double side = pitch < 3.0 ? 0.3 : 0.5;
        partials.push_back({centre - spread, pitch, side * gain, kPi * phases.next()});
        partials.push_back({centre + spread, pitch, side * gain, kPi * phases.next()});
      }
      partials.push_back({centre, pitch, gain, kPi * phases.next()});
    }
  }
  return looped("pad", 32, kPadBytes, kSettle, kLoopBytes, [partials](int t) {
    const double cutoff = settle(t, kSettle, 2.5, 5.0, 2);
    double sum = 0;
    for (const Partial& p : partials) {
      sum += p.gain * lowpass_gain(p.pitch, cutoff, 0.8) *
             sine(loop_phase(p.cycles, t, kLoopBytes) + p.phase);
    }
    return sum * rise(t, kSettle);
  });
}

// Lead: between saw and square, a filter that settles after the attack, and
// a vibrato that sets in late; the loop holds one vibrato cycle.
SampleData lead() {
  constexpr int kLoopBytes = 112 * kLeadCycleBytes;
  constexpr int kSettle = 1600;
  // Phase swing for a frequency swing of 0.7 % (12 cents) either way.
  constexpr double kVibratoRadians = 0.007 * (kLoopBytes / kLeadCycleBytes);
  return looped("lead", 44, kLeadBytes, kSettle, kLoopBytes, [](int t) {
    const double cutoff = settle(t, kSettle, 11.0, 5.5, 2);
    const double depth = kVibratoRadians * rise(t - 700, kSettle - 700);
    const double theta = loop_phase(kLoopBytes / kLeadCycleBytes, t, kLoopBytes) +
                         depth * sine(loop_phase(1, t, kLoopBytes));
    double sum = 0;
    for (int k = 1; k <= 12; ++k) {
      const double weight = (k % 2 == 1 ? 1.0 : 0.5) / k;
      sum += weight * lowpass_gain(k, cutoff, 1.3) * sine(k * theta);
    }
    return sum * rise(t, 40) * settle(t, kSettle, 1.0, 0.8, 2);
  });
}

// Glassy bell: frequency modulation at three times the pitch, its index and
// loudness decaying together, with a short tine two octaves up. It settles to
// a soft ring that the score ends or cuts.
SampleData bell() {
  constexpr int kSettle = 4200;
  return looped("bell", 40, kBellBytes, kSettle, 4 * kBellCycleBytes, [](int t) {
    const double theta = loop_phase(1, t, kBellCycleBytes);
    const double index = settle(t, kSettle, 1.3, 0.3, 3);
    const double tine = 0.35 * settle(t, 500, 1.0, 0.0, 3) * sine(4 * theta);
    const double body = sine(theta + index * sine(3 * theta));
    return (body + tine) * rise(t, 6) * settle(t, kSettle, 1.0, 0.2, 3);
  });
}

// Kick: a sine falling from about 420 Hz to 47 Hz, a click of noise, and a
// little saturation for punch.
SampleData kick() {
  const double rate_hz = playback_rate_hz(period_for_note(kKickNote));
  Oscillator body;
  Noise click(0x6b1c);
  return one_shot("kick", 56, kKickBytes, rate_hz, [=](int t, double s) mutable {
    const double frequency = 47 + 115 * exponential(-s / 0.028) + 260 * exponential(-s / 0.0035);
    const double x =
        body.advance(frequency, rate_hz) + 0.3 * click.next() * exponential(-s / 0.0012);
    return hyperbolic_tangent(1.8 * x * rise(t, 6) * exponential(-s / 0.16));
  });
}

// Snare: two drum-head modes and a longer burst of band-limited noise.
SampleData snare() {
  const double rate_hz = playback_rate_hz(period_for_note(kSnareNote));
  Oscillator head;
  Oscillator overtone;
  Noise noise(0x5a4e);
  HighPass noise_high(900, rate_hz);
  LowPass noise_low(7000, rate_hz);
  return one_shot("snare", 48, kSnareBytes, rate_hz, [=](int t, double s) mutable {
    const double tone =
        0.75 * head.advance(185 + 70 * exponential(-s / 0.008), rate_hz) * exponential(-s / 0.045) +
        0.35 * overtone.advance(330, rate_hz) * exponential(-s / 0.025);
    const double rattle = 1.1 * noise_low(noise_high(noise.next())) * exponential(-s / 0.08);
    return hyperbolic_tangent(1.4 * (tone + rattle) * rise(t, 4));
  });
}

// Hi-hat: six square waves at unrelated pitches (the metal) and noise,
// through a two-stage high-pass, decaying fast.
SampleData hat() {
  const double rate_hz = playback_rate_hz(period_for_note(kHatNote));
  static constexpr std::array<double, 6> kMetalHz = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
  std::array<Oscillator, 6> metal{};
  Noise noise(0x4a7);
  HighPass first(7000, rate_hz);
  HighPass second(7000, rate_hz);
  return one_shot("hat", 32, kHatBytes, rate_hz, [=](int t, double s) mutable {
    double squares = 0;
    for (size_t i = 0; i < metal.size(); ++i)
      squares += metal[i].advance_square(kMetalHz[i], rate_hz);
    const double x = 0.55 * squares / 6 + 0.8 * noise.next();
    return second(first(x)) * rise(t, 2) * exponential(-s / 0.032);
  });
}

}  // namespace

std::vector<SampleData> synthesise_instruments() {
  std::vector<SampleData> samples;
  samples.push_back(bass());
  samples.push_back(pad());
  samples.push_back(lead());
  samples.push_back(snare());
  samples.push_back(bell());
  samples.push_back(kick());
  samples.push_back(hat());
  return samples;
}

}  // namespace song
