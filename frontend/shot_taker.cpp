/*
 * Writes emulated pictures to PNG files at requested times, walking the shots with one index that
 * take() and finish() share; an unwritable or unreached shot is reported and makes finish() return
 * false.
 */
#include "frontend/shot_taker.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "frontend/png_writer.h"

namespace frontend {

ShotTaker::ShotTaker(std::vector<Shot> shots, std::ostream& errors)
    : shots_(std::move(shots)), errors_(errors) {
  // due() looks only at the next shot, so a later one in front would hold back earlier ones.
  std::stable_sort(shots_.begin(), shots_.end(),
                   [](const Shot& a, const Shot& b) { return a.time < b.time; });
}

void ShotTaker::take(const Frame& frame, pc::Picos next_retrace) {
  for (; due(next_retrace); ++next_) {
    std::string error;
    if (!write_png(shots_[next_].file, frame, error)) {
      errors_ << "intro: cannot write " << shots_[next_].file.string() << ": " << error << "\n";
      failed_ = true;
    }
  }
}

bool ShotTaker::finish(pc::Picos end) {
  for (; next_ < shots_.size(); ++next_) {
    errors_ << "intro: no shot " << shots_[next_].file.string() << ": the run ended at "
            << pc::picos_to_seconds(end) << " s, before "
            << pc::picos_to_seconds(shots_[next_].time) << " s\n";
    failed_ = true;
  }
  return !failed_;
}

}  // namespace frontend
