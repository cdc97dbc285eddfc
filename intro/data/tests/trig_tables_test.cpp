#include "intro/data/trig_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace intro {
namespace {

TEST(TrigTables, EveryEntryIsTheScaledValueTruncatedTowardZero) {
  for (int degrees = 0; degrees <= 360; ++degrees) {
    const double radians = degrees * std::numbers::pi / 180.0;
    const double sine = 2048.0 * std::sin(radians);
    const double cosine = 2048.0 * std::cos(radians);
    // Truncation toward zero: never further from zero than the true value,
    // and less than one unit short of it.
    EXPECT_LE(std::abs(sine_table()[degrees]), std::abs(sine) + 1e-6) << degrees;
    EXPECT_GT(std::abs(sine_table()[degrees]), std::abs(sine) - 1.0) << degrees;
    EXPECT_LE(std::abs(cosine_table()[degrees]), std::abs(cosine) + 1e-6) << degrees;
    EXPECT_GT(std::abs(cosine_table()[degrees]), std::abs(cosine) - 1.0) << degrees;
  }
}

TEST(TrigTables, ExactValuesAreNotTruncatedPast) {
  struct Case {
    int degrees;
    int16_t sine;
    int16_t cosine;
  };
  for (const Case& c : {Case{0, 0, 2048}, Case{30, 1024, 1773}, Case{90, 2048, 0},
                        Case{150, 1024, -1773}, Case{180, 0, -2048}, Case{210, -1024, -1773},
                        Case{270, -2048, 0}, Case{360, 0, 2048}, Case{1, 35, 2047}}) {
    EXPECT_EQ(sine_table()[c.degrees], c.sine) << c.degrees;
    EXPECT_EQ(cosine_table()[c.degrees], c.cosine) << c.degrees;
  }
}

}  // namespace
}  // namespace intro
