// Layout figures of the song module and the pitch of its notes, shared by
// the writer, the preview and the tests.
#pragma once

#include <cstdint>

namespace song {

inline constexpr int kChannels = 4;
inline constexpr int kRowsPerPattern = 64;
inline constexpr int kCellBytes = 4;
inline constexpr int kPatternBytes = kRowsPerPattern * kChannels * kCellBytes;  // 1024
inline constexpr int kSampleSlots = 31;
inline constexpr int kSampleEntryBytes = 10;
inline constexpr int kSongLengthOffset = 0x136;
inline constexpr int kHighestPatternOffset = 0x137;
inline constexpr int kOrderOffset = 0x138;
inline constexpr int kOrderEntries = 128;
inline constexpr int kUnreadBytesOffset = 0x1B8;
inline constexpr int kPatternsOffset = 0x1C0;
inline constexpr int kMaxPatterns = 63;
inline constexpr int kMaxSampleBytes = 32768;
inline constexpr int kMaxNote = 36;
inline constexpr int kMaxVolume = 64;
inline constexpr int kSampleAlignment = 16;
inline constexpr int kSilentLeadInBytes = 4;  // every sample starts with four bytes of 80h

// Period of note 1 to 36 (C of the lowest octave first).
int period_for_note(int note);

// Rate at which a sample plays at a period: 428 (note 13, C of the second
// octave) gives about 8,363 Hz.
double playback_rate_hz(int period);

}  // namespace song
