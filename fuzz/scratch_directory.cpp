/*
 * Both functions go through one function-local static, so the path handed out and the files
 * written share a directory; a failed write ends the run through check.
 */
#include "fuzz/scratch_directory.h"

#include "fuzz/fuzz_check.h"
#include "machine/testing/scratch_directory.h"

namespace fuzz {
namespace {

const pc::testing::ScratchDirectory& directory() {
  static const pc::testing::ScratchDirectory directory("qvn_fuzz");
  return directory;
}

}  // namespace

const std::filesystem::path& scratch_directory() { return directory().path(); }

void write_scratch_file(std::string_view name, const uint8_t* data, size_t size) {
  check(directory().write_file(name, {data, size}), "the scratch file could not be written");
}

}  // namespace fuzz
