/*
 * Formats each event as one JSON line and writes it straight to a file descriptor, with no buffer
 * in between. The first failed write cuts the file back to its last whole line and sets failed_,
 * after which write does nothing and close returns false.
 */
#include "frontend/session/event_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <ostream>
#include <string>

namespace frontend {

namespace {

void append_json_string(std::string& line, std::string_view text) {
  line += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      line += '\\';
      line += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      line += escaped;
    } else {
      line += c;
    }
  }
  line += '"';
}

}  // namespace

EventLog::~EventLog() {
  if (out_ >= 0) close();
}

bool EventLog::open(const std::filesystem::path& file) {
  file_ = file;
  out_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out_ < 0) {
    errors_ << "intro: cannot write " << file_.string() << ": " << std::strerror(errno) << "\n";
    return false;
  }
  return true;
}

void EventLog::write(pc::Picos time, std::string_view event, std::initializer_list<Field> fields) {
  if (out_ < 0 || failed_) return;
  // Whole microseconds, rounded down; 1,500,000 of them print as 1.500000.
  const pc::Picos micros = time / pc::kPicosPerMicrosecond;
  char stamp[48];
  std::snprintf(stamp, sizeof stamp,
                "{\"t\":%" PRId64 ".%06" PRId64 ",\"event\":", micros / 1'000'000,
                micros % 1'000'000);
  std::string line = stamp;
  append_json_string(line, event);
  for (const Field& field : fields) {
    line += ',';
    append_json_string(line, field.key);
    line += ':';
    if (const auto* number = std::get_if<int64_t>(&field.value)) {
      line += std::to_string(*number);
    } else {
      append_json_string(line, std::get<std::string_view>(field.value));
    }
  }
  line += "}\n";
  // Each line goes out at once and whole, so that a run that dies leaves its
  // log; a line that does not fit (a full disk) is cut off again, and the
  // log ends with the last whole line.
  std::string_view rest = line;
  while (!rest.empty()) {
    // One call may take only part of the line, so the loop goes on with the rest.
    const ssize_t written = ::write(out_, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = ENOSPC;
      fail();
      // A pipe cannot be cut; a file can.
      [[maybe_unused]] const int cut = ::ftruncate(out_, static_cast<off_t>(bytes_));
      return;
    }
    rest.remove_prefix(static_cast<size_t>(written));
  }
  // Counted only after the whole line is out, which makes bytes_ the length to cut back to.
  bytes_ += line.size();
}

bool EventLog::close() {
  // Closing again is harmless and repeats the earlier result.
  if (out_ < 0) return !failed_;
  if (::close(out_) != 0) fail();
  out_ = -1;
  return !failed_;
}

// Reports only the first failure. errno is saved first because writing the message may change it.
void EventLog::fail() {
  const int error_number = errno;
  if (!failed_) {
    errors_ << "intro: cannot write " << file_.string() << ": " << std::strerror(error_number)
            << "\n";
  }
  errno = error_number;
  failed_ = true;
}

}  // namespace frontend
