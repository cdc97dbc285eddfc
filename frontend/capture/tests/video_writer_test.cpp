// The video recording, read back through FFmpeg's own demuxer and decoders:
// streams, frame rate, frame count and duration, the sound, and a decoded
// picture against the frame it was made from.
#include "frontend/capture/video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "frontend/capture/native_captures.h"
#include "frontend/session/session.h"
#include "frontend/testing/scripted_console.h"
#include "frontend/testing/test_support.h"
#include "machine/testing/file_size_limit.h"

namespace frontend {
namespace {

constexpr double kRetraceHz = 25'175'000.0 / (800 * 449);

// What a video file holds, as FFmpeg reads it back.
struct ReadBack {
  int width = 0;
  int height = 0;
  double frame_rate = 0;
  int64_t video_frames = 0;
  double duration = 0;
  bool has_audio = false;
  int audio_rate = 0;
  int audio_channels = 0;
  double audio_peak = 0;     // the loudest decoded sample, -1 to 1
  std::vector<uint8_t> rgb;  // the picture decoded at `picture_at`, RGB24
};

ReadBack read_back(const std::filesystem::path& file, int64_t picture_at) {
  ReadBack result;
  AVFormatContext* container = nullptr;
  EXPECT_EQ(avformat_open_input(&container, file.c_str(), nullptr, nullptr), 0);
  if (container == nullptr) return result;
  EXPECT_GE(avformat_find_stream_info(container, nullptr), 0);
  result.duration = static_cast<double>(container->duration) / AV_TIME_BASE;
  const int video_index = av_find_best_stream(container, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const int audio_index = av_find_best_stream(container, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  EXPECT_GE(video_index, 0);
  AVCodecContext* decoders[2] = {nullptr, nullptr};
  for (const int index : {video_index, audio_index}) {
    if (index < 0) continue;
    const AVCodecParameters* parameters = container->streams[index]->codecpar;
    AVCodecContext* decoder = avcodec_alloc_context3(avcodec_find_decoder(parameters->codec_id));
    avcodec_parameters_to_context(decoder, parameters);
    EXPECT_EQ(avcodec_open2(decoder, decoder->codec, nullptr), 0);
    decoders[index == video_index ? 0 : 1] = decoder;
  }
  const AVStream* video = container->streams[video_index];
  result.width = video->codecpar->width;
  result.height = video->codecpar->height;
  result.frame_rate = av_q2d(video->avg_frame_rate);
  result.has_audio = audio_index >= 0;
  if (result.has_audio) {
    result.audio_rate = container->streams[audio_index]->codecpar->sample_rate;
    result.audio_channels = container->streams[audio_index]->codecpar->ch_layout.nb_channels;
  }
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  const auto take = [&](int which) {
    while (avcodec_receive_frame(decoders[which], frame) == 0) {
      if (which == 0) {
        if (result.video_frames++ == picture_at) {
          result.rgb.assign(static_cast<size_t>(frame->width * frame->height * 3), 0);
          SwsContext* to_rgb = sws_getContext(
              frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
              frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
          uint8_t* out[4] = {result.rgb.data(), nullptr, nullptr, nullptr};
          const int strides[4] = {frame->width * 3, 0, 0, 0};
          sws_scale(to_rgb, frame->data, frame->linesize, 0, frame->height, out, strides);
          sws_freeContext(to_rgb);
        }
      } else if (frame->format == AV_SAMPLE_FMT_FLTP || frame->format == AV_SAMPLE_FMT_FLT) {
        const auto* samples = reinterpret_cast<const float*>(frame->data[0]);
        for (int i = 0; i < frame->nb_samples; ++i) {
          result.audio_peak = std::max(result.audio_peak, std::fabs(double{samples[i]}));
        }
      }
    }
  };
  while (av_read_frame(container, packet) >= 0) {
    const int which = packet->stream_index == video_index ? 0 : 1;
    if (packet->stream_index == video_index || packet->stream_index == audio_index) {
      avcodec_send_packet(decoders[which], packet);
      take(which);
    }
    av_packet_unref(packet);
  }
  for (const int which : {0, 1}) {
    if (decoders[which] == nullptr) continue;
    avcodec_send_packet(decoders[which], nullptr);
    take(which);
    avcodec_free_context(&decoders[which]);
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avformat_close_input(&container);
  return result;
}

// A picture that moves: colour bands shifted by the frame number, and a
// palette of strong colours.
Frame pattern(int number) {
  Frame frame;
  for (int y = 0; y < Frame::kHeight; ++y) {
    for (int x = 0; x < Frame::kWidth; ++x) {
      frame.pixels[static_cast<size_t>(y * Frame::kWidth + x)] =
          static_cast<uint8_t>(((x + number) / 20 + y / 25) % 8);
    }
  }
  for (int i = 0; i < 8; ++i) {
    frame.palette[static_cast<size_t>(i)] = {static_cast<uint8_t>(i & 1 ? 255 : 0),
                                             static_cast<uint8_t>(i & 2 ? 255 : 0),
                                             static_cast<uint8_t>(i & 4 ? 255 : 0)};
  }
  return frame;
}

// A 440 Hz tone in the Gravis UltraSound's format, `frames` of it.
std::vector<uint8_t> tone(int frames, int rate) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < frames; ++i) {
    const auto value = static_cast<int16_t>(12000 * std::sin(2 * M_PI * 440 * i / rate));
    for (int channel = 0; channel < 2; ++channel) {
      bytes.push_back(static_cast<uint8_t>(value));
      bytes.push_back(static_cast<uint8_t>(value >> 8));
    }
  }
  return bytes;
}

// A headless run of the show with `options` and `frontend`, its DOS
// directory `directory`; gives the exit code.
int run_show(Options options, Frontend& frontend, const std::filesystem::path& directory,
             std::ostringstream& errors) {
  options.headless = true;
  testing::ScriptedConsole console("14");
  SessionSetup setup;
  setup.machine.dos_directory = directory;
  setup.captures = native_captures();
  IntroSession session(options, console, frontend, errors, setup);
  return session.run();
}

class VideoWriterTest : public ::testing::TestWithParam<const char*> {};

TEST_P(VideoWriterTest, RecordsEveryRetraceWithItsSoundAndReadsBackAsWritten) {
  testing::ScratchDirectory directory;
  const std::filesystem::path file = directory / (std::string("show.") + GetParam());
  std::ostringstream errors;
  VideoWriter writer(errors);
  ASSERT_TRUE(writer.open(file, 640, 400)) << errors.str();
  const pc::AudioFormat format{30870, 2, 16};
  writer.audio_format(format);
  constexpr int kFrames = 140;  // two seconds
  for (int i = 0; i < kFrames; ++i) {
    // Sound comes in pieces of a retrace's length, as the card makes it.
    const double now = (i + 1) / kRetraceHz;
    const int card_frames = static_cast<int>(format.rate_hz / kRetraceHz);
    writer.audio_samples(tone(card_frames, format.rate_hz),
                         static_cast<pc::Picos>(now * pc::kPicosPerSecond));
    writer.retrace(pattern(i), true);
  }
  ASSERT_TRUE(writer.close()) << errors.str();
  EXPECT_EQ(errors.str(), "");

  const ReadBack back = read_back(file, 70);
  EXPECT_EQ(back.width, 640);
  EXPECT_EQ(back.height, 400);
  EXPECT_NEAR(back.frame_rate, kRetraceHz, 0.01);
  EXPECT_EQ(back.video_frames, kFrames);
  EXPECT_NEAR(back.duration, kFrames / kRetraceHz, 0.05);
  ASSERT_TRUE(back.has_audio);
  EXPECT_EQ(back.audio_rate, 48000);
  EXPECT_EQ(back.audio_channels, 2);
  EXPECT_GT(back.audio_peak, 0.2);
  // Frame 70, each VGA pixel a 2 x 2 block, within the codec's loss.
  ASSERT_EQ(back.rgb.size(), 640u * 400u * 3u);
  const Frame expected = pattern(70);
  double error = 0;
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 640; ++x) {
      const Rgb colour = expected.colour_at(x / 2, y / 2);
      const uint8_t* got = &back.rgb[static_cast<size_t>((y * 640 + x) * 3)];
      error += std::abs(got[0] - colour.red) + std::abs(got[1] - colour.green) +
               std::abs(got[2] - colour.blue);
    }
  }
  EXPECT_LT(error / (640.0 * 400 * 3), 12.0);
}

INSTANTIATE_TEST_SUITE_P(Containers, VideoWriterTest, ::testing::Values("mp4", "mkv", "webm"));

// A video of another shape than 4:3: each VGA pixel the same whole block,
// the largest that fits, centred, and the bars around it black.
struct VideoShape {
  int width, height;
  int block_width, block_height;  // one VGA pixel
};

class VideoOfAnotherShape : public ::testing::TestWithParam<VideoShape> {};

TEST_P(VideoOfAnotherShape, KeepsWholeEqualPixelsCentredOnBlack) {
  const VideoShape& shape = GetParam();
  testing::ScratchDirectory directory;
  const std::filesystem::path file = directory / "shape.mp4";
  std::ostringstream errors;
  VideoWriter writer(errors);
  ASSERT_TRUE(writer.open(file, shape.width, shape.height)) << errors.str();
  // A checkerboard of single VGA pixels, white and dark grey: any row or
  // column of another size shifts every block after it.
  Frame checker;
  checker.palette[0] = {64, 64, 64};
  checker.palette[1] = {255, 255, 255};
  for (int y = 0; y < Frame::kHeight; ++y) {
    for (int x = 0; x < Frame::kWidth; ++x) {
      checker.pixels[static_cast<size_t>(y * Frame::kWidth + x)] =
          static_cast<uint8_t>((x + y) % 2);
    }
  }
  for (int i = 0; i < 3; ++i) writer.retrace(checker, i == 0);
  ASSERT_TRUE(writer.close()) << errors.str();

  const ReadBack back = read_back(file, 1);
  ASSERT_EQ(back.rgb.size(), static_cast<size_t>(shape.width * shape.height * 3));
  const int picture_width = Frame::kWidth * shape.block_width;
  const int picture_height = Frame::kHeight * shape.block_height;
  const int left = (shape.width - picture_width) / 2;
  const int top = (shape.height - picture_height) / 2;
  int64_t wrong_in_picture = 0;
  int64_t lit_in_bars = 0;
  for (int y = 0; y < shape.height; ++y) {
    for (int x = 0; x < shape.width; ++x) {
      const uint8_t* got = &back.rgb[static_cast<size_t>((y * shape.width + x) * 3)];
      const int brightest = std::max({got[0], got[1], got[2]});
      const bool in_picture =
          x >= left && x < left + picture_width && y >= top && y < top + picture_height;
      if (!in_picture) {
        lit_in_bars += brightest > 24;
        continue;
      }
      const bool white = ((x - left) / shape.block_width + (y - top) / shape.block_height) % 2 != 0;
      wrong_in_picture += white != (brightest > 160);
    }
  }
  EXPECT_EQ(lit_in_bars, 0);
  // Within the codec's loss at the blocks' edges.
  EXPECT_LT(static_cast<double>(wrong_in_picture) / (picture_width * picture_height), 0.005)
      << wrong_in_picture << " pixels of the picture are not where whole blocks put them";
}

INSTANTIATE_TEST_SUITE_P(Sizes, VideoOfAnotherShape,
                         ::testing::Values(VideoShape{1920, 1080, 4, 5},
                                           VideoShape{1280, 720, 2, 3}),
                         [](const auto& param_info) {
                           return std::to_string(param_info.param.width) + "x" +
                                  std::to_string(param_info.param.height);
                         });

TEST(VideoWriter, AFileThatCannotBeMadeIsAClearErrorAndLeavesNothing) {
  testing::ScratchDirectory directory;
  std::filesystem::create_directory(directory / "in_the_way.mp4");
  for (const std::filesystem::path& file :
       {directory / "in_the_way.mp4", directory / "show.txt", directory / "missing/show.mp4"}) {
    std::ostringstream errors;
    VideoWriter writer(errors);
    EXPECT_FALSE(writer.open(file, 640, 400)) << file;
    EXPECT_NE(errors.str().find(file.string()), std::string::npos) << errors.str();
  }
  EXPECT_TRUE(std::filesystem::is_directory(directory / "in_the_way.mp4"));
  EXPECT_FALSE(std::filesystem::exists(directory / "show.txt"));
}

TEST(VideoWriter, AFullDiskAtTheStartIsAClearError) {
  testing::ScratchDirectory directory;
  // The device refuses the header when the write buffer goes out.
  const std::filesystem::path file = directory / "full.mp4";
  std::filesystem::create_symlink("/dev/full", file);
  std::ostringstream errors;
  VideoWriter writer(errors);
  EXPECT_FALSE(writer.open(file, 640, 400));
  EXPECT_NE(errors.str().find("No space left on device"), std::string::npos) << errors.str();
  EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}

TEST(VideoWriter, ADiskThatFillsOnTheWayIsReportedAndThePartialFileRemoved) {
  testing::ScratchDirectory directory;
  const std::filesystem::path file = directory / "show.mp4";
  std::ostringstream errors;
  {
    // No file may grow past 16 KB: the disk is full there.
    const pc::testing::FileSizeLimit full_disk(16 * 1024);
    VideoWriter writer(errors);
    ASSERT_TRUE(writer.open(file, 640, 400));
    for (int i = 0; i < 700; ++i) writer.retrace(pattern(i), true);
    EXPECT_FALSE(writer.close());
  }
  EXPECT_NE(errors.str().find("could not be written"), std::string::npos) << errors.str();
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(VideoOfTheShow, HoldsEveryRetraceAndTheShotsPictureAtItsTime) {
  testing::ScratchDirectory directory;
  Options options;
  options.video_file = directory / "show.mp4";
  constexpr double kShotSeconds = 3.0;
  options.shots.push_back(
      {static_cast<pc::Picos>(kShotSeconds * pc::kPicosPerSecond), directory / "shot.png"});
  options.time_limit = 4 * pc::kPicosPerSecond;
  Frontend headless;
  std::ostringstream errors;
  EXPECT_EQ(run_show(options, headless, directory.path(), errors), kTimeLimitExitCode)
      << errors.str();
  // The picture shown at 3 s was latched by the last retrace before it: the
  // retraces come at 412/449 of each frame period.
  const double period = 1 / kRetraceHz;
  const auto shown = static_cast<int64_t>((kShotSeconds - period * 412 / 449) / period);
  const ReadBack back = read_back(options.video_file, shown);
  EXPECT_EQ(back.width, kDefaultVideoWidth);
  EXPECT_EQ(back.height, kDefaultVideoHeight);
  EXPECT_NEAR(back.frame_rate, kRetraceHz, 0.01);
  // Every retrace of the 4 s.
  EXPECT_NEAR(static_cast<double>(back.video_frames), 4 * kRetraceHz, 1.5);
  EXPECT_NEAR(back.duration, 4.0, 0.05);
  ASSERT_TRUE(back.has_audio);
  EXPECT_GT(back.audio_peak, 0.05);

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, (directory / "shot.png").c_str()));
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> shot(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, shot.data(), 0, nullptr));
  ASSERT_EQ(back.rgb.size(), size_t{kDefaultVideoWidth} * kDefaultVideoHeight * 3);
  // Each VGA pixel is a 5 x 6 block; its middle, within the codec's loss.
  double error = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const uint8_t* want = &shot[static_cast<size_t>((y * 320 + x) * 3)];
      const uint8_t* got =
          &back.rgb[static_cast<size_t>(((6 * y + 3) * kDefaultVideoWidth + 5 * x + 2) * 3)];
      for (int c = 0; c < 3; ++c) error += std::abs(got[c] - want[c]);
    }
  }
  EXPECT_LT(error / (320.0 * 200 * 3), 8.0);
  // The city is in view, not a blank screen that any frame would match.
  std::set<uint32_t> colours;
  for (size_t i = 0; i < shot.size(); i += 3) {
    colours.insert(uint32_t{shot[i]} << 16 | uint32_t{shot[i + 1]} << 8 | shot[i + 2]);
  }
  EXPECT_GE(colours.size(), 4u);
}

