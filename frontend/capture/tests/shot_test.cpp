// --shot: the PNG of the picture shown at a virtual time.
#include <gtest/gtest.h>
#include <png.h>

#include <sstream>

#include "frontend/capture/native_captures.h"
#include "frontend/capture/png_writer.h"
#include "frontend/capture/video_writer.h"
#include "frontend/session/session.h"
#include "frontend/session/shot_taker.h"
#include "frontend/testing/scripted_console.h"
#include "frontend/testing/test_support.h"
#include "machine/testing/file_size_limit.h"
#include "machine/testing/scripted_host.h"

namespace frontend {
namespace {

// The defaults stand for nothing read: ok turns true only after the whole picture has been
// decoded, and -1 is no PNG colour type.
struct DecodedPng {
  bool ok = false;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int colour_type = -1;
  int bit_depth = 0;
  std::vector<Rgb> rgb;  // the picture through its palette
};

// Reads the file back with libpng's own reader.
DecodedPng decode(const std::filesystem::path& file) {
  DecodedPng decoded;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return decoded;
  decoded.width = image.width;
  decoded.height = image.height;
  // Asking for RGB makes libpng look each index up in the palette, so comparing these bytes checks
  // the indices and the palette together.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return decoded;
  for (size_t at = 0; at + 2 < bytes.size(); at += 3)
    decoded.rgb.push_back({bytes[at], bytes[at + 1], bytes[at + 2]});

  // The header, for the colour type.
  std::FILE* in = std::fopen(file.c_str(), "rb");
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here with a nonzero value, which skips the block and
  // goes on to the cleanup with the header fields at their defaults.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, in);
    png_read_info(png, info);
    decoded.colour_type = png_get_color_type(png, info);
    decoded.bit_depth = png_get_bit_depth(png, info);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(in);
  decoded.ok = true;
  return decoded;
}

TEST(Png, HoldsTheScanoutThroughTheDacScaledToEightBits) {
  testing::ScratchDirectory directory;
  pc::testing::ScriptedHost host;
  pc::Machine machine(host);
  machine.bios().set_video_mode(0x13);
  for (int y = 0; y < Frame::kHeight; ++y) {
    for (int x = 0; x < Frame::kWidth; ++x) {
      // The XOR gives neighbouring rows different contents, so a shifted or repeated row would
      // show: x = 5, y = 2 stores 5 ^ 6 = 3.
      machine.vga().write8(static_cast<uint16_t>(y * 320 + x), static_cast<uint8_t>(x ^ (y * 3)));
    }
  }
  // The DAC moves to the next entry after three components, so the six writes fill entry 7 with
  // 63, 0, 32 and entry 8 with 1, 62, 31.
  machine.out8(0x3C8, 7);
  for (const int component : {63, 0, 32, 1, 62, 31})
    machine.out8(0x3C9, static_cast<uint8_t>(component));
  // A tenth of a second is about seven frames at 70 Hz, so the pixels and colours written above
  // have been latched by a retrace before the capture.
  machine.advance_to(pc::kPicosPerSecond / 10);

  Frame frame;
  frame.capture(machine.vga(), machine.now());
  std::vector<uint8_t> scanout(Frame::kWidth * Frame::kHeight);
  machine.vga().scanout(scanout.data());
  ASSERT_EQ(std::vector<uint8_t>(frame.pixels.begin(), frame.pixels.end()), scanout);
  EXPECT_EQ(frame.palette[7], (Rgb{255, 0, 130}));
  EXPECT_EQ(frame.palette[8], (Rgb{4, 251, 125}));

  std::string error;
  ASSERT_TRUE(write_png(directory / "shot.png", frame, error)) << error;
  const DecodedPng png = decode(directory / "shot.png");
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.width, 320u);
  EXPECT_EQ(png.height, 200u);
  EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(png.bit_depth, 8);
  ASSERT_EQ(png.rgb.size(), scanout.size());
  const auto& dac = machine.vga().dac();
  // The expected colours come from the machine's DAC and not from the frame, so a palette captured
  // wrongly would fail here as well.
  for (size_t at = 0; at < scanout.size(); ++at) {
    const auto& entry = dac[scanout[at]];
    const Rgb expected{dac_to_8bit(entry[0]), dac_to_8bit(entry[1]), dac_to_8bit(entry[2])};
    ASSERT_EQ(png.rgb[at], expected) << "pixel " << at;
  }
}

TEST(Png, UnwritableFileIsReported) {
  testing::ScratchDirectory directory;
  // A directory holds the name, so this write fails at opening the file.
  std::filesystem::create_directory(directory / "taken.png");
  std::string error;
  EXPECT_FALSE(write_png(directory / "taken.png", Frame{}, error));
  EXPECT_FALSE(error.empty());
  // This device opens but refuses the data with a full disk error, so the failure comes while
  // writing. The cleanup after it must not remove the device.
  EXPECT_FALSE(write_png("/dev/full", Frame{}, error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}

TEST(Png, PictureThatDoesNotFitLeavesNoFile) {
  testing::ScratchDirectory directory;
  std::string error;
  {
    // The 256 palette colours alone take 768 bytes, so a limit of 100 is sure to cut the file off
    // partway.
    const pc::testing::FileSizeLimit disk(100);
    EXPECT_FALSE(write_png(directory / "cut.png", Frame{}, error));
  }
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(std::filesystem::exists(directory / "cut.png"));
}

// Both ends must be exact: 63 has to reach 255, where a plain multiplication by 4 would stop at
// 252.
TEST(DacScale, MapsSixBitsOntoTheFullRange) {
  EXPECT_EQ(dac_to_8bit(0), 0);
  EXPECT_EQ(dac_to_8bit(1), 4);
  EXPECT_EQ(dac_to_8bit(32), 130);
  EXPECT_EQ(dac_to_8bit(62), 251);
  EXPECT_EQ(dac_to_8bit(63), 255);
}

// A device that sets DAC entry 0 to the number of whole milliseconds since
// start (mod 64), so that each retrace's picture tells when it was latched.
class DacClock final : public pc::TimedDevice {
 public:
  // The machine is given this object's address, so the destructor has to withdraw it, and the
  // machine must outlive the device.
  explicit DacClock(pc::Machine& machine) : machine_(machine) { machine_.add_timed(this); }
  ~DacClock() override { machine_.remove_timed(this); }
  pc::Picos next_event() const override { return next_ms_ * kMs; }
  void fire(pc::Picos) override {
    machine_.out8(0x3C8, 0);
    // A DAC component has six bits, hence the wrap at 64. A frame lasts about 14.3 ms, so the
    // value moves by 14 or 15 between retraces and neighbouring pictures differ.
    const uint8_t value = static_cast<uint8_t>(next_ms_ % 64);
    for (int component = 0; component < 3; ++component) machine_.out8(0x3C9, value);
    // next_event is computed from this count, so without the step it would go on naming the moment
    // just handled.
    ++next_ms_;
  }
  static constexpr pc::Picos kMs = pc::kPicosPerSecond / 1000;

 private:
  pc::Machine& machine_;
  int64_t next_ms_ = 0;
};

// When the VGA latches frame k (the start of its vertical retrace).
pc::Picos retrace_time(int64_t frame) {
  return pc::periods_to_picos(frame * pc::Vga::kDotsPerLine * pc::Vga::kLinesPerFrame +
                                  pc::Vga::kRetraceFirstLine * pc::Vga::kDotsPerLine,
                              1, pc::Vga::kDotClockHz);
}

TEST(Shots, ShowThePictureOfTheLastRetraceAtOrBeforeTheirTime) {
  testing::ScratchDirectory directory;
  struct Case {
    pc::Picos time;
    int64_t frame;  // the retrace whose picture it must be
  };
  // The cases at retrace 20 add 13.09 ms to its time, less than the 14.27 ms to retrace 21, so
  // picture 20 still shows.
  const std::vector<Case> cases = {
      {0, 0},                    // before the first retrace: the first
      {retrace_time(5) - 1, 4},  // just before a retrace
      {retrace_time(5), 5},      // exactly at one
      {retrace_time(5) + 1, 5},
      {retrace_time(20) + retrace_time(0), 20},
      {retrace_time(20) + retrace_time(0), 20},  // two shots of one moment
  };
  Options options;
  options.headless = true;
  // The latest shot is due at about 312 ms, well inside this limit.
  options.time_limit = pc::kPicosPerSecond;
  for (size_t i = 0; i < cases.size(); ++i) {
    // The file name carries the case's index, so the swap below changes the order of the requests
    // but not which file belongs to which case.
    options.shots.push_back({cases[i].time, directory / ("shot" + std::to_string(i) + ".png")});
  }
  // Asked for out of order.
  std::swap(options.shots[0], options.shots[4]);
  testing::ScriptedConsole console("14");
  Frontend headless;
  std::ostringstream errors;
  SessionSetup setup;
  setup.machine.dos_directory = directory.path();
  setup.captures = native_captures(open_video);
  // The card hook puts the clock on the session's own machine, which the test does not create
  // itself; the dialog's answers play no part.
  setup.plug_card = [](pc::Machine& machine, const intro::DialogAnswers&) {
    return std::make_shared<DacClock>(machine);
  };
  IntroSession session(options, console, headless, errors, setup);
  // The show is cut off by the limit, so this exit code is the one for a good run.
  ASSERT_EQ(session.run(), kTimeLimitExitCode) << errors.str();

  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("shot " + std::to_string(i));
    const DecodedPng png = decode(directory / ("shot" + std::to_string(i) + ".png"));
    ASSERT_TRUE(png.ok);
    // The clock ticks at every whole millisecond, the moment included.
    const uint8_t value = static_cast<uint8_t>((retrace_time(cases[i].frame) / DacClock::kMs) % 64);
    // Retrace 5 comes at 84.4 ms, which gives 84 % 64 = 20, and retrace 4 at 70.2 ms, which gives
    // 6, so a shot that took the neighbouring picture would fail.
    EXPECT_EQ(png.rgb[0].red, dac_to_8bit(value));
  }
}

}  // namespace
}  // namespace frontend
