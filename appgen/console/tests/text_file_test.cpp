// Text files: the 128-byte buffer, CR LF, names, truncation, host errors as
// DOS codes and the runtime error exit; in memory and on the host's disk.
#include "appgen/console/text_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "appgen/console/testing/memory_file_system.h"
#include "appgen/console/testing/scratch_directory.h"

namespace appgen {
namespace {

namespace fs = std::filesystem;

// Both halves have leading zeros once printed, so the expected 0000:00A3 also checks the padding.
constexpr CodeLocation kHere{0x0000, 0x00A3};

std::string repeated(char ch, size_t length) { return std::string(length, ch); }

TEST(TextFile, BufferGoesToDiskWhenFullAndAtClose) {
  testing::MemoryFileSystem files;
  TextFile file(files);
  ASSERT_EQ(file.Rewrite("A.COD"), kIoOk);
  ASSERT_EQ(file.Write(repeated('a', 100)), kIoOk);
  ASSERT_EQ(file.WriteLn(), kIoOk);
  EXPECT_TRUE(files.write_sizes.empty());           // 102 bytes wait in the buffer
  ASSERT_EQ(file.Write(repeated('b', 26)), kIoOk);  // exactly fills it
  EXPECT_EQ(files.write_sizes, std::vector<size_t>{128});
  // 128 of these fill and flush the buffer and 72 stay. The line end makes that 74, the size of
  // the last write at Close.
  ASSERT_EQ(file.Write(repeated('c', 200)), kIoOk);
  ASSERT_EQ(file.WriteLn(), kIoOk);
  EXPECT_EQ(files.write_sizes, (std::vector<size_t>{128, 128}));
  ASSERT_EQ(file.Close(), kIoOk);
  EXPECT_EQ(files.write_sizes, (std::vector<size_t>{128, 128, 74}));
  EXPECT_EQ(files.files["A.COD"],
            repeated('a', 100) + "\r\n" + repeated('b', 26) + repeated('c', 200) + "\r\n");
  EXPECT_FALSE(files.is_open());
}

TEST(TextFile, EmptyFileWritesNothingAtClose) {
  testing::MemoryFileSystem files;
  TextFile file(files);
  ASSERT_EQ(file.Rewrite("E.ART"), kIoOk);
  ASSERT_EQ(file.Close(), kIoOk);
  EXPECT_TRUE(files.write_sizes.empty());
  EXPECT_EQ(files.files.at("E.ART"), "");
}

TEST(TextFile, NameEndsAtItsFirstZero) {
  testing::MemoryFileSystem files;
  TextFile file(files);
  // The explicit length 8 keeps the zero and what follows it in the string; without it the literal
  // would already end at AB and the test would prove nothing.
  ASSERT_EQ(file.Rewrite(std::string("AB\0K.COD", 8)), kIoOk);
  ASSERT_EQ(file.Close(), kIoOk);
  EXPECT_EQ(files.created_paths, std::vector<std::string>{"AB"});
}

TEST(TextFile, DiskFullSurfacesAtTheWriteThatFillsTheBuffer) {
  testing::MemoryFileSystem files;
  // Room for one full block of 128 bytes and 72 bytes of the next.
  files.free_bytes = 200;
  TextFile file(files);
  ASSERT_EQ(file.Rewrite("F.CAR"), kIoOk);
  EXPECT_EQ(file.Write(repeated('x', 127)), kIoOk);
  EXPECT_EQ(file.WriteLn(), kIoOk);  // the buffer fills and 128 bytes reach the disk
  EXPECT_EQ(file.Write(repeated('y', 127)), kDiskWriteError);  // only 72 of the next 128 fit
  // CR was the 128th byte of the first block, so LF opens the second. The 72 bytes that fit are
  // therefore that LF and 71 of the y characters.
  EXPECT_EQ(files.files["F.CAR"], repeated('x', 127) + "\r\n" + repeated('y', 71));
}

TEST(TextFile, DiskFullSurfacesAtClose) {
  testing::MemoryFileSystem files;
  // Write sends the first 128 of the 140 bytes and succeeds; 12 wait for Close, and only 2 of them
  // fit.
  files.free_bytes = 130;
  TextFile file(files);
  ASSERT_EQ(file.Rewrite("G.DIS"), kIoOk);
  ASSERT_EQ(file.Write(repeated('z', 140)), kIoOk);
  EXPECT_EQ(file.Close(), kDiskWriteError);
  EXPECT_EQ(files.files["G.DIS"], repeated('z', 130));
  // A failed flush does not keep Close from releasing the handle.
  EXPECT_FALSE(files.is_open());
}

TEST(TextFile, InjectedCreateAndCloseErrorsComeBack) {
  testing::MemoryFileSystem files;
  TextFile file(files);
  files.create_error = kDosAccessDenied;
  EXPECT_EQ(file.Rewrite("H.ART"), kDosAccessDenied);
  // The failed create left no handle, so Write and Close both refuse instead of reaching the file
  // system.
  EXPECT_EQ(file.Write("x"), kFileNotOpen);
  EXPECT_EQ(file.Close(), kFileNotOpen);
  files.create_error.reset();
  files.close_error = kDosGeneralFailure;
  ASSERT_EQ(file.Rewrite("H.ART"), kIoOk);
  ASSERT_EQ(file.Write("x"), kIoOk);
  EXPECT_EQ(file.Close(), kDosGeneralFailure);
  EXPECT_EQ(files.files["H.ART"], "x");  // the buffer went out before the close failed
}

TEST(RuntimeError, PrintsTheNumberAndLocationAndExitsWithTheNumber) {
  struct Case {
    int number;
    CodeLocation location;
    const char* message;
  };
  // The number is decimal with at least three digits; segment and offset are four upper-case
  // hexadecimal digits each.
  for (const Case& c : {Case{3, kHere, "Runtime error 003 at 0000:00A3."},
                        Case{5, {0x0001, 0x0004}, "Runtime error 005 at 0001:0004."},
                        Case{101, {0x1A2B, 0xFFFF}, "Runtime error 101 at 1A2B:FFFF."}}) {
    try {
      check_io(c.number, c.location);
      // Reached only if check_io returns, which it must not do for a nonzero number.
      ADD_FAILURE() << "no exit for " << c.number;
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.code, c.number);
      EXPECT_EQ(exit.message, c.message);
    }
  }
  EXPECT_NO_THROW(check_io(kIoOk, kHere));
}

TEST(DosErrors, HostErrorsBecomeDosCodes) {
  // Pairs of host error and expected code. Several host errors share one code: a full disk and an
  // exhausted quota both give 101.
  const std::pair<int, int> cases[] = {
      {ENOENT, 3}, {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {EACCES, 5},   {EISDIR, 5}, {EROFS, 5},
      {EMFILE, 4}, {EBADF, 6},   {ENOSPC, 101},     {EDQUOT, 101}, {EIO, 31},
  };
  for (const auto& [error_number, dos_code] : cases) {
    EXPECT_EQ(dos_error_from_errno(error_number), dos_code) << error_number;
  }
}

// Text files on a drive that is a scratch directory.
class HostTextFile : public ::testing::Test {
 protected:
  static std::string file_contents(const fs::path& path) {
    // Binary mode keeps CR LF as written, so the comparison is byte for byte. A file that cannot
    // be opened reads as an empty string.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  // Must stay ahead of files_, which is initialised from its path; members are built in the order
  // of declaration.
  testing::ScratchDirectory directory_{"text-file"};
  HostFileSystem files_{directory_.path()};
};

TEST_F(HostTextFile, WritesAndReplacesAnExistingFile) {
  // The old content is longer than the 207 bytes written below, so any of it left behind for want
  // of truncation would show.
  std::ofstream(directory_ / "NAME.COD") << repeated('o', 1000);
  TextFile file(files_);
  ASSERT_EQ(file.Rewrite("NAME.COD"), kIoOk);
  ASSERT_EQ(file.Write("CODER"), kIoOk);
  ASSERT_EQ(file.WriteLn(), kIoOk);
  ASSERT_EQ(file.Write(repeated('-', 200)), kIoOk);
  ASSERT_EQ(file.Close(), kIoOk);
  EXPECT_EQ(file_contents(directory_ / "NAME.COD"), "CODER\r\n" + repeated('-', 200));
}

TEST_F(HostTextFile, MissingDirectoryIsPathNotFound) {
  TextFile file(files_);
  EXPECT_EQ(file.Rewrite("nowhere\\NAME.COD"), kDosPathNotFound);
}

TEST_F(HostTextFile, DirectoryWhereTheFileGoesIsAccessDenied) {
  // A directory already has the file's name, so the create itself fails and no handle is opened.
  fs::create_directory(directory_ / "NAME.COD");
  TextFile file(files_);
  EXPECT_EQ(file.Rewrite("NAME.COD"), kDosAccessDenied);
}

// The drive is /dev, so that the file is /dev/full.
TEST(HostTextFileOnDevices, FullDeviceIsDiskWriteError) {
  // On Linux /dev/full opens normally but fails every write for lack of space; the test is skipped
  // where it is absent or not writable.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  HostFileSystem files("/dev");
  TextFile file(files);
  ASSERT_EQ(file.Rewrite("full"), kIoOk);
  EXPECT_EQ(file.Write(repeated('x', 100)), kIoOk);  // still in the buffer
  // 100 + 28 = 128 bytes, so this call is the first to reach the device.
  EXPECT_EQ(file.Write(repeated('x', 28)), kDiskWriteError);
  // The file is still open after the failed write, so this Rewrite closes the old handle and
  // starts with an empty buffer. The leading backslash still leads to the same device.
  ASSERT_EQ(file.Rewrite("\\full"), kIoOk);
  // Five bytes do not fill the buffer, so the error can only come out at Close.
  ASSERT_EQ(file.Write("short"), kIoOk);
  EXPECT_EQ(file.Close(), kDiskWriteError);
}

}  // namespace
}  // namespace appgen