// Notes the first picture the frontend saw.
class FirstPictureFrontend : public Frontend {
 public:
  bool wants_frames() const override { return true; }
  void frame_shown(const Frame& frame) override {
    if (!first) first = frame;
  }
  std::optional<Frame> first;
};

// With --start-at the video opens with the part, at its first retrace, and
// the skipped show is never encoded.
TEST(VideoOfTheShow, StartingAtAPartBeginsWithItsFirstRetrace) {
  testing::ScratchDirectory directory;
  Options options;
  options.start_at = "maze";
  options.video_file = directory / "maze.mkv";
  options.video_width = Frame::kWidth;
  options.video_height = Frame::kHeight;
  constexpr double kEnd = 38;
  options.time_limit = static_cast<pc::Picos>(kEnd * pc::kPicosPerSecond);
  FirstPictureFrontend frontend;
  std::ostringstream errors;
  EXPECT_EQ(run_show(options, frontend, directory.path(), errors), kTimeLimitExitCode)
      << errors.str();
  ASSERT_TRUE(frontend.first);
  const double first_retrace = pc::picos_to_seconds(frontend.first->time);
  ASSERT_GT(first_retrace, 30);
  ASSERT_LT(first_retrace, kEnd - 1);
  const ReadBack back = read_back(options.video_file, 0);
  // Every retrace from there to the limit, and the few the program's own end
  // takes after it.
  const double retraces = (kEnd - first_retrace) * kRetraceHz;
  EXPECT_GE(static_cast<double>(back.video_frames), retraces - 1);
  EXPECT_LE(static_cast<double>(back.video_frames), retraces + 3);
  EXPECT_NEAR(back.duration, static_cast<double>(back.video_frames) / kRetraceHz, 0.05);
  ASSERT_TRUE(back.has_audio);
  EXPECT_GT(back.audio_peak, 0.05);
  // The first frame is the maze's first picture, within the codec's loss.
  ASSERT_EQ(back.rgb.size(), size_t{Frame::kWidth} * Frame::kHeight * 3);
  double error = 0;
  for (int y = 0; y < Frame::kHeight; ++y) {
    for (int x = 0; x < Frame::kWidth; ++x) {
      const Rgb want = frontend.first->colour_at(x, y);
      const uint8_t* got = &back.rgb[static_cast<size_t>((y * Frame::kWidth + x) * 3)];
      error += std::abs(got[0] - want.red) + std::abs(got[1] - want.green) +
               std::abs(got[2] - want.blue);
    }
  }
  EXPECT_LT(error / (320.0 * 200 * 3), 12.0);
}

}  // namespace
}  // namespace frontend
