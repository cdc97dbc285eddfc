// --wav: the card's output as a WAV file, through a run of the session with a
// card of our own that plays a known tone.
#include <gtest/gtest.h>

#include <sstream>

#include "frontend/session/session.h"
#include "frontend/session/wav_writer.h"
#include "frontend/testing/scripted_console.h"
#include "frontend/testing/test_support.h"
#include "machine/machine.h"
#include "machine/testing/file_size_limit.h"

namespace frontend {
namespace {

using testing::u32;

// A card that plays a square wave from its start, in the format given, and
// optionally switches to another format at some moment.
class ToneCard final : public pc::TimedDevice {
 public:
  // With no later format the switch never happens, and the card keeps `format` for the whole run.
  ToneCard(pc::Machine& machine, pc::AudioFormat format, std::optional<pc::AudioFormat> later = {},
           pc::Picos switch_at = pc::kNever)
      : machine_(machine), format_(format), later_(later), switch_at_(switch_at) {
    machine_.add_timed(this);
    // Announced before any sync can produce sound, since WavWriter drops samples that arrive while
    // it has no format.
    machine_.host().audio_format(format_);
  }
  // The machine was given a bare pointer to this card, so the card must be taken out before it
  // goes, and the machine must outlive it.
  ~ToneCard() override { machine_.remove_timed(this); }

  void sync(pc::Picos now) override {
    if (later_ && now >= switch_at_) {
      // What is still owed up to the switch goes out at the old rate first; one sync may span the
      // switch, and those frames would otherwise be made in the new format.
      produce_until(switch_at_);
      format_ = *later_;
      // Emptying later_ makes the switch happen once; the frame count then starts again from the
      // switch, because frames at the old rate say nothing about the new one.
      later_.reset();
      epoch_ = switch_at_;
      frames_ = 0;
      machine_.host().audio_format(format_);
    }
    produce_until(now);
  }

  std::vector<uint8_t> played;  // in the first format

 private:
  // Computes the frames due since epoch_ and makes only those not yet made, so the tone does not
  // depend on how often or how unevenly sync() is called. A call that owes nothing sends nothing.
  void produce_until(pc::Picos now) {
    const int64_t due = pc::picos_to_periods(now - epoch_, 1, format_.rate_hz);
    std::vector<uint8_t> bytes;
    for (; frames_ < due; ++frames_) {
      // Ten frames high, then ten low: frames 0 to 9 are high, 10 to 19 low.
      const bool high = (frames_ / 10) % 2 == 0;
      for (int channel = 0; channel < format_.channels; ++channel) {
        if (format_.bits == 8) {
          // Unsigned 8-bit sound rests at 0x80, so these levels lie 64 above and 64 below it.
          bytes.push_back(high ? 0xC0 : 0x40);
        } else {
          // The second channel is twice as loud as the first, so swapped channels would show in
          // the comparison. The low byte goes first: -8000 is 0xE0C0 and is sent as C0 E0.
          const int16_t value = static_cast<int16_t>((high ? 8000 : -8000) * (channel + 1));
          bytes.push_back(static_cast<uint8_t>(value));
          bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8));
        }
      }
    }
    if (bytes.empty()) return;
    // epoch_ stays 0 until the switch, so this keeps the first format's bytes only.
    if (epoch_ == 0) played.insert(played.end(), bytes.begin(), bytes.end());
    machine_.host().audio_samples(bytes);
  }

  pc::Machine& machine_;
  pc::AudioFormat format_;
  std::optional<pc::AudioFormat> later_;
  pc::Picos switch_at_;
  pc::Picos epoch_ = 0;
  int64_t frames_ = 0;
};

// Little-endian, as WAV fields are: bytes 44 AC give 0xAC44, which is 44,100. The caller makes
// sure that both bytes exist.
uint16_t u16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
std::string tag(const std::vector<uint8_t>& b, size_t at) {
  return std::string(b.begin() + at, b.begin() + at + 4);
}

// The runs are cut short: the recording ends with them.
constexpr pc::Picos kRecordedTime = pc::kPicosPerSecond;

// Holds copies, so the tests can look at a run after its session and card are gone.
struct Recording {
  int exit_code = -1;
  std::string errors;
  std::vector<uint8_t> wav;
  std::vector<uint8_t> played;
  pc::Picos end = 0;
};

