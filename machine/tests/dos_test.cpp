// DOS services: memory blocks over the arena, files with DOS error codes.
#include "machine/dos.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "machine/machine.h"
#include "machine/testing/file_size_limit.h"
#include "machine/testing/scratch_directory.h"
#include "machine/testing/scripted_host.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

// The arena runs from segment 0x1000 up to 0x2000, and each block costs one extra paragraph for
// its header. The sizes below follow from that, so a change to the config or to the header size
// shifts them all.
TEST(DosMemory, BlocksComeFromWhatTheProgramGaveBack) {
  testing::ScriptedHost host;
  Machine machine(host, MachineConfig{0x1000, 0x2000, "."});
  Dos& dos = machine.dos();
  // At load the program owns everything; nothing is left to allocate.
  EXPECT_EQ(dos.allocate(1).error, kDosNotEnoughMemory);
  ASSERT_TRUE(dos.resize(0x1000, 0x100).ok());
  // 0x1000 paragraphs in all: 0x100 for the program, one header, the rest free.
  EXPECT_EQ(dos.largest_free_block(), 0x1000 - 0x100 - 1);
  const DosResult first = dos.allocate(0x200);
  ASSERT_TRUE(first.ok());
  // The program's block now ends at 0x1100; the header takes that paragraph, so the data starts at
  // 0x1101.
  EXPECT_EQ(first.value, 0x1000 + 0x100 + 1);
  const DosResult too_big = dos.allocate(0x1000);
  EXPECT_EQ(too_big.error, kDosNotEnoughMemory);
  EXPECT_EQ(too_big.value, 0x1000 - 0x100 - 1 - 0x200 - 1);  // the largest that would fit
  // 0xCFE paragraphs, an exact fit: nothing remains behind it, not even for another header.
  const DosResult second = dos.allocate(static_cast<uint16_t>(too_big.value));
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(dos.largest_free_block(), 0);
  // Freed blocks join their free neighbours again.
  EXPECT_TRUE(dos.free(static_cast<uint16_t>(first.value)).ok());
  EXPECT_TRUE(dos.free(static_cast<uint16_t>(second.value)).ok());
  // 0xEFF again, which needs the header between the two blocks to be given back as well.
  EXPECT_EQ(dos.largest_free_block(), 0x1000 - 0x100 - 1);
  // 0x1234 lies inside the arena, but no block starts there.
  EXPECT_EQ(dos.free(0x1234).error, kDosInvalidBlock);
}

TEST(DosMemory, ResizeGrowsIntoAFreeNeighbourOrSaysHowFarItCould) {
  testing::ScriptedHost host;
  Machine machine(host, MachineConfig{0x1000, 0x2000, "."});
  Dos& dos = machine.dos();
  ASSERT_TRUE(dos.resize(0x1000, 0x100).ok());
  const DosResult block = dos.allocate(0x100);
  ASSERT_TRUE(block.ok());
  const uint16_t segment = static_cast<uint16_t>(block.value);
  // The block grows in place: its segment stays valid because the space behind it is free.
  EXPECT_TRUE(dos.resize(segment, 0x800).ok());
  EXPECT_EQ(dos.block_size(segment), 0x800);
  const DosResult too_far = dos.resize(segment, 0x1000);
  EXPECT_EQ(too_far.error, kDosNotEnoughMemory);
  // The limit counts the block's own paragraphs: 0x800 held, 1 for the free neighbour's header and
  // 0x6FE free make 0xEFF.
  EXPECT_EQ(too_far.value, 0x1000 - 0x100 - 1);
}

class DosFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_ = std::make_unique<Machine>(host_, MachineConfig{0x0C00, 0xA000, directory_.path()});
  }

  // Members go in reverse order, so the machine is destroyed before the host it writes to, and the
  // directory is removed last.
  const testing::ScratchDirectory directory_{"qvn_dos"};
  testing::ScriptedHost host_;
  std::unique_ptr<Machine> machine_;
};

