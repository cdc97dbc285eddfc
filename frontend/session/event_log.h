// The run's events as JSON lines: one object a line, each with the virtual
// time "t" in seconds (to the microsecond) and "event", then the event's own
// fields in the order given.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <iosfwd>
#include <string_view>
#include <variant>

#include "machine/time.h"

namespace frontend {

class EventLog {
 public:
  struct Field {
    std::string_view key;
    std::variant<int64_t, std::string_view> value;
  };

  explicit EventLog(std::ostream& errors) : errors_(errors) {}
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  bool open(const std::filesystem::path& file);
  void write(pc::Picos time, std::string_view event, std::initializer_list<Field> fields = {});
  // False if anything could not be written.
  bool close();

 private:
  void fail();

  std::ostream& errors_;
  std::filesystem::path file_;
  int out_ = -1;
  uint64_t bytes_ = 0;  // in whole lines
  bool failed_ = false;
};

}  // namespace frontend
