// Output files: kept when written whole; otherwise discarded if ours, and
// left alone when they are a device, a pipe or a directory in the way.
#include "frontend/session/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/testing/test_support.h"
#include "machine/testing/file_size_limit.h"

namespace frontend {
namespace {

namespace fs = std::filesystem;

constexpr char kContent[] = "sixteen bytes!!\n";

// Output this short can sit in the stream's buffer, so success here does not mean that it reached
// the device. The /dev/full case expects the system's reason, not "fputs failed", so that error
// has to come from write_output_file itself.
bool write_content(std::FILE* out, std::string& error) {
  if (std::fputs(kContent, out) >= 0) return true;
  error = "fputs failed";
  return false;
}

// Writes something before failing, so that there is partial output to get rid of.
bool fail_after_some(std::FILE* out, std::string& error) {
  std::fputs(kContent, out);
  error = "the writer gave up";
  return false;
}

// Half a megabyte, more than the file size limit of the case that sets one.
bool write_a_lot(std::FILE* out, std::string& error) {
  const std::vector<char> block(512 * 1024, 'x');
  if (std::fwrite(block.data(), 1, block.size(), out) == block.size()) return true;
  // errno is read straight after the failed write, before another call can change it.
  error = std::strerror(errno);
  return false;
}

void write_text(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

struct Failure {
  // Becomes the last part of the test's name, where gtest takes only letters, digits and
  // underscores.
  const char* name;
  // Sets up the scratch directory; gives the path to write.
  fs::path (*prepare)(const testing::ScratchDirectory& directory);
  // A plain function pointer, like `prepare`: the lambdas in the table convert to one only because
  // they capture nothing.
  bool (*write)(std::FILE* out, std::string& error);
  const char* error;        // a part of the reason given
  fs::file_type left;       // what stands at the path afterwards
  uint64_t size_limit = 0;  // a full disk at this size; 0: none
};

class OutputFileFailure : public ::testing::TestWithParam<Failure> {};

// Each case must report failure, give a reason containing the expected text, and leave the
// expected kind of thing at the path.
TEST_P(OutputFileFailure, LeavesNoPartialFileOfOurs) {
  testing::ScratchDirectory directory;
  const fs::path path = GetParam().prepare(directory);
  std::string error;
  bool written = true;
  if (GetParam().size_limit != 0) {
    // The limit lives only for this one call, so that the checks and gtest's own output run
    // without it.
    const pc::testing::FileSizeLimit disk(GetParam().size_limit);
    written = write_output_file(path, GetParam().write, error);
  } else {
    written = write_output_file(path, GetParam().write, error);
  }
  EXPECT_FALSE(written);
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
  // A missing path gives file_type::not_found here rather than an exception, so one comparison
  // serves both the removed files and those left standing.
  EXPECT_EQ(fs::symlink_status(path).type(), GetParam().left);
}

// A writer that fails over an old file leaves nothing, not the old content: that file counts as
// ours once it is being written. The half megabyte stops at the 100,000 byte limit with EFBIG. The
// directory and /dev/full must survive, since neither is a regular file that can be discarded;
// /dev/full opens normally and refuses the data with ENOSPC.
INSTANTIATE_TEST_SUITE_P(
    Outputs, OutputFileFailure,
    ::testing::Values(Failure{"WriterFails", [](const auto& d) { return d / "out.bin"; },
                              fail_after_some, "the writer gave up", fs::file_type::not_found},
                      Failure{"WriterFailsOverAnOldFile",
                              [](const auto& d) {
                                write_text(d / "old.bin", "old");
                                return d / "old.bin";
                              },
                              fail_after_some, "the writer gave up", fs::file_type::not_found},
                      Failure{"DiskFillsUp", [](const auto& d) { return d / "big.bin"; },
                              write_a_lot, std::strerror(EFBIG), fs::file_type::not_found, 100'000},
                      Failure{"DirectoryInTheWay",
                              [](const auto& d) {
                                fs::create_directory(d / "taken");
                                return d / "taken";
                              },
                              write_content, std::strerror(EISDIR), fs::file_type::directory},
                      Failure{"MissingDirectory",
                              [](const auto& d) { return d / "no" / "out.bin"; }, write_content,
                              std::strerror(ENOENT), fs::file_type::not_found},
                      Failure{"FullDevice", [](const auto&) { return fs::path("/dev/full"); },
                              write_content, std::strerror(ENOSPC), fs::file_type::character}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(OutputFile, WrittenWholeIsKeptInPlaceOfTheOldFile) {
  testing::ScratchDirectory directory;
  // Longer than the new content, so a file overwritten without truncation would show a leftover
  // tail.
  write_text(directory / "out.txt", "an older and longer text than the new one\n");
  std::string error;
  ASSERT_TRUE(write_output_file(directory / "out.txt", write_content, error)) << error;
  EXPECT_EQ(testing::read_lines(directory / "out.txt"),
            std::vector<std::string>{"sixteen bytes!!"});
}

TEST(OutputFile, CreateNewLeavesATakenNameAlone) {
  testing::ScratchDirectory directory;
  write_text(directory / "taken.txt", "theirs\n");
  {
    // The inner block runs the destructor before the content is read back: an object that failed
    // to open must not remove the file that was in its way.
    OutputFile file(directory / "taken.txt", OutputMode::kCreateNew);
    EXPECT_FALSE(file.is_open());
    EXPECT_EQ(file.open_error(), EEXIST);
  }
  EXPECT_EQ(testing::read_lines(directory / "taken.txt"), std::vector<std::string>{"theirs"});
}

TEST(OutputFile, OneNeverWrittenIsDiscarded) {
  // Made and destroyed at once, with no call to keep(). The shot taker's check of its files relies
  // on this to leave nothing behind.
  testing::ScratchDirectory directory;
  { const OutputFile file(directory / "made.txt", OutputMode::kCreateNew); }
  EXPECT_FALSE(fs::exists(directory / "made.txt"));
}

// A file a library writes by name: discarded unless kept, and only if it is
// a regular file.
TEST(OutputFile, WrittenByNameGoesUnlessKept) {
  testing::ScratchDirectory directory;
  // The files exist before their OutputFile objects do, standing in for what a library would have
  // written under those names.
  write_text(directory / "kept.mp4", "whole");
  write_text(directory / "cut.mp4", "partial");
  ASSERT_EQ(::mkfifo((directory / "pipe.mp4").c_str(), 0600), 0);
  {
    OutputFile kept(directory / "kept.mp4", OutputMode::kWrittenByName);
    // The only difference between the two regular files: both were there beforehand, and the one
    // without this call is removed at the end of the block.
    kept.keep();
    const OutputFile cut(directory / "cut.mp4", OutputMode::kWrittenByName);
    const OutputFile pipe(directory / "pipe.mp4", OutputMode::kWrittenByName);
  }
  EXPECT_TRUE(fs::is_regular_file(directory / "kept.mp4"));
  EXPECT_FALSE(fs::exists(directory / "cut.mp4"));
  // The pipe was not kept either, but it survives because it is not a regular file.
  EXPECT_TRUE(fs::is_fifo(directory / "pipe.mp4"));
}

}  // namespace
}  // namespace frontend
