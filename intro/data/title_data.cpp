#include "intro/data/title_data.h"

#include <stdexcept>

#include "embedded/title_stars_data.h"
#include "embedded/title_text_data.h"

namespace intro {

namespace {

static_assert(intro_data::title_stars_data.size() == 6u * kTitleStarCount,
              "title_stars.bin has the wrong size");
static_assert(intro_data::title_text_data.size() % kTitleScreenCells == 1,
              "title_text.bin is not whole screens and the 0 byte");

TitleStars decode_stars() {
  const auto& bytes = intro_data::title_stars_data;
  const auto word = [&](std::size_t index) {
    return static_cast<int16_t>(bytes[2 * index] | bytes[2 * index + 1] << 8);
  };
  TitleStars stars;
  for (std::size_t i = 0; i < stars.size(); ++i)
    stars[i] = {word(3 * i), word(3 * i + 1), word(3 * i + 2)};
  return stars;
}

std::span<const uint8_t> checked_text() {
  const std::span<const uint8_t> text(intro_data::title_text_data);
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] < 'A' || text[i] > kTitleBlank)
      throw std::runtime_error("title text: bad character");
  }
  if (text.back() != 0) throw std::runtime_error("title text: no 0 byte at the end");
  return text;
}

}  // namespace

const TitleStars& title_stars() {
  static const TitleStars stars = decode_stars();
  return stars;
}

std::span<const uint8_t> title_text() {
  static const std::span<const uint8_t> text = checked_text();
  return text;
}

}  // namespace intro
