/*
 * Loads the window and video code from shared objects at run time and hands out their functions
 * once the version matches. load_entry turns a module name into the address of its entry, and
 * load_module gives that address a type and refuses another version. The window goes through
 * DeferredLiveFrontend, which loads at the first call it has to forward. Video goes through a
 * function that asks for its module at every opening.
 */
#include "frontend/cli/modules.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <system_error>

namespace frontend {

namespace {

// The module `name`'s entry `entry`, or nullptr after a message. A loaded
// module stays for the rest of the run: what it made may live until the end.
const void* load_entry(const char* name, const char* entry, std::ostream& errors) {
  // The error_code form reports a failed lookup here instead of throwing.
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    errors << "intro: cannot find the program's folder for its " << name
           << " module: " << error.message() << "\n";
    return nullptr;
  }
  // A program at /opt/q/bin/intro looking for "live" gets /opt/q/bin, then QVN_MODULE_PATH, then
  // live.so. The path starts from the executable, so the current directory does not matter.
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

// The cast is unchecked: `entry` must name an object of type Module. Both module structs begin
// with `version`, so it is read before the function pointer after it is used.
template <typename Module>
const Module* load_module(const char* name, const char* entry, std::ostream& errors) {
  const auto* module = static_cast<const Module*>(load_entry(name, entry, errors));
  if (module == nullptr) return nullptr;
  // The texts are compared, not the pointers, since each binary holds its own copy of the string.
  if (std::strcmp(module->version, QVN_VERSION) != 0) {
    errors << "intro: the " << name << " module is of version " << module->version
           << ", the program of " << QVN_VERSION << "; the program's installation is mixed\n";
    return nullptr;
  }
  return module;
}

// A variable set to an empty string counts as not set.
bool is_set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// Stands for the live frontend until the run first needs it, then loads it
// and hands everything on to it.
class DeferredLiveFrontend final : public Frontend {
 public:
  // Keeps references only, and uses them as late as the first forwarded call, so all three
  // arguments must outlive this object.
  DeferredLiveFrontend(const Options& options, const StopSignals& signals, std::ostream& errors)
      : options_(options), signals_(signals), errors_(errors) {}

  void show_started(pc::Picos now) override {
    if (Frontend* frontend = live()) frontend->show_started(now);
  }
  void show_ended() override {
    if (Frontend* frontend = live()) frontend->show_ended();
  }
  void part_started(std::string_view part) override {
    if (Frontend* frontend = live()) frontend->part_started(part);
  }
  void part_ended(std::string_view part) override {
    if (Frontend* frontend = live()) frontend->part_ended(part);
  }
  // Even this const query can trigger the load, which is why the loading state is mutable.
  bool wants_frames() const override {
    const Frontend* frontend = live();
    return frontend != nullptr && frontend->wants_frames();
  }
  void frame_shown(const Frame& frame) override {
    if (Frontend* frontend = live()) frontend->frame_shown(frame);
  }
  void audio_format(const pc::AudioFormat& format) override {
    if (Frontend* frontend = live()) frontend->audio_format(format);
  }
  void audio_samples(std::span<const uint8_t> bytes) override {
    if (Frontend* frontend = live()) frontend->audio_samples(bytes);
  }
  // The other forwarded calls do nothing when the module could not be loaded; this one returns the
  // failure exit code, which is how the run learns of it.
  std::optional<int> time_advanced(pc::Machine& machine, pc::Picos now) override {
    Frontend* frontend = live();
    return frontend != nullptr ? frontend->time_advanced(machine, now) : kFailureExitCode;
  }
  // A window never loaded asked for no seek.
  std::optional<StartAt> take_seek() override { return live_ ? live_->take_seek() : std::nullopt; }

 private:
  // The flag is set before the attempt, so a failed load is tried and reported once, and later
  // calls get nullptr without a second message.
  Frontend* live() const {
    if (!loaded_) {
      loaded_ = true;
      if (const auto* module = load_module<LiveModule>("live", "qvn_live_module", errors_)) {
        live_ = module->make_frontend(options_, signals_, errors_);
      }
    }
    return live_.get();
  }

  const Options& options_;
  const StopSignals& signals_;
  std::ostream& errors_;
  // Means that a load was attempted, not that it worked: live_ may still be null.
  mutable bool loaded_ = false;
  mutable std::unique_ptr<Frontend> live_;
};

}  // namespace

void report_no_display(std::ostream& errors, std::string_view why) {
  errors << "intro: no display for the window (" << why
         << "); run with --headless to play without one\n";
}

// A result that is not null promises little: a display variable is set, but nothing has been
// loaded or opened yet.
std::unique_ptr<Frontend> load_live_frontend(const Options& options, const StopSignals& signals,
                                             std::ostream& errors) {
  // With no display named at all there is no point in asking the questions.
  if (!is_set("DISPLAY") && !is_set("WAYLAND_DISPLAY") && !is_set("SDL_VIDEODRIVER")) {
    report_no_display(errors, "neither DISPLAY nor WAYLAND_DISPLAY is set");
    return nullptr;
  }
  return std::make_unique<DeferredLiveFrontend>(options, signals, errors);
}

// The function captures nothing, so it can outlive this call. Opening a second video runs dlopen
// again, which finds the module still loaded because its handle is never closed.
VideoOpener module_video_opener() {
  return [](const std::filesystem::path& file, int width, int height, int threads,
            std::ostream& errors) -> std::unique_ptr<VideoRecorder> {
    const auto* video = load_module<VideoModule>("video", "qvn_video_module", errors);
    return video ? video->open(file, width, height, threads, errors) : nullptr;
  };
}

}  // namespace frontend
