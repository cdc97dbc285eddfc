/*
 * Serves picture requests in time order: the constructor sorts them, and one index moves forward
 * through the list, first as retraces come and then, when the run ends, over whatever is left. The
 * file check does not touch that index. A failed write or an unreached shot sets a flag that is
 * not cleared again and decides the final result.
 */
#include "frontend/session/shot_taker.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>

#include "frontend/session/output_file.h"

namespace frontend {

ShotTaker::ShotTaker(std::vector<Shot> shots, PictureWriter write_picture, std::ostream& errors)
    : shots_(std::move(shots)), write_picture_(std::move(write_picture)), errors_(errors) {
  std::stable_sort(shots_.begin(), shots_.end(),
                   [](const Shot& a, const Shot& b) { return a.time < b.time; });
}

namespace {

// Whether `file` can be written, without changing it: a file made for the
// check is discarded again, an existing one is opened without truncation.
bool can_write(const std::filesystem::path& file, int& error_number) {
  const OutputFile made(file, OutputMode::kCreateNew);
  if (made.is_open()) return true;
  error_number = made.open_error();
  if (error_number != EEXIST) return false;
  // Reached only when something already stands at the path. O_NONBLOCK keeps a FIFO that has no
  // reader from hanging the check: the open fails instead.
  const int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error_number = errno;
    return false;
  }
  ::close(fd);
  return true;
}

}  // namespace

bool ShotTaker::check_files() const {
  if (!shots_.empty() && !write_picture_) {
    errors_ << "intro: cannot write " << shots_.front().file.string()
            << ": this program takes no shots\n";
    return false;
  }
  bool ok = true;
  for (const Shot& shot : shots_) {
    int error_number = 0;
    if (!can_write(shot.file, error_number)) {
      errors_ << "intro: cannot write " << shot.file.string() << ": " << std::strerror(error_number)
              << "\n";
      ok = false;
    }
  }
  return ok;
}

void ShotTaker::take(const Frame& frame, pc::Picos next_retrace) {
  // One retrace can serve several shots: with the next retrace at 30, shots at 10 and 20 both take
  // this frame and one at 30 waits. A failed write still moves on, so no shot is retried.
  for (; due(next_retrace); ++next_) {
    std::string error;
    if (!write_picture_(shots_[next_].file, frame, error)) {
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
