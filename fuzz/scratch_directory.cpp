#include "fuzz/scratch_directory.h"

#include <fstream>

#include "frontend/session/private_directory.h"
#include "fuzz/fuzz_check.h"

namespace fuzz {

const std::filesystem::path& scratch_directory() {
  static const frontend::PrivateDirectory directory;
  return directory.path();
}

void write_scratch_file(std::string_view name, const uint8_t* data, size_t size) {
  std::ofstream out(scratch_directory() / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  check(static_cast<bool>(out), "the scratch file could not be written");
}

}  // namespace fuzz
