// `intro --export-mod FILE`: the song the intro carries, written as a
// standard module.
#pragma once

#include <filesystem>
#include <iosfwd>

namespace frontend {

// Writes the file; gives the exit code: 0, or 1 after a message on `err`
// when the file cannot be written (nothing of it is left then).
int export_song_module(const std::filesystem::path& file, std::ostream& err);

}  // namespace frontend
