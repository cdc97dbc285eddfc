// The synthesised instruments play in tune: each pitched sample, written into
// a module and rendered at a note, sounds that note.
#include "tools/song/instruments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "tools/song/module_writer.h"
#include "tools/song/preview.h"
#include "tools/song/song_format.h"

namespace song {
namespace {

const std::vector<uint8_t>& module_of_instruments() {
  static const std::vector<uint8_t> module = [] {
    Score score;
    score.order = {0};
    score.patterns.resize(1);
    return build_module(score, synthesise_instruments());
  }();
  return module;
}

double equal_tempered_hz(int midi_note) { return 440.0 * std::pow(2.0, (midi_note - 69) / 12.0); }

double cents(double hz, double reference_hz) { return 1200.0 * std::log2(hz / reference_hz); }

// Fundamental by the cumulative mean normalised difference (autocorrelation
// that does not fall for octave errors): the first clear dip, refined by a
// parabola through its neighbours.
double fundamental_hz(std::span<const float> x) {
  const int lag_max = kPreviewRateHz / 40;
  const size_t window = x.size() - static_cast<size_t>(lag_max);
  std::vector<double> difference(static_cast<size_t>(lag_max) + 1, 0.0);
  double running = 0;
  for (int lag = 1; lag <= lag_max; ++lag) {
    double sum = 0;
    for (size_t i = 0; i < window; ++i) {
      const double d = x[i] - x[i + static_cast<size_t>(lag)];
      sum += d * d;
    }
    running += sum;
    difference[lag] = sum * lag / running;
  }
  for (int lag = 2; lag < lag_max; ++lag) {
    if (difference[lag] < 0.1 && difference[lag] <= difference[lag - 1] &&
        difference[lag] <= difference[lag + 1]) {
      const double a = difference[lag - 1], b = difference[lag], c = difference[lag + 1];
      const double shift = (a - c) / (2 * (a - 2 * b + c));
      return kPreviewRateHz / (lag + shift);
    }
  }
  return 0;
}

// Magnitude of one frequency in a Hann-windowed stretch (Goertzel).
double magnitude_at(std::span<const float> x, double hz) {
  const double w = 2 * std::numbers::pi * hz / kPreviewRateHz;
  double s1 = 0, s2 = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) /
                                             static_cast<double>(x.size()));
    const double s = x[i] * hann + 2 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  return std::sqrt(s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2);
}

// The sustained part of a note: 0.6 s in, past every attack.
std::vector<float> sustain(int sample_number, int note) {
  std::vector<float> rendered =
      render_note(module_of_instruments(), sample_number, period_for_note(note), 1.0);
  return std::vector<float>(rendered.begin() + kPreviewRateHz * 6 / 10, rendered.end());
}

struct PitchCase {
  int sample;
  int note;
  int midi_note;  // what the note should sound
};

void PrintTo(const PitchCase& c, std::ostream* out) {
  *out << "sample " << c.sample << " note " << c.note;
}

class InstrumentPitch : public ::testing::TestWithParam<PitchCase> {};

TEST_P(InstrumentPitch, NoteSoundsItsPitch) {
  const PitchCase c = GetParam();
  const double hz = fundamental_hz(sustain(c.sample, c.note));
  // The period table is itself a few cents off equal temperament.
  EXPECT_NEAR(cents(hz, equal_tempered_hz(c.midi_note)), 0.0, 8.0) << hz << " Hz";
}

INSTANTIATE_TEST_SUITE_P(PitchedInstruments, InstrumentPitch,
                         ::testing::Values(PitchCase{kBass, 13, 36},   // C-2: C2
                                           PitchCase{kBass, 20, 43},   // G-2: G2, the opening
                                           PitchCase{kBass, 10, 33},   // A1
                                           PitchCase{kBass, 34, 57},   // A3
                                           PitchCase{kLead, 13, 60},   // C-2: C4
                                           PitchCase{kLead, 34, 81},   // A5
                                           PitchCase{kLead, 22, 69},   // A4
                                           PitchCase{kBell, 30, 77},   // F-3: F5, the opening
                                           PitchCase{kBell, 17, 64},   // E-2: E4
                                           PitchCase{kBell, 36, 83}),  // B-3: B5
                         [](const ::testing::TestParamInfo<PitchCase>& param_info) {
                           return "sample" + std::to_string(param_info.param.sample) + "_note" +
                                  std::to_string(param_info.param.note);
                         });

// The pad holds a chord on one channel: root, fifth and octave, no third, so
// that it serves major and minor harmony alike.
TEST(PadChord, NoteSoundsRootFifthAndOctaveWithoutAThird) {
  for (const auto& [note, midi_root] : {std::pair{22, 57}, std::pair{18, 53}, std::pair{13, 48}}) {
    const std::vector<float> x = sustain(kPad, note);
    const double root = magnitude_at(x, equal_tempered_hz(midi_root));
    EXPECT_GT(magnitude_at(x, equal_tempered_hz(midi_root + 7)), 0.3 * root) << note;
    EXPECT_GT(magnitude_at(x, equal_tempered_hz(midi_root + 12)), 0.3 * root) << note;
    for (int interval : {-1, 1, 3, 4, 6, 10, 11}) {
      EXPECT_LT(magnitude_at(x, equal_tempered_hz(midi_root + interval)), 0.1 * root)
          << note << " + " << interval;
    }
    // The root is the chord's lowest tone.
    for (int interval : {-12, -7, -5}) {
      EXPECT_LT(magnitude_at(x, equal_tempered_hz(midi_root + interval)), 0.1 * root)
          << note << " " << interval;
    }
  }
}

}  // namespace
}  // namespace song
