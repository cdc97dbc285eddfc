// The song's seven instruments, synthesised from nothing but oscillators,
// noise, envelopes and filters. Deterministic: the same bytes on every run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace song {

// A sample as the players hear it: 8-bit unsigned, 80h the zero level, in
// playing order (the module stores it back to front).
struct SampleData {
  std::string name;
  std::vector<uint8_t> bytes;
  int default_volume = 0;
  // Playing position at which the loop begins; the loop runs to the end.
  std::optional<int> loop_start;
};

// Sample numbers the score uses.
enum Instrument : int {
  kBass = 1,
  kPad = 2,
  kLead = 3,
  kSnare = 4,
  kBell = 5,
  kKick = 6,
  kHat = 7
};
inline constexpr int kInstrumentCount = 7;

// Pitched instruments are recorded at the rate of note 13 (period 428,
// about 8,363 Hz) with a whole number of bytes per cycle of their C, so
// note 13 plays that C: bass C2, pad C3 (a chord of root, fifth and
// octave), lead and bell C4. Powers of two keep every C about 2 cents flat,
// the instruments in tune with one another.
inline constexpr int kBassCycleBytes = 128;
inline constexpr int kPadCycleBytes = 64;
inline constexpr int kLeadCycleBytes = 32;
inline constexpr int kBellCycleBytes = 32;

// Drums are recorded at the rate of the note the score plays them at.
inline constexpr int kKickNote = 22;
inline constexpr int kSnareNote = 25;  // C-3
inline constexpr int kHatNote = 31;    // F#3

// All seven, sample 1 first.
std::vector<SampleData> synthesise_instruments();

}  // namespace song
