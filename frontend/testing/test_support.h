// Helpers of the frontend's tests: a scratch directory per test, files, and
// the flat JSON objects of the event log.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "machine/testing/scratch_directory.h"

namespace frontend::testing {

namespace fs = std::filesystem;

// A fresh directory for the running test under $TMPDIR, removed however the
// test ends.
using pc::testing::ScratchDirectory;

inline std::vector<uint8_t> read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The little-endian 32-bit word at byte `at` (a WAV header's sizes).
inline uint32_t u32(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
         uint32_t{bytes[at + 3]} << 24;
}

inline std::vector<std::string> read_lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One line of the event log: a flat object of strings and numbers (numbers
// are kept as their text, so that a test sees exactly what was written).
struct JsonValue {
  bool is_string = false;
  std::string text;
  friend bool operator==(const JsonValue&, const JsonValue&) = default;
};
using JsonObject = std::map<std::string, JsonValue>;

// Parses `{"key":value,...}` with string or number values; nothing else is
// accepted (the test fails on anything else).
inline JsonObject parse_flat_json(const std::string& line) {
  JsonObject object;
  size_t at = 0;
  const auto fail = [&](const char* what) {
    ADD_FAILURE() << what << " at " << at << " in " << line;
    return JsonObject{};
  };
  const auto read_string = [&](std::string& out) {
    if (at >= line.size() || line[at] != '"') return false;
    for (++at; at < line.size() && line[at] != '"'; ++at) {
      if (line[at] == '\\') ++at;
      if (at < line.size()) out += line[at];
    }
    if (at >= line.size()) return false;
    ++at;
    return true;
  };
  if (line.empty() || line[at++] != '{') return fail("no object");
  while (at < line.size() && line[at] != '}') {
    std::string key;
    if (!read_string(key)) return fail("bad key");
    if (at >= line.size() || line[at++] != ':') return fail("no colon");
    JsonValue value;
    if (at < line.size() && line[at] == '"') {
      value.is_string = true;
      if (!read_string(value.text)) return fail("bad string");
    } else {
      while (at < line.size() && (std::isdigit(static_cast<unsigned char>(line[at])) ||
                                  line[at] == '.' || line[at] == '-')) {
        value.text += line[at++];
      }
      if (value.text.empty()) return fail("bad value");
    }
    if (!object.emplace(key, value).second) return fail("repeated key");
    if (at < line.size() && line[at] == ',') ++at;
  }
  if (at + 1 != line.size()) return fail("trailing text");
  return object;
}

}  // namespace frontend::testing
