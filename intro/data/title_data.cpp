/*
 * Turns the embedded star and text bytes into the form the title reads. Sizes are checked at
 * compile time; each accessor does its remaining work on the first call and keeps the result in a
 * static. Stars are decoded into an array, while the text stays a view of the embedded bytes.
 */
#include "intro/data/title_data.h"

#include "embedded/title_stars_data.h"
#include "embedded/title_text_data.h"
#include "intro/data/stored_words.h"

namespace intro {

namespace {

static_assert(intro_data::title_stars_data.size() == 6u * kTitleStarCount,
              "title_stars.bin has the wrong size");
// Remainder 1 also rules out an empty file, so back() below has a byte to read.
static_assert(intro_data::title_text_data.size() % kTitleScreenCells == 1,
              "title_text.bin is not whole screens and the 0 byte");

TitleStars decode_stars() {
  const auto word = [](std::size_t index) {
    return stored::signed_word_at(intro_data::title_stars_data, index);
  };
  TitleStars stars;
  for (std::size_t i = 0; i < stars.size(); ++i)
    stars[i] = {word(3 * i), word(3 * i + 1), word(3 * i + 2)};
  return stars;
}

std::span<const uint8_t> checked_text() {
  const std::span<const uint8_t> text(intro_data::title_text_data);
  // Stops before the closing 0 byte; '[' directly follows 'Z' in ASCII, so one range covers
  // letters and blank.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    stored::require(text[i] >= 'A' && text[i] <= kTitleBlank, "title text: bad character");
  }
  stored::require(text.back() == 0, "title text: no 0 byte at the end");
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
