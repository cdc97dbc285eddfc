// The console's text files: create or truncate by name, write strings and
// line ends (CR LF), close. Output passes through a 128-byte buffer that goes
// to disk when it is full and at close. Each operation returns its error
// number (0 when it went well); the program follows every one with check_io,
// which ends the program with a runtime error when it failed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "appgen/console/console.h"
#include "appgen/console/files.h"

namespace appgen {

inline constexpr int kTextBufferBytes = 128;

// Where in the program a file operation stands, reported by a runtime error
// as segment:offset in hexadecimal, the way a code address is. The program
// gives each of its file statements its own location.
struct CodeLocation {
  uint16_t segment = 0;
  uint16_t offset = 0;
};

class TextFile {
 public:
  explicit TextFile(FileSystem& files) : files_(files) {}
  // An open file is closed (without a check) when the object goes.
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Creates or truncates the file. The name is taken as the operating system
  // takes names, up to its first 0 character.
  [[nodiscard]] int Rewrite(std::string_view name);
  [[nodiscard]] int Write(std::string_view text);
  [[nodiscard]] int WriteLn();
  // Writes what the buffer holds and closes the file.
  [[nodiscard]] int Close();

 private:
  int flush();

  FileSystem& files_;
  int handle_ = -1;
  std::array<uint8_t, kTextBufferBytes> buffer_{};
  int buffered_bytes_ = 0;
};

// The runtime error exit: "Runtime error NNN at SSSS:OOOO." and exit code NNN.
[[noreturn]] void runtime_error_exit(int number, CodeLocation location);
// Ends the program with a runtime error if `result` is not 0.
void check_io(int result, CodeLocation location);

}  // namespace appgen
