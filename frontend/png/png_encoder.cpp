/*
 * Checks a picture and converts its palette in encode_png, then drives libpng in encode. A libpng
 * failure does not return through the calls: on_png_error stores the message in the caller's
 * string and jumps back into encode, which frees the structs and returns false.
 */
#include "frontend/png/png_encoder.h"

#include <png.h>

#include <algorithm>
#include <array>

namespace frontend {

namespace {

extern "C" void on_png_error(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message;
  // libpng requires that its error handler does not return.
  png_longjmp(png, 1);
}

// Replaces libpng's default handler, which would print warnings to stderr.
extern "C" void on_png_warning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp to here; nothing with a destructor lives
// in this frame.
bool encode(std::FILE* out, const PngImage& image, const png_color* palette, std::string& error) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, on_png_error, on_png_warning);
  if (png == nullptr) {
    error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    error = "out of memory";
    return false;
  }
  // Set only once both structs exist, so a jump from any later call can free the two of them. The
  // error text is already filled in by then.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, out);
  const bool indexed = image.colours == PngColours::kPalette;
  png_set_IHDR(png, info, image.width, image.height, 8,
               indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (indexed) png_set_PLTE(png, info, palette, static_cast<int>(image.palette.size()));
  png_write_info(png, info);
  for (const uint8_t* row : image.rows) png_write_row(png, row);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool encode_png(std::FILE* out, const PngImage& image, std::string& error) {
  // The header declares `height` while the loop in encode writes as many rows as the span holds,
  // so the two have to agree.
  if (image.rows.size() != image.height) {
    error = "the picture's rows do not match its height";
    return false;
  }
  // Stays zeroed and unused for kRgb.
  std::array<png_color, PNG_MAX_PALETTE_LENGTH> palette{};
  if (image.colours == PngColours::kPalette) {
    if (image.palette.empty() || image.palette.size() > palette.size()) {
      error = "the picture's palette has no entries or too many";
      return false;
    }
    std::transform(image.palette.begin(), image.palette.end(), palette.begin(),
                   [](const std::array<uint8_t, 3>& colour) {
                     return png_color{colour[0], colour[1], colour[2]};
                   });
  }
  return encode(out, image, palette.data(), error);
}

}  // namespace frontend
