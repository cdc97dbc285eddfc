// Where the picture goes in the window under each scaling.
#include "frontend/session/picture_area.h"

#include <gtest/gtest.h>

#include <tuple>

namespace frontend {
namespace {

struct Case {
  int window_width, window_height;
  Scaling scaling;
  Area area;
};

class PictureArea : public ::testing::TestWithParam<Case> {};

TEST_P(PictureArea, FitsTheWindow) {
  const Case& c = GetParam();
  const Area area = picture_area(c.window_width, c.window_height, c.scaling);
  EXPECT_EQ(area, c.area) << area.x << "," << area.y << " " << area.width << "x" << area.height;
  EXPECT_GE(area.x, 0);
  EXPECT_GE(area.y, 0);
  EXPECT_LE(area.x + area.width, c.window_width);
  EXPECT_LE(area.y + area.height, c.window_height);
}

INSTANTIATE_TEST_SUITE_P(Windows, PictureArea,
                         ::testing::Values(
                             // 4:3, letterboxed left and right or above and below.
                             Case{960, 720, Scaling::kAspect, {0, 0, 960, 720}},
                             Case{1920, 1080, Scaling::kAspect, {240, 0, 1440, 1080}},
                             Case{800, 1000, Scaling::kAspect, {0, 200, 800, 600}},
                             // Whole factors: 4 x 5 in 1080 lines; exactly 5 x 6 (4:3) in 1200.
                             Case{1920, 1080, Scaling::kInteger, {320, 40, 1280, 1000}},
                             Case{1600, 1200, Scaling::kInteger, {0, 0, 1600, 1200}},
                             Case{3840, 2160, Scaling::kInteger, {640, 80, 2560, 2000}},
                             Case{960, 720, Scaling::kInteger, {160, 60, 640, 600}},
                             // A narrow window holds fewer columns than 4:3 would want.
                             Case{700, 1200, Scaling::kInteger, {30, 0, 640, 1200}},
                             // Smaller than the picture: the 4:3 area instead.
                             Case{300, 150, Scaling::kInteger, {50, 0, 200, 150}},
                             Case{1000, 500, Scaling::kStretch, {0, 0, 1000, 500}}));

TEST(Scaling, NamesParse) {
  EXPECT_EQ(parse_scaling("aspect"), Scaling::kAspect);
  EXPECT_EQ(parse_scaling("integer"), Scaling::kInteger);
  EXPECT_EQ(parse_scaling("stretch"), Scaling::kStretch);
  EXPECT_FALSE(parse_scaling("zoom"));
  EXPECT_FALSE(parse_scaling(""));
}

}  // namespace
}  // namespace frontend
