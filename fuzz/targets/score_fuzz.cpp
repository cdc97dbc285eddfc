// The song tool's score reader on arbitrary text: a score is read, or it is
// refused with an error that names the source and the line. A score that is
// read holds 1 to 128 order entries naming its patterns, and cells within
// the module's ranges.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "tools/song/score.h"
#include "tools/song/song_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  song::Score score;
  try {
    score = song::parse_score(text, "score.txt");
  } catch (const std::runtime_error& error) {
    fuzz::check(fuzz::names_a_line(error.what(), "score.txt"),
                "an error that does not name the source and line");
    return 0;
  }
  fuzz::check(!score.order.empty() && score.order.size() <= song::kOrderEntries,
              "an order of no entries or more than 128");
  fuzz::check(!score.patterns.empty() && score.patterns.size() <= song::kMaxPatterns,
              "a pattern count out of range");
  for (const uint8_t entry : score.order) {
    fuzz::check(entry < score.patterns.size(), "the order names a pattern the score lacks");
  }
  for (const song::Pattern& pattern : score.patterns) {
    for (const song::Cell& cell : pattern) {
      fuzz::check(cell.note <= song::kMaxNote, "a note above 36");
      fuzz::check(cell.sample <= song::kSampleSlots, "a sample number above 31");
      fuzz::check(cell.note == 0 || cell.sample != 0, "a note without a sample");
      fuzz::check(cell.command <= 0xF, "an effect command above F");
    }
  }
  return 0;
}
