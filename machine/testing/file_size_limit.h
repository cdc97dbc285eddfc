// A full disk for tests, as the process sees it: while an instance lives, no
// file of this process can grow past `bytes` (RLIMIT_FSIZE). A write that
// would cross the limit stores what fits, and the next one fails with EFBIG,
// as a disk that has filled up. SIGXFSZ is ignored meanwhile, so the write
// fails instead of ending the process. This works for every user, root too.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstdint>

namespace pc::testing {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(uint64_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limited = saved_;
    limited.rlim_cur = static_cast<rlim_t>(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limited);
    saved_handler_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, saved_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*saved_handler_)(int) = SIG_DFL;
};

}  // namespace pc::testing
