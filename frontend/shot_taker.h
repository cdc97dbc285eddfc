// The --shot captures. The picture shown at a time T is the one latched at the
// last retrace at or before T; so a shot is taken at the retrace after which
// the next one comes later than T. A shot before the first retrace takes the
// first retrace's picture.
#pragma once

#include <iosfwd>
#include <vector>

#include "frontend/frame.h"
#include "frontend/options.h"

namespace frontend {

class ShotTaker {
 public:
  ShotTaker(std::vector<Shot> shots, std::ostream& errors);

  // Whether every shot's file can be written, before the run; each that
  // cannot is reported. Nothing is left behind by the check.
  bool check_files() const;
  // Whether the retrace whose successor comes at `next_retrace` is due for a shot.
  bool due(pc::Picos next_retrace) const {
    return next_ < shots_.size() && shots_[next_].time < next_retrace;
  }
  // Writes every shot due before `next_retrace` from `frame`.
  void take(const Frame& frame, pc::Picos next_retrace);
  // The run ended at `end`: reports the shots that it never reached. False if
  // any shot is missing or could not be written.
  bool finish(pc::Picos end);

 private:
  std::vector<Shot> shots_;
  size_t next_ = 0;
  std::ostream& errors_;
  bool failed_ = false;
};

}  // namespace frontend
