/*
 * Turns a frame into a palette PNG: encode_frame describes the frame to the encoder, and the
 * write_png for an open file hands it as a callback to OutputFile::write, while the one for a path
 * opens the file and then calls the other.
 */
#include "frontend/capture/png_writer.h"

#include <array>
#include <cstdint>

#include "frontend/png/png_encoder.h"

namespace frontend {

namespace {

bool encode_frame(std::FILE* out, const Frame& frame, std::string& error) {
  // The rows point into the frame's own pixels, so the frame must stay alive and unchanged until
  // encode_png returns; row 2 starts at pixel 640.
  std::array<const uint8_t*, Frame::kHeight> rows{};
  for (int y = 0; y < Frame::kHeight; ++y) rows[y] = frame.pixels.data() + y * Frame::kWidth;
  std::array<std::array<uint8_t, 3>, 256> palette{};
  for (size_t index = 0; index < palette.size(); ++index) {
    palette[index] = {frame.palette[index].red, frame.palette[index].green,
                      frame.palette[index].blue};
  }
  return encode_png(out,
                    {.width = Frame::kWidth,
                     .height = Frame::kHeight,
                     .colours = PngColours::kPalette,
                     .palette = palette,
                     .rows = rows},
                    error);
}

}  // namespace

bool write_png(OutputFile& file, const Frame& frame, std::string& error) {
  return file.write(
      [&frame](std::FILE* out, std::string& why) { return encode_frame(out, frame, why); }, error);
}

bool write_png(const std::filesystem::path& file, const Frame& frame, std::string& error) {
  OutputFile output(file);
  return write_png(output, frame, error);
}

}  // namespace frontend
