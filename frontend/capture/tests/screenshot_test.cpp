// The screenshot key's files: the next free name, never an existing file.
#include "frontend/capture/screenshot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "frontend/testing/test_support.h"

namespace frontend {
namespace {

std::string contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Screenshot, TakesTheNextFreeNameAndLeavesOtherFilesAlone) {
  testing::ScratchDirectory directory;
  { std::ofstream(directory / "intro-0001.png") << "a picture of the user's"; }
  // A directory and a link to nothing occupy their names too: creating a new file fails with
  // EEXIST on both, so number 4 is the first free one.
  std::filesystem::create_directory(directory / "intro-0002.png");
  std::filesystem::create_symlink(directory / "elsewhere", directory / "intro-0003.png");
  Frame frame;
  frame.pixels[5] = 3;
  std::ostringstream errors;
  EXPECT_EQ(save_screenshot(frame, directory.path(), errors), directory / "intro-0004.png");
  // The first save has taken number 4, so the same call now gives 5.
  EXPECT_EQ(save_screenshot(frame, directory.path(), errors), directory / "intro-0005.png");
  EXPECT_EQ(errors.str(), "");
  EXPECT_EQ(contents(directory / "intro-0001.png"), "a picture of the user's");
  // The link's target would exist if the save had followed the link and written through it.
  EXPECT_FALSE(std::filesystem::exists(directory / "elsewhere"));
  // A paletted PNG of the picture.
  const std::string png = contents(directory / "intro-0004.png");
  ASSERT_GT(png.size(), 8u);
  // A PNG starts with the byte 0x89, so its letters begin at offset 1.
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST(Screenshot, AFolderThatCannotTakeItIsAMessageAndNoFile) {
  testing::ScratchDirectory directory;
  std::ostringstream errors;
  // A missing folder is not EEXIST, so the search stops at number 1 with the message for a failed
  // save.
  EXPECT_FALSE(save_screenshot(Frame{}, directory / "missing", errors));
  EXPECT_NE(errors.str().find("cannot save the screenshot"), std::string::npos) << errors.str();
}

}  // namespace
}  // namespace frontend
