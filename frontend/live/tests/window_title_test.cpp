// What the window's title says: the part and the moment, "paused" while the
// show is held, and a screenshot's name for a moment after F12.
#include "frontend/live/window_title.h"

#include <gtest/gtest.h>

namespace frontend {
namespace {

struct TitleCase {
  const char* part;
  double seconds;
  bool paused;
  const char* note;
  const char* title;
};

class WindowTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(WindowTitle, SaysThePartAndTheWindowsState) {
  const auto moment = static_cast<pc::Picos>(GetParam().seconds * pc::kPicosPerSecond);
  EXPECT_EQ(window_title(GetParam().part, moment, GetParam().paused, GetParam().note),
            GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(
    States, WindowTitle,
    ::testing::Values(TitleCase{"", 0.5, false, "", "Quorvane intro"},
                      TitleCase{"maze", 41.99, false, "", "Quorvane intro: maze 0:41"},
                      TitleCase{"maze", 60, true, "", "Quorvane intro: maze 1:00 (paused)"},
                      TitleCase{"", 0, true, "", "Quorvane intro (paused)"},
                      TitleCase{"credits", 165.2, false, "saved intro-0001.png",
                                "Quorvane intro: credits 2:45 - saved intro-0001.png"},
                      TitleCase{"city", 9, true, "saved intro-0002.png",
                                "Quorvane intro: city 0:09 (paused) - saved intro-0002.png"}));

}  // namespace
}  // namespace frontend
