// The tests' scratch directory: where it is made, who may enter it, that it
// goes with everything in it, and its file writer.
#include "machine/testing/scratch_directory.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace pc::testing {
namespace {

namespace fs = std::filesystem;

// Sets TMPDIR (or unsets it) for its lifetime.
class TmpdirSetting {
 public:
  // The old value is kept as an optional, so a variable that was unset is later unset again rather
  // than set to some text.
  explicit TmpdirSetting(const std::optional<std::string>& value) {
    // getenv returns a pointer into the environment, which a later setenv may overwrite, so the
    // text is copied into old_ before anything is changed.
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    if (value) {
      ::setenv("TMPDIR", value->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  ~TmpdirSetting() {
    if (old_) {
      ::setenv("TMPDIR", old_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  // A copy would restore the variable a second time, at the end of its own lifetime.
  TmpdirSetting(const TmpdirSetting&) = delete;
  TmpdirSetting& operator=(const TmpdirSetting&) = delete;

 private:
  std::optional<std::string> old_;
};

TEST(ScratchDirectory, IsMadeFreshUnderTmpdirForTheUserAlone) {
  const ScratchDirectory outer("qvn_outer");
  // Destruction runs backwards: both inner directories go first, then TMPDIR is restored, and
  // outer is removed last.
  const TmpdirSetting tmpdir(outer.path().string());
  const ScratchDirectory first("qvn_case");
  const ScratchDirectory second("qvn_case");
  for (const ScratchDirectory* directory : {&first, &second}) {
    EXPECT_EQ(directory->path().parent_path(), outer.path());
    EXPECT_TRUE(directory->path().filename().string().starts_with("qvn_case_"));
    EXPECT_TRUE(fs::is_directory(directory->path()));
    // An exact comparison: a single permission bit for group or others fails it.
    EXPECT_EQ(fs::status(directory->path()).permissions(), fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(directory->path()));
  }
  EXPECT_NE(first.path(), second.path());
}

TEST(ScratchDirectory, WithoutTmpdirIsMadeUnderTmp) {
  // The empty optional unsets TMPDIR, the other one holds a value and goes through setenv; both
  // must lead to /tmp.
  for (const std::optional<std::string>& value : {std::optional<std::string>(), {""}}) {
    const TmpdirSetting tmpdir(value);
    const ScratchDirectory directory;
    EXPECT_EQ(directory.path().parent_path(), fs::path("/tmp"));
  }
}

TEST(ScratchDirectory, ThatCannotBeMadeSaysWhere) {
  const ScratchDirectory outer("qvn_outer");
  // A file where the parent directory should be.
  std::ofstream(outer / "file") << "x";
  // A regular file cannot hold a directory, so the constructor has to throw.
  const TmpdirSetting tmpdir((outer / "file").string());
  try {
    const ScratchDirectory directory;
    ADD_FAILURE() << "made " << directory.path();
  } catch (const std::system_error& error) {
    EXPECT_NE(std::string(error.what()).find((outer / "file").string()), std::string::npos)
        << error.what();
  }
}

// Set by the failing test below, which may not use locals.
fs::path made;

TEST(ScratchDirectory, GoesWithItsContentsAlsoWhenAnAssertionEndsTheTest) {
  EXPECT_FATAL_FAILURE(
      {
        const ScratchDirectory directory;
        made = directory.path();
        fs::create_directories(directory / "a" / "b");
        std::ofstream(directory / "a" / "b" / "file") << "x";
        ASSERT_TRUE(false) << "the test ends here";
      },
      "the test ends here");
  // If the block ended before it set the path, the check below would pass on an empty path and
  // prove nothing.
  ASSERT_FALSE(made.empty());
  EXPECT_FALSE(fs::exists(made));
}

TEST(ScratchDirectory, WritesAFileOrSaysItCouldNot) {
  const ScratchDirectory directory;
  // The zero and the line-end bytes show a writer that stops at a terminator or translates text.
  const std::vector<uint8_t> bytes = {0x00, 0xFF, 0x1A, 0x0A, 0x0D};
  // These 24 characters would leave a tail behind the 5 new bytes if the writer did not truncate.
  std::ofstream(directory / "song.tbm") << "an older and longer file";
  ASSERT_TRUE(directory.write_file("song.tbm", bytes));
  std::ifstream in(directory / "song.tbm", std::ios::binary);
  EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), bytes);

  fs::create_directory(directory / "taken");
  EXPECT_FALSE(directory.write_file("taken", bytes)) << "a directory stands where the file goes";
}

}  // namespace
}  // namespace pc::testing
