/*
 * Writes timed events to a file as one JSON object per line. A log is opened, takes its writes and
 * is closed, and the text in each line passes through one escaping helper. The first failed write
 * or close is reported and remembered; after it, writes do nothing and close() returns false.
 */
#include "frontend/event_log.h"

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
  if (out_ != nullptr) close();
}

bool EventLog::open(const std::filesystem::path& file) {
  file_ = file;
  out_ = std::fopen(file.c_str(), "w");
  if (out_ == nullptr) {
    errors_ << "intro: cannot write " << file_.string() << ": " << std::strerror(errno) << "\n";
    return false;
  }
  return true;
}

void EventLog::write(pc::Picos time, std::string_view event, std::initializer_list<Field> fields) {
  if (out_ == nullptr || failed_) return;
  // The division drops what is below a microsecond; 1234567 microseconds print as 1.234567.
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
  // Each line goes out at once, so that a run that dies leaves its log.
  if (std::fputs(line.c_str(), out_) == EOF || std::fflush(out_) != 0) fail();
}

bool EventLog::close() {
  if (out_ == nullptr) return !failed_;
  if (std::fclose(out_) != 0) fail();
  // fclose ends the stream even when it fails, so the pointer is dropped either way and a repeated
  // close() only returns the outcome.
  out_ = nullptr;
  return !failed_;
}

// Reads errno, so it must run straight after the call that failed.
void EventLog::fail() {
  if (!failed_) {
    errors_ << "intro: cannot write " << file_.string() << ": " << std::strerror(errno) << "\n";
  }
  failed_ = true;
}

}  // namespace frontend
