#include "intro/data/trig_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace intro {
namespace {

// The five entries at full scale are stored one unit short of it.
bool at_full_scale(double scaled) { return std::fabs(std::fabs(scaled) - 2048.0) < 1e-6; }

TEST(TrigTables, EveryEntryBelowFullScaleIsTheScaledValueTruncatedTowardZero) {
  for (int degrees = 0; degrees <= 360; ++degrees) {
    const double radians = degrees * std::numbers::pi / 180.0;
    for (const auto& [table, scaled] : {std::pair{&sine_table(), 2048.0 * std::sin(radians)},
                                        std::pair{&cosine_table(), 2048.0 * std::cos(radians)}}) {
      if (at_full_scale(scaled)) continue;
      const int16_t entry = (*table)[degrees];
      // Truncation toward zero: never further from zero than the true value,
      // less than one unit short of it, and on the same side of zero.
      EXPECT_LE(std::abs(entry), std::abs(scaled) + 1e-6) << degrees;
      EXPECT_GT(std::abs(entry), std::abs(scaled) - 1.0) << degrees;
      EXPECT_GE(entry * scaled, 0.0) << degrees;
    }
  }
}

TEST(TrigTables, TellingEntries) {
  struct Case {
    int degrees;
    int16_t sine;
    int16_t cosine;
  };
  for (const Case& c :
       {Case{0, 0, 2047}, Case{30, 1024, 1773}, Case{90, 2047, 0}, Case{150, 1024, -1773},
        Case{180, 0, -2047}, Case{210, -1024, -1773}, Case{270, -2047, 0}, Case{360, 0, 2047},
        Case{1, 35, 2047}, Case{89, 2047, 35}}) {
    EXPECT_EQ(sine_table()[c.degrees], c.sine) << c.degrees;
    EXPECT_EQ(cosine_table()[c.degrees], c.cosine) << c.degrees;
  }
}

TEST(TrigTables, EveryShiftByFourFitsASignedByte) {
  for (int degrees = 0; degrees <= 360; ++degrees) {
    EXPECT_LE(cosine_table()[degrees] >> 4, 127) << degrees;
    EXPECT_GE(cosine_table()[degrees] >> 4, -128) << degrees;
    EXPECT_LE(sine_table()[degrees] >> 4, 127) << degrees;
    EXPECT_GE(sine_table()[degrees] >> 4, -128) << degrees;
  }
}

}  // namespace
}  // namespace intro
