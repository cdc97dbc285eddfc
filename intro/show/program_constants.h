// Figures of the intro program that several of its subsystems rely on.
#pragma once

#include <cstdint>

namespace intro {

// The program's memory block after its shrink at start-up, in paragraphs;
// the players and the maze allocate from what DOS has beyond it.
inline constexpr uint16_t kProgramParagraphs = 18125;

// The scratch file the driver stages the song module in and the players load
// it from, zero-terminated as DOS wants it.
inline constexpr char kScratchFileName[12] = "distort.tbm";

// The staged module, byte for byte the song module image the program carries.
inline constexpr uint16_t kSongModuleBytes = 0xA970;  // 43,376

}  // namespace intro
