// Reads a crunched screen as its operations, for tests that check what the
// bytes say rather than what they draw. A run cut off by the end of the
// image reads as kNothing.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace appgen::testing {

struct ImageOp {
  enum class Kind {
    kCharacter,
    kForeground,
    kBackground,
    kNewLine,
    kSpaceRun,
    kCharacterRun,
    kBlink,
    kNothing
  };
  Kind kind = Kind::kNothing;
  uint8_t code = 0;       // the operation's first byte
  int count = 1;          // cells written (runs: n + 1)
  uint8_t character = 0;  // the character written, if any
};

inline std::vector<ImageOp> image_ops(std::span<const uint8_t> image) {
  std::vector<ImageOp> ops;
  for (size_t i = 0; i < image.size();) {
    ImageOp op;
    op.code = image[i];
    if (op.code >= 32) {
      op.kind = ImageOp::Kind::kCharacter;
      op.character = op.code;
      i += 1;
    } else if (op.code <= 15) {
      op.kind = ImageOp::Kind::kForeground;
      i += 1;
    } else if (op.code <= 23) {
      op.kind = ImageOp::Kind::kBackground;
      i += 1;
    } else if (op.code == 24) {
      op.kind = ImageOp::Kind::kNewLine;
      i += 1;
    } else if (op.code == 25 && i + 1 < image.size()) {
      op.kind = ImageOp::Kind::kSpaceRun;
      op.count = image[i + 1] + 1;
      op.character = ' ';
      i += 2;
    } else if (op.code == 26 && i + 2 < image.size()) {
      op.kind = ImageOp::Kind::kCharacterRun;
      op.count = image[i + 1] + 1;
      op.character = image[i + 2];
      i += 3;
    } else if (op.code == 27) {
      op.kind = ImageOp::Kind::kBlink;
      i += 1;
    } else {
      i += 1;
    }
    ops.push_back(op);
  }
  return ops;
}

}  // namespace appgen::testing
