// The scratch directory of this process (pc::testing::ScratchDirectory: under
// $TMPDIR, mkdtemp, mode 0700) for the files a target stages (the song module
// for the players), made on first use and removed at exit, so that fuzzers
// and replays running at once never share a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace fuzz {

const std::filesystem::path& scratch_directory();

// Writes `size` bytes as the file `name` of the scratch directory.
void write_scratch_file(std::string_view name, const uint8_t* data, size_t size);

}  // namespace fuzz
