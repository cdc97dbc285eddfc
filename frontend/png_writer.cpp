#include "frontend/png_writer.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace frontend {

namespace {

extern "C" void on_png_error(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message;
  png_longjmp(png, 1);
}

extern "C" void on_png_warning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp to here; nothing with a destructor lives
// in this frame.
bool encode(std::FILE* out, const Frame& frame, std::string& error) {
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
  std::array<png_bytep, Frame::kHeight> rows{};
  for (int y = 0; y < Frame::kHeight; ++y) {
    // libpng takes non-const rows but only reads them when writing.
    rows[y] = const_cast<png_bytep>(frame.pixels.data() + y * Frame::kWidth);
  }
  std::array<png_color, 256> palette{};
  for (size_t index = 0; index < palette.size(); ++index) {
    palette[index] = {frame.palette[index].red, frame.palette[index].green,
                      frame.palette[index].blue};
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, out);
  png_set_IHDR(png, info, Frame::kWidth, Frame::kHeight, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool write_png(const std::filesystem::path& file, const Frame& frame, std::string& error) {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  bool ok = encode(out, frame, error);
  if (ok && std::fflush(out) != 0) {
    error = std::strerror(errno);
    ok = false;
  }
  // A picture that could not be written whole is no picture: the file goes,
  // unless it is something other than a file of its own (a device).
  struct stat opened {};
  const bool regular = ::fstat(::fileno(out), &opened) == 0 && S_ISREG(opened.st_mode);
  if (std::fclose(out) != 0 && ok) {
    error = std::strerror(errno);
    ok = false;
  }
  if (!ok && regular) ::unlink(file.c_str());
  return ok;
}

}  // namespace frontend
