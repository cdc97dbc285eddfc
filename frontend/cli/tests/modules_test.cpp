// The program's modules (the window's and the video's) are found beside the
// program's real folder, also when it is started through a link, and a
// program whose module is missing says so and ends with 1 before the show:
// the video's before the dialog, as every capture is checked, the window's
// during the dialog, as the window's module is loaded only once the run
// first needs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frontend/testing/child_process.h"
#include "frontend/testing/test_support.h"

namespace frontend {
namespace {

namespace fs = std::filesystem;

using testing::ChildDirectories;
using testing::IntroChild;

struct ModuleCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> environment;
  const char* module;
  bool asks_first;
};

class MissingModules : public ::testing::TestWithParam<ModuleCase> {};

TEST_P(MissingModules, AreAClearErrorBeforeTheShow) {
  const ModuleCase& test = GetParam();
  if (!QVN_LIVE && std::string(test.module) == "live") GTEST_SKIP() << "a build without a window";
  ChildDirectories directories;
  // A copy of the program without the modules beside it.
  const fs::path program = directories.tmp() / "bin" / "intro";
  fs::create_directories(program.parent_path());
  fs::copy_file(INTRO_BINARY, program);
  testing::ChildSetup setup = directories.setup(test.args);
  setup.program = program;
  setup.environment = test.environment;
  IntroChild child(setup);
  child.type("14");
  const testing::Ending ending = child.finish();
  EXPECT_EQ(ending.exit_code, 1) << ending.err;
  EXPECT_NE(ending.err.find(std::string("cannot load the ") + test.module + " module"),
            std::string::npos)
      << ending.err;
  EXPECT_EQ(ending.out.find("I have [1]") != std::string::npos, test.asks_first) << ending.out;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, MissingModules,
    ::testing::Values(
        ModuleCase{"Video", {"--headless", "--video", "show.mp4"}, {}, "video", false},
        ModuleCase{"Window", {}, {{"DISPLAY", ":999"}}, "live", true}),
    [](const ::testing::TestParamInfo<ModuleCase>& run) { return run.param.name; });

TEST(Modules, AreFoundBesideTheProgramsRealFolderThroughALink) {
  ChildDirectories directories;
  const fs::path link = directories.tmp() / "intro";
  fs::create_symlink(INTRO_BINARY, link);
  testing::ChildSetup setup = directories.setup(
      {"--headless", "--time-limit", "1", "--video", "show.mkv", "--video-size", "320x240"});
  setup.program = link;
  IntroChild child(setup);
  child.type("14");
  const testing::Ending ending = child.finish();
  EXPECT_EQ(ending.exit_code, 124) << ending.err;
  EXPECT_GT(fs::file_size(directories.cwd() / "show.mkv"), 0u);
}

}  // namespace
}  // namespace frontend
