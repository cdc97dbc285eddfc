#include "frontend/cli/modules.h"

#include <dlfcn.h>

#include <cstring>
#include <ostream>
#include <string>
#include <system_error>

namespace frontend {

namespace {

// The module `name`'s entry `entry`, or nullptr after a message. A loaded
// module stays for the rest of the run: what it made may live until the end.
const void* load_entry(const char* name, const char* entry, std::ostream& errors) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    errors << "intro: cannot find the program's folder for its " << name
           << " module: " << error.message() << "\n";
    return nullptr;
  }
  const std::filesystem::path file =
      program.parent_path() / QVN_MODULE_PATH / (std::string(name) + ".so");
  // Every symbol is bound now: a module that misses one fails here, by name.
  void* module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    errors << "intro: cannot load the " << name << " module (" << ::dlerror()
           << "); the program's installation is incomplete\n";
    return nullptr;
  }
  const void* found = ::dlsym(module, entry);
  if (found == nullptr) {
    errors << "intro: " << file.string() << " is no " << name << " module of this program\n";
  }
  return found;
}

template <typename Module>
const Module* load_module(const char* name, const char* entry, std::ostream& errors) {
  const auto* module = static_cast<const Module*>(load_entry(name, entry, errors));
  if (module == nullptr) return nullptr;
  if (std::strcmp(module->version, QVN_VERSION) != 0) {
    errors << "intro: the " << name << " module is of version " << module->version
           << ", the program of " << QVN_VERSION << "; the program's installation is mixed\n";
    return nullptr;
  }
  return module;
}

}  // namespace

std::unique_ptr<Frontend> load_live_frontend(const Options& options, const StopSignals& signals,
                                             std::ostream& errors) {
  const auto* live = load_module<LiveModule>("live", "qvn_live_module", errors);
  return live ? live->make_frontend(options, signals, errors) : nullptr;
}

VideoOpener module_video_opener() {
  return [](const std::filesystem::path& file, int width, int height, int threads,
            std::ostream& errors) -> std::unique_ptr<VideoRecorder> {
    const auto* video = load_module<VideoModule>("video", "qvn_video_module", errors);
    return video ? video->open(file, width, height, threads, errors) : nullptr;
  };
}

}  // namespace frontend
