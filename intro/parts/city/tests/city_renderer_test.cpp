// The city frame: transform and projection, behind points, culling, the
// depth sort, the backdrop.
#include "intro/parts/city/city_renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "intro/data/trig_tables.h"
#include "machine/testing/scripted_host.h"

namespace intro::city {
namespace {

TEST(TransformPoint, MatchesHandComputedValues) {
  // The table entries the numbers below are worked out with.
  ASSERT_EQ(sine_table()[30], 1024);
  ASSERT_EQ(cosine_table()[30], 1773);
  ASSERT_EQ(sine_table()[10], 355);
  ASSERT_EQ(cosine_table()[10], 2016);
  const Camera camera{80, -160, 30, 10};
  struct Case {
    CityPoint point;
    int x, y, z, screen_x, screen_y;
  };
  const Case cases[] = {
      // xw = 110, zw = 180: X1 = 10710 >> 11 = 5, Z1 = 431780 >> 11 = 210;
      // Y' = 135030 >> 11 = 65, Z' = 412710 >> 11 = 201; d = 100:
      // x = 640 / 100 + 160, y = 8320 / 100 + 69.
      {{100, 30, 200}, 5, 65, 201, 166, 152},
      // xw = -90, zw = 30: shifts round toward minus infinity (X1 = -190290
      // >> 11 = -93, Z1 = -38970 >> 11 = -20, Y' = -410300 >> 11 = -201, Z'
      // = 30680 >> 11 = 14), divisions toward zero (d = 7: -11904 / 7 =
      // -1700, -25728 / 7 = -3675).
      {{-100, -200, 50}, -93, -201, 14, -1540, -3606},
  };
  for (const Case& c : cases) {
    CameraPoint out;
    transform_point(c.point, camera, out);
    EXPECT_FALSE(out.behind);
    EXPECT_EQ(out.x, c.x);
    EXPECT_EQ(out.y, c.y);
    EXPECT_EQ(out.z, c.z);
    EXPECT_EQ(out.screen.x, c.screen_x);
    EXPECT_EQ(out.screen.y, c.screen_y);
  }
}

// Heading and tilt 0 multiply by cos 0 = 2047 and shift by 11: a positive
// coordinate comes out one unit smaller for each pass (x and y once, z
// twice), a negative one (of less than 2048) unchanged.

TEST(TransformPoint, TranslationIsInEighthsShiftedDown) {
  // -1 >> 3 is -1: the translation rounds toward minus infinity.
  CameraPoint out;
  transform_point({0, 0, 100}, {-1, 7, 0, 0}, out);
  EXPECT_EQ(out.x, -1);
  EXPECT_EQ(out.z, 98);
}

TEST(TransformPoint, PointsAtDepthOneOrLessAreBehindAndKeepTheirPosition) {
  struct Case {
    int16_t world_z;
    int16_t camera_z;
    bool behind;
  };
  for (const Case c : {Case{3, 1, true}, Case{2, 0, true}, Case{-40, -40, true}, Case{4, 2, false},
                       Case{5, 3, false}}) {
    CameraPoint out;
    out.screen = {1234, -321};
    transform_point({10, 5, c.world_z}, {}, out);
    EXPECT_EQ(out.behind, c.behind) << c.world_z;
    EXPECT_EQ(out.z, c.camera_z);
    if (c.behind) {
      EXPECT_EQ(out.screen, (ScreenPoint{1234, -321})) << c.world_z;
    } else {
      // d = 1 for both 2 and 3; X' = 9, Y' = 4.
      EXPECT_EQ(out.screen, (ScreenPoint{160 + 1152, 69 + 512})) << c.world_z;
    }
  }
}

TEST(TransformPoint, ScreenCoordinatesSaturate) {
  CameraPoint out;
  // d = 1: 128 * 299 and 128 * -400 lie beyond 16 bits.
  transform_point({300, -400, 4}, {}, out);
  EXPECT_EQ(out.screen, (ScreenPoint{32767, -32768}));
}

TEST(ExchangeSort, OrdersByKeyAndNeverSwapsEqualKeys) {
  struct Case {
    std::vector<int> keys;
    std::vector<int> order;  // original positions after the sort
  };
  const Case cases[] = {
      {{3, 1, 3, 1, 2}, {1, 3, 4, 0, 2}},
      // Not stable: moving the 1 to the front carries the first 2 behind the
      // second, and equal keys are then left as they are.
      {{2, 2, 1}, {2, 1, 0}},
      {{5, 5, 5}, {0, 1, 2}},
      {{-4, 7, -9, 0}, {2, 0, 3, 1}},
  };
  for (const Case& c : cases) {
    std::vector<FaceEntry> entries;
    for (std::size_t i = 0; i < c.keys.size(); ++i)
      entries.push_back({c.keys[i], static_cast<uint16_t>(i), false});
    exchange_sort(entries);
    std::vector<int> order;
    for (const FaceEntry& entry : entries) order.push_back(entry.face);
    EXPECT_EQ(order, c.order);
  }
}

// The sort as defined, one comparison of positions i and j at a time.
void defined_exchange_sort(std::vector<FaceEntry>& entries) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    for (std::size_t j = i; j < entries.size(); ++j) {
      if (entries[i].depth_key > entries[j].depth_key) std::swap(entries[i], entries[j]);
    }
  }
}

