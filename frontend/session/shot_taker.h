// The --shot captures. The picture shown at a time T is the one latched at the
// last retrace at or before T; so a shot is taken at the retrace after which
// the next one comes later than T. A shot before the first retrace takes the
// first retrace's picture.
#pragma once

#include <iosfwd>
#include <vector>

#include "frontend/session/captures.h"
#include "frontend/session/frame.h"
#include "frontend/session/options.h"

namespace frontend {

class ShotTaker {
 public:
  // Without a writer, any shot asked for fails the check.
  ShotTaker(std::vector<Shot> shots, PictureWriter write_picture, std::ostream& errors);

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
  PictureWriter write_picture_;
  size_t next_ = 0;
  std::ostream& errors_;
  bool failed_ = false;
};

}  // namespace frontend