// Runs a whole headless session with a ToneCard plugged in and gathers what the card sent beside
// what reached the file.
Recording record(const testing::ScratchDirectory& directory, pc::AudioFormat format,
                 std::optional<pc::AudioFormat> later = {}, pc::Picos switch_at = pc::kNever) {
  Options options;
  options.headless = true;
  options.wav_file = directory / "show.wav";
  options.time_limit = kRecordedTime;
  testing::ScriptedConsole console("14");
  Frontend headless;
  std::ostringstream errors;
  SessionSetup setup;
  setup.machine.dos_directory = directory.path();
  ToneCard* card = nullptr;
  // The lambda refers to locals of this function; they are declared before the session, so they
  // outlive it.
  setup.plug_card = [&](pc::Machine& machine, const intro::DialogAnswers&) {
    auto plugged = std::make_shared<ToneCard>(machine, format, later, switch_at);
    card = plugged.get();
    return plugged;
  };
  Recording result;
  IntroSession session(options, console, headless, errors, setup);
  result.exit_code = session.run();
  result.end = session.machine().now();
  // `card` does not keep the card alive, so its bytes are copied out while the session still
  // exists.
  result.played = card->played;
  result.errors = errors.str();
  // Read while the session is still alive, so the file has to be complete when run() returns, not
  // just after the session is destroyed.
  result.wav = testing::read_bytes(directory / "show.wav");
  return result;
}

class WavFormats : public ::testing::TestWithParam<pc::AudioFormat> {};

TEST_P(WavFormats, HoldTheCardsOutputInItsOwnFormat) {
  testing::ScratchDirectory directory;
  const pc::AudioFormat format = GetParam();
  const Recording recording = record(directory, format);
  ASSERT_EQ(recording.exit_code, kTimeLimitExitCode) << recording.errors;
  // The run may end a little past the limit, so the expected length below is worked out from
  // recording.end.
  EXPECT_GE(recording.end, kRecordedTime);
  const std::vector<uint8_t>& wav = recording.wav;
  ASSERT_GE(wav.size(), 44u);

  const uint32_t frame_bytes = static_cast<uint32_t>(format.channels * format.bits / 8);
  EXPECT_EQ(tag(wav, 0), "RIFF");
  EXPECT_EQ(tag(wav, 8), "WAVE");
  EXPECT_EQ(tag(wav, 12), "fmt ");
  EXPECT_EQ(u32(wav, 16), 16u);
  EXPECT_EQ(u16(wav, 20), 1);  // PCM
  EXPECT_EQ(u16(wav, 22), format.channels);
  EXPECT_EQ(u32(wav, 24), static_cast<uint32_t>(format.rate_hz));
  // Bytes per second: 44,100 Hz with 4-byte frames gives 176,400.
  EXPECT_EQ(u32(wav, 28), static_cast<uint32_t>(format.rate_hz) * frame_bytes);
  EXPECT_EQ(u16(wav, 32), frame_bytes);
  EXPECT_EQ(u16(wav, 34), format.bits);
  EXPECT_EQ(tag(wav, 36), "data");

  // Every sample the card played up to the end of the run, as it played them.
  const uint32_t data_bytes = u32(wav, 40);
  const int64_t frames = pc::picos_to_periods(recording.end, 1, format.rate_hz);
  EXPECT_EQ(data_bytes, frames * frame_bytes);
  ASSERT_EQ(recording.played.size(), data_bytes);
  EXPECT_TRUE(std::equal(recording.played.begin(), recording.played.end(), wav.begin() + 44));
  // Odd data takes a pad byte, which the RIFF size counts.
  const uint32_t padded = data_bytes + (data_bytes & 1u);
  // With 15,151 data bytes, for example, the file has 44 + 15,152 = 15,196 bytes and the RIFF size
  // is 15,188, while the data size stays odd.
  EXPECT_EQ(wav.size(), 44u + padded);
  EXPECT_EQ(u32(wav, 4), 36u + padded);
}