TEST(ExchangeSort, SameOrderAsTheDefinitionWithManyEqualKeys) {
  std::mt19937 random(3);
  for (int round = 0; round < 300; ++round) {
    // Few distinct keys, so that most entries tie; lengths around the
    // scan's blocks of eight and the scene's 200 faces.
    const std::size_t count = round < 100 ? static_cast<std::size_t>(round % 20) : 200;
    std::uniform_int_distribution<int32_t> key(-8 - round, 8 + round);
    std::vector<FaceEntry> entries;
    for (std::size_t i = 0; i < count; ++i)
      entries.push_back({key(random), static_cast<uint16_t>(i), i % 3 == 0});
    std::vector<FaceEntry> expected = entries;
    defined_exchange_sort(expected);
    exchange_sort(entries);
    for (std::size_t i = 0; i < count; ++i) {
      ASSERT_EQ(entries[i].face, expected[i].face) << "round " << round << " position " << i;
      ASSERT_EQ(entries[i].depth_key, expected[i].depth_key);
      ASSERT_EQ(entries[i].hidden, expected[i].hidden);
    }
  }
}

TEST(Backdrop, GroundRowForTilt) {
  struct Case {
    int tilt, ground_row;
  };
  for (const Case c :
       {Case{0, 65}, Case{4, 85}, Case{17, 150}, Case{18, 151}, Case{68, 151}, Case{-20, 0}}) {
    EXPECT_EQ(backdrop_ground_row(c.tilt), c.ground_row) << c.tilt;
  }
}

TEST(FacesTheCamera, FirstCornerAtOrRightOfTheSecondWithin320) {
  struct Case {
    int16_t first, second;
    bool drawn;
  };
  const Case cases[] = {{10, 10, true},         {11, 10, true},        {9, 10, false},
                        {330, 10, true},        {331, 10, false},      {-300, -620, true},
                        {32767, -32768, false}, {-32768, 32767, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(faces_the_camera({c.first, 0}, {c.second, 0}), c.drawn) << c.first << " " << c.second;
  }
}

struct RendererTest : ::testing::Test {
  pc::testing::ScriptedHost host;
  pc::Machine machine{host};
  UnchainedPages pages{machine};
  std::vector<CityPoint> points;
  std::vector<CityFace> faces;

  RendererTest() {
    machine.bios().set_video_mode(0x13);
    pages.switch_from_mode13();
  }
  // An upright wall square to the camera at depth `z` from x `left` to
  // `right`, y -20 to 20, its first edge running right to left.
  void wall(int16_t left, int16_t right, int16_t z, uint8_t colour) {
    const auto first = static_cast<uint16_t>(points.size());
    points.push_back({right, 20, z});
    points.push_back({left, 20, z});
    points.push_back({left, -20, z});
    points.push_back({right, -20, z});
    faces.push_back({{first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2),
                      static_cast<uint16_t>(first + 3)},
                     colour});
  }
  uint8_t pixel(int x, int viewport_row) {
    return machine.vga().plane_byte(
        x & 3,
        static_cast<uint16_t>(pages.back_page_offset() + kRowBytes * (24 + viewport_row) + x / 4));
  }
  // The backdrop at tilt 0: sky above viewport row 65.
  static uint8_t background(int viewport_row) {
    return viewport_row < 65 ? kSkyColour : kGroundColour;
  }
  void draw(const Camera& camera = {}) {
    CityRenderer renderer(pages, points, faces);
    renderer.draw_frame(camera);
  }
};

