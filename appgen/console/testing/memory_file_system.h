// Files in memory for tests, with failures to order: a create or close that
// fails with a given error number, and a disk that holds only so many bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "appgen/console/files.h"

namespace appgen::testing {

class MemoryFileSystem : public FileSystem {
 public:
  int create(const std::string& path, int& handle) override {
    created_paths.push_back(path);
    if (create_error) return *create_error;
    files[path].clear();
    handle = next_handle_++;
    open_[handle] = path;
    return kIoOk;
  }
  int write(int handle, std::span<const uint8_t> bytes, size_t& written) override {
    const auto file = open_.find(handle);
    if (file == open_.end()) return kDosInvalidHandle;
    write_sizes.push_back(bytes.size());
    written = std::min(bytes.size(), free_bytes);
    free_bytes -= written;
    files[file->second].append(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(written));
    return kIoOk;
  }
  int close(int handle) override {
    if (open_.erase(handle) == 0) return kDosInvalidHandle;
    ++closes;
    return close_error.value_or(kIoOk);
  }

  bool is_open() const { return !open_.empty(); }

  // Contents by path.
  std::map<std::string, std::string> files;
  std::optional<int> create_error;
  std::optional<int> close_error;
  size_t free_bytes = std::numeric_limits<size_t>::max();
  // What was asked of the disk.
  std::vector<std::string> created_paths;
  std::vector<size_t> write_sizes;
  int closes = 0;

 private:
  int next_handle_ = 5;
  std::map<int, std::string> open_;
};

}  // namespace appgen::testing