INSTANTIATE_TEST_SUITE_P(Cards, WavFormats,
                         ::testing::Values(pc::AudioFormat{15'151, 1, 8},  // odd byte count
                                           pc::AudioFormat{22'050, 1, 8},
                                           pc::AudioFormat{44'100, 2, 16},
                                           pc::AudioFormat{19'293, 2, 16}));

// The change ends the recording but not the run, which still goes on to its time limit.
TEST(Wav, EndsWhereTheCardChangesItsFormat) {
  testing::ScratchDirectory directory;
  const pc::AudioFormat first{22'050, 1, 8};
  const pc::Picos switch_at = pc::kPicosPerSecond / 4;
  const Recording recording = record(directory, first, pc::AudioFormat{44'100, 2, 16}, switch_at);
  EXPECT_EQ(recording.exit_code, kTimeLimitExitCode);
  EXPECT_NE(recording.errors.find("changed its output format"), std::string::npos)
      << recording.errors;
  ASSERT_GE(recording.wav.size(), 44u);
  // The header still describes the first format, as WavWriter takes a new one only while nothing
  // is recorded.
  EXPECT_EQ(u16(recording.wav, 22), 1);
  EXPECT_EQ(u32(recording.wav, 24), 22'050u);
  // One byte per frame, so frames equal bytes. A quarter second is 5,512.5 frames; using the
  // card's own conversion makes both sides round alike.
  EXPECT_EQ(u32(recording.wav, 40), pc::picos_to_periods(switch_at, 1, 22'050));
}

TEST(Wav, RunWithoutACardGivesAnEmptyFile) {
  testing::ScratchDirectory directory;
  std::ostringstream errors;
  WavWriter writer(errors);
  ASSERT_TRUE(writer.open(directory / "silent.wav"));
  ASSERT_TRUE(writer.close());
  const std::vector<uint8_t> wav = testing::read_bytes(directory / "silent.wav");
  ASSERT_EQ(wav.size(), 44u);
  EXPECT_EQ(u32(wav, 4), 36u);
  EXPECT_EQ(u32(wav, 40), 0u);
  EXPECT_EQ(u32(wav, 24), static_cast<uint32_t>(WavWriter::kSilentFormat.rate_hz));
  EXPECT_NE(errors.str().find("holds no samples"), std::string::npos);
}

// Opening /dev/full succeeds but writes to it fail with ENOSPC. open() writes the header at once,
// so the error shows before any sample is recorded.
TEST(Wav, FullDevicesAreRefusedAtOnce) {
  std::ostringstream errors;
  WavWriter writer(errors);
  EXPECT_FALSE(writer.open("/dev/full"));
  EXPECT_NE(errors.str().find("cannot write /dev/full"), std::string::npos) << errors.str();
}

// A writer recording into a file of its own, its format announced.
struct WavRecording {
  explicit WavRecording(const pc::AudioFormat& format) {
    EXPECT_TRUE(writer.open(file));
    writer.format(format);
  }
  testing::ScratchDirectory directory;
  const std::filesystem::path file = directory / "show.wav";
  std::ostringstream errors;
  // Declared after errors, to which it holds a reference, and destroyed first, so its file is
  // closed before the directory goes.
  WavWriter writer{errors};
};

// After every flush, and after a full disk ended the recording, the header
// counts exactly the samples the file holds; what was gathered since the last
// flush is not in the file yet, and the header does not count it.
TEST(Wav, HeaderCountsWhatTheFileHoldsAfterEveryFlushAndAfterAFullDisk) {
  WavRecording recording({15'151, 1, 8});
  const std::filesystem::path& file = recording.file;
  WavWriter& writer = recording.writer;
  const std::vector<uint8_t> block(3'001, 0x80);  // odd: no pad before the end
  const auto expect_holds = [&](uint32_t data_bytes) {
    const std::vector<uint8_t> wav = testing::read_bytes(file);
    ASSERT_EQ(wav.size(), 44u + data_bytes);
    EXPECT_EQ(u32(wav, 40), data_bytes);
    EXPECT_EQ(u32(wav, 4), 36u + data_bytes);
  };
  for (uint32_t step = 1; step <= 3; ++step) {
    writer.samples(block);
    // The block is far smaller than the buffer, so the file still holds only the earlier steps'
    // data: 0 bytes at step 1, 3,001 at step 2.
    expect_holds(3'001u * (step - 1));
    writer.flush();
    expect_holds(3'001u * step);
  }
  {
    // Leaves room for 1,000 of the 6,002 bytes flushed below. Frames are one byte here, so all
    // 1,000 count as whole frames.
    const pc::testing::FileSizeLimit disk(44 + 3 * 3'001 + 1'000);
    writer.samples(block);
    writer.samples(block);
    writer.flush();
  }
  EXPECT_NE(recording.errors.str().find("cannot write " + file.string()), std::string::npos)
      << recording.errors.str();
  // The failure sticks: close() returns false and tries no pad byte, although 10,003 data bytes is
  // odd.
  EXPECT_FALSE(writer.close());
  // The file keeps what fitted of the blocks; the pad byte could not be
  // written, so none is counted.
  expect_holds(3 * 3'001u + 1'000u);
}

TEST(Wav, AFullBufferIsFlushedWithItsHeader) {
  WavRecording recording({44'100, 2, 16});
  const std::filesystem::path& file = recording.file;
  WavWriter& writer = recording.writer;
  // Two full buffers are flushed inside samples() itself; the last 100 bytes wait for close().
  std::vector<uint8_t> samples(WavWriter::kBufferBytes * 2 + 100);
  // Neighbouring bytes differ, so a byte lost or doubled where two buffers meet would shift the
  // rest and fail the comparison.
  for (size_t at = 0; at < samples.size(); ++at) samples[at] = static_cast<uint8_t>(at * 7);
  writer.samples(samples);
  std::vector<uint8_t> wav = testing::read_bytes(file);
  ASSERT_EQ(wav.size(), 44u + 2 * WavWriter::kBufferBytes);
  EXPECT_EQ(u32(wav, 40), 2 * WavWriter::kBufferBytes);
  EXPECT_TRUE(std::equal(wav.begin() + 44, wav.end(), samples.begin()));
  ASSERT_TRUE(writer.close());
  wav = testing::read_bytes(file);
  ASSERT_EQ(wav.size(), 44u + samples.size());
  EXPECT_EQ(u32(wav, 40), samples.size());
  EXPECT_TRUE(std::equal(wav.begin() + 44, wav.end(), samples.begin()));
}

}  // namespace
}  // namespace frontend