TEST_F(RendererTest, BackdropSplitsSkyAndGround) {
  struct Case {
    int16_t tilt;
    int ground_row;
  };
  for (const Case c : {Case{4, 85}, Case{17, 150}, Case{18, 151}}) {
    draw({0, 0, 0, c.tilt});
    for (int row = 0; row <= 150; ++row) {
      const uint8_t expected = row < c.ground_row ? kSkyColour : kGroundColour;
      ASSERT_EQ(pixel(0, row), expected) << c.tilt << " row " << row;
      ASSERT_EQ(pixel(319, row), expected) << c.tilt << " row " << row;
    }
    // Outside the viewport nothing is written.
    EXPECT_EQ(machine.vga().plane_byte(
                  0, static_cast<uint16_t>(pages.back_page_offset() + kRowBytes * 175)),
              0);
  }
}

TEST_F(RendererTest, DrawsAFaceAtItsProjection) {
  // At depth 200 Z' is 198 (d = 99), X' -50 and 49, Y' -20 and 19:
  // x = 128 * X' / 99 + 160, y = 128 * Y' / 99 + 69.
  wall(-50, 50, 200, 150);
  draw({});
  EXPECT_EQ(pixel(160, 69), 150);
  EXPECT_EQ(pixel(96, 44), 150);   // -64, -25: the top-left corner
  EXPECT_EQ(pixel(223, 93), 150);  // 63, 24: the bottom-right corner
  EXPECT_EQ(pixel(224, 93), background(93));
  EXPECT_EQ(pixel(223, 94), background(94));
  EXPECT_EQ(pixel(95, 69), background(69));
  EXPECT_EQ(pixel(224, 69), background(69));
  EXPECT_EQ(pixel(160, 43), background(43));
  EXPECT_EQ(pixel(160, 95), background(95));
}

TEST_F(RendererTest, AFaceWithACornerAtDepthOneIsNotDrawn) {
  wall(-50, 50, 200, 150);
  points[2].z = 3;  // the top-left corner at Z' = 1
  draw({});
  for (int row = 0; row <= 150; ++row) {
    for (int x = 0; x < 320; x += 7) ASSERT_EQ(pixel(x, row), background(row)) << x << "," << row;
  }
  points[2].z = 4;  // Z' = 2, d = 1
  draw({});
  EXPECT_EQ(pixel(160, 69), 150);
}

TEST_F(RendererTest, FacesSeenFromBehindOrWiderThan320AreNotDrawn) {
  wall(50, -50, 200, 150);  // first edge runs left to right on screen
  draw({});
  EXPECT_EQ(pixel(160, 69), background(69));
  faces.clear();
  points.clear();
  // At depth 100 (Z' = 98, d = 49) X' 62 and -63 lie 325 pixels apart
  // (321 and -4): not drawn.
  wall(-63, 63, 100, 149);
  draw({});
  EXPECT_EQ(pixel(160, 69), background(69));
  faces.clear();
  points.clear();
  // X' 61 and -62: 320 apart (319 and -1), drawn.
  wall(-62, 62, 100, 149);
  draw({});
  EXPECT_EQ(pixel(160, 69), 149);
}

TEST_F(RendererTest, FarFacesFirstNearFacesOnTop) {
  wall(-50, 50, 300, 148);  // far, listed first
  wall(-20, 20, 200, 7);    // near
  wall(-90, 90, 400, 8);    // farthest, listed last
  draw({});
  EXPECT_EQ(pixel(160, 69), 7);
  EXPECT_EQ(pixel(130, 69), 148);  // beside the near wall
  EXPECT_EQ(pixel(110, 69), 8);    // beyond the far wall
  CityRenderer renderer(pages, points, faces);
  renderer.draw_frame({});
  ASSERT_EQ(renderer.face_order().size(), 3u);
  EXPECT_EQ(renderer.face_order()[0].face, 1);
  EXPECT_EQ(renderer.face_order()[0].depth_key, 4 * 198);
  EXPECT_EQ(renderer.face_order()[2].face, 2);
}

}  // namespace
}  // namespace intro::city