TEST_F(DosFiles, CreateWriteSeekReadClose) {
  Dos& dos = machine_->dos();
  const DosResult created = dos.create("song.tbm", 0);
  ASSERT_TRUE(created.ok());
  const uint16_t handle = static_cast<uint16_t>(created.value);
  const uint8_t bytes[] = {1, 2, 3, 4, 5};
  EXPECT_EQ(dos.write(handle, bytes, 5).value, 5u);
  EXPECT_EQ(dos.seek(handle, 1, SeekOrigin::kStart).value, 1u);
  uint8_t back[8] = {};
  // From offset 1 only 4 of the 5 bytes are left, so a request for 8 comes back short.
  EXPECT_EQ(dos.read(handle, back, 8).value, 4u);
  EXPECT_EQ(back[0], 2);
  // A seek returns the new position, so offset 0 from the end gives the file's length.
  EXPECT_EQ(dos.seek(handle, 0, SeekOrigin::kEnd).value, 5u);
  EXPECT_TRUE(dos.close(handle).ok());
  EXPECT_EQ(dos.close(handle).error, kDosInvalidHandle);
  // Create truncates.
  const DosResult again = dos.create("song.tbm", 0);
  ASSERT_TRUE(again.ok());
  dos.close(static_cast<uint16_t>(again.value));
  EXPECT_EQ(fs::file_size(directory_ / "song.tbm"), 0u);
}

TEST_F(DosFiles, ErrorsAreDosCodes) {
  Dos& dos = machine_->dos();
  fs::create_directory(directory_ / "dir.tbm");
  struct Case {
    const char* what;
    DosResult result;
    uint16_t error;
  };
  // The calls run in this order while the table is built; dir.tbm must exist by then, and the
  // checks follow afterwards.
  const Case cases[] = {
      {"open of a missing file", dos.open_read("nothere.tbm"), kDosFileNotFound},
      {"open in a missing directory", dos.open_read("nodir/x.tbm"), kDosPathNotFound},
      {"create in a missing directory", dos.create("nodir/x.tbm", 0), kDosPathNotFound},
      {"create over a directory", dos.create("dir.tbm", 0), kDosAccessDenied},
      {"delete of a missing file", dos.remove("nothere.tbm"), kDosFileNotFound},
      {"read of a bad handle", dos.read(77, nullptr, 0), kDosInvalidHandle},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result.error, c.error) << c.what;
}

TEST_F(DosFiles, FullDiskStoresWhatFitsWithoutAnError) {
  Dos& dos = machine_->dos();
  const DosResult created = dos.create("full.tbm", 0);
  ASSERT_TRUE(created.ok());
  const uint16_t handle = static_cast<uint16_t>(created.value);
  const uint8_t bytes[16] = {};
  DosResult first;
  DosResult second;
  {
    // The limit holds for every file of the process, so the results are only stored here and
    // checked after the scope has lifted it.
    const testing::FileSizeLimit disk(10);
    first = dos.write(handle, bytes, 16);
    // The file already stands at the limit, so this write stores nothing; the program learns of
    // the full disk only from a count below the 16 it asked for.
    second = dos.write(handle, bytes, 16);
  }
  EXPECT_TRUE(first.ok());
  EXPECT_EQ(first.value, 10u);
  EXPECT_TRUE(second.ok());
  EXPECT_EQ(second.value, 0u);
  dos.close(handle);
  EXPECT_EQ(fs::file_size(directory_ / "full.tbm"), 10u);
}

TEST_F(DosFiles, SymbolicLinksAreNeitherCreatedThroughNorOpened) {
  const fs::path target = directory_ / "target.txt";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // link is tried.
  std::ofstream(target) << "the user's own file";
  fs::create_symlink(target, directory_ / "link.tbm");
  Dos& dos = machine_->dos();
  EXPECT_EQ(dos.create("link.tbm", 0).error, kDosAccessDenied);
  EXPECT_EQ(dos.open_read("link.tbm").error, kDosAccessDenied);
  // All 19 characters are still there; a create that followed the link would have cut the file to
  // 0.
  EXPECT_EQ(fs::file_size(target), 19u);
  // Deleting the name removes the link, never what it points at.
  EXPECT_TRUE(dos.remove("link.tbm").ok());
  EXPECT_TRUE(fs::exists(target));
}

// One file is opened over and over without a close, so each success uses up a handle; the loop
// ends at the first refusal and keeps its result for the error check.
TEST_F(DosFiles, TooManyOpenFiles) {
  Dos& dos = machine_->dos();
  std::ofstream(directory_ / "a.tbm") << "x";
  int opened = 0;
  DosResult result;
  while ((result = dos.open_read("a.tbm")).ok()) ++opened;
  EXPECT_EQ(opened, 15);  // handles 5 to 19
  EXPECT_EQ(result.error, kDosTooManyOpenFiles);
}

// The dollar sign ends the string and is not printed itself.
TEST_F(DosFiles, PrintStringStopsAtTheDollar) {
  machine_->dos().print_string("File Error!$ not this");
  EXPECT_EQ(host_.console, "File Error!");
}

}  // namespace
}  // namespace pc
