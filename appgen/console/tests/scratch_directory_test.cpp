// The tests' scratch directory: where it is made, that it is private and
// fresh, and that it goes with everything in it.
#include "appgen/console/testing/scratch_directory.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace appgen {
namespace {

namespace fs = std::filesystem;

// Sets TMPDIR (or unsets it for nullopt) for the object's lifetime.
class TmpdirSetting {
 public:
  explicit TmpdirSetting(const std::optional<std::string>& value) {
    // The old value goes into a string of our own before setenv runs, because a later setenv may
    // invalidate the pointer from getenv. If TMPDIR was not set, previous_ stays nullopt and the
    // destructor unsets it again.
    if (const char* old = std::getenv("TMPDIR")) previous_ = old;
    if (value) {
      setenv("TMPDIR", value->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  ~TmpdirSetting() {
    if (previous_) {
      setenv("TMPDIR", previous_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  TmpdirSetting(const TmpdirSetting&) = delete;
  TmpdirSetting& operator=(const TmpdirSetting&) = delete;

 private:
  std::optional<std::string> previous_;
};

TEST(ScratchDirectory, IsMadeUnderTmpdirPrivateAndFresh) {
  const testing::ScratchDirectory outer("outer");
  // Locals go in reverse order: both probes first, then TMPDIR is put back, and outer, which holds
  // the probes, goes last.
  const TmpdirSetting tmpdir(outer.path().string());
  const testing::ScratchDirectory first("probe");
  const testing::ScratchDirectory second("probe");
  EXPECT_EQ(first.path().parent_path(), outer.path());
  // Searching backwards from position 0 can match only at the start, so 0 means the name begins
  // with the prefix.
  EXPECT_EQ(first.path().filename().string().rfind("qvn-probe-", 0), 0u);
  EXPECT_NE(first.path(), second.path());
  struct stat info {};
  ASSERT_EQ(stat(first.path().c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(ScratchDirectory, FallsBackToTmpOnlyWithoutTmpdir) {
  for (const std::optional<std::string>& value : {std::optional<std::string>{}, {""}}) {
    const TmpdirSetting tmpdir(value);
    const testing::ScratchDirectory directory("fallback");
    EXPECT_EQ(directory.path().parent_path(), fs::path("/tmp"));
  }
}

TEST(ScratchDirectory, GoesWithEverythingInIt) {
  // Declared outside the block so that the path can still be checked after the directory object is
  // gone.
  fs::path kept;
  {
    const testing::ScratchDirectory directory("removed");
    kept = directory.path();
    fs::create_directories(directory / "a" / "b");
    std::ofstream(directory / "a" / "b" / "FILE.COD") << "x";
    // Declared after directory, so its destructor runs first, while the tree still exists.
    const testing::CurrentDirectory inside(directory / "a");
    EXPECT_TRUE(fs::equivalent(fs::current_path(), directory / "a"));
  }
  EXPECT_FALSE(fs::exists(kept));
}

TEST(ScratchDirectory, UnusableTmpdirIsAnError) {
  const testing::ScratchDirectory outer("outer");
  std::ofstream(outer / "plain") << "a file, not a directory";
  // TMPDIR names an existing regular file, so no directory can be made beneath it.
  const TmpdirSetting tmpdir((outer / "plain").string());
  EXPECT_THROW(testing::ScratchDirectory("refused"), std::runtime_error);
}

}  // namespace
}  // namespace appgen
