// What the window's title says: the part, "paused" while the show is held,
// and a screenshot's name for a moment after F12.
#include "frontend/live/window_title.h"

#include <gtest/gtest.h>

namespace frontend {
namespace {

struct TitleCase {
  const char* part;
  bool paused;
  const char* note;
  const char* title;
};

class WindowTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(WindowTitle, SaysThePartAndTheWindowsState) {
  EXPECT_EQ(window_title(GetParam().part, GetParam().paused, GetParam().note), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(
    States, WindowTitle,
    ::testing::Values(TitleCase{"", false, "", "Quorvane intro"},
                      TitleCase{"maze", false, "", "Quorvane intro: maze"},
                      TitleCase{"maze", true, "", "Quorvane intro: maze (paused)"},
                      TitleCase{"", true, "", "Quorvane intro (paused)"},
                      TitleCase{"city", false, "saved intro-0001.png",
                                "Quorvane intro: city - saved intro-0001.png"},
                      TitleCase{"city", true, "saved intro-0002.png",
                                "Quorvane intro: city (paused) - saved intro-0002.png"}));

}  // namespace
}  // namespace frontend
