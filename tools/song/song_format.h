// Layout figures of the song module and the pitch of its notes, shared by
// the writer, the preview and the tests. The layout and the period table are
// the players' own (intro/music/song_module_format.h), here as ints.
#pragma once

#include <cstdint>

#include "intro/music/song_module_format.h"

namespace song {

namespace format = intro::song_module;

inline constexpr int kChannels = format::kChannels;
inline constexpr int kRowsPerPattern = format::kRows;
inline constexpr int kCellBytes = static_cast<int>(format::kCellBytes);
inline constexpr int kPatternBytes = static_cast<int>(format::kPatternBytes);  // 1024
inline constexpr int kSampleSlots = format::kSampleEntries;
inline constexpr int kSampleEntryBytes = static_cast<int>(format::kSampleEntryBytes);
inline constexpr int kSongLengthOffset = static_cast<int>(format::kSongLengthOffset);
inline constexpr int kHighestPatternOffset = static_cast<int>(format::kHighestPatternOffset);
inline constexpr int kOrderOffset = static_cast<int>(format::kOrderTableOffset);
inline constexpr int kOrderEntries = format::kOrderEntries;
inline constexpr int kUnreadBytesOffset = 0x1B8;
inline constexpr int kPatternsOffset = static_cast<int>(format::kPatternsOffset);
inline constexpr int kMaxPatterns = 63;
inline constexpr int kMaxSampleBytes = 32768;
inline constexpr int kMaxNote = format::kMaxNote;
inline constexpr int kMaxVolume = format::kMaxVolume;
inline constexpr int kSampleAlignment = 16;
inline constexpr int kSilentLeadInBytes = 4;  // every sample starts with four bytes of 80h

// Period of note 1 to 36 (C of the lowest octave first).
int period_for_note(int note);

// Rate at which a sample plays at a period: 428 (note 13, C of the second
// octave) gives about 8,363 Hz.
double playback_rate_hz(int period);

}  // namespace song
