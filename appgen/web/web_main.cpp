// appgen in the browser: the console shown on the page's canvas, the keys
// from the page, the pauses as the browser's timers, and the application
// files kept in the page's memory and offered as downloads. The program
// runs on the page's thread, built with Asyncify: a key wait or a pause
// returns to the browser and resumes after it.
#include <emscripten.h>

#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "appgen/console/bios_keys.h"
#include "appgen/console/console.h"
#include "appgen/console/cp437.h"
#include "appgen/console/files.h"
#include "appgen/flow/flow.h"
#include "appgen/forms/forms.h"

namespace {

// What the page sends for a key: a named key, a function key or a typed
// character (see page/appgen_page.js).
enum class InputKind : int { kNamed = 1, kFunction = 2, kCharacter = 3 };

// clang-format off
// page/appgen_page.js installs Module.appgen before the program starts.
EM_JS(void, page_present, (const uint8_t* cells, int size, int column, int row, int start_line,
                           int end_line), {
  Module.appgen.present(HEAPU8.slice(cells, cells + size), column, row, start_line, end_line);
});
EM_JS(int, page_take_input, (int* kind, int* value), {
  const input = Module.appgen.takeInput();
  if (!input) return 0;
  HEAP32[kind >> 2] = input.kind;
  HEAP32[value >> 2] = input.value;
  return 1;
});
EM_ASYNC_JS(void, page_wait_input, (), {
  await Module.appgen.inputArrived();
});
EM_ASYNC_JS(void, page_sleep, (int delay_ms), {
  await new Promise(resolve => setTimeout(resolve, delay_ms));
});
EM_JS(void, page_bell, (), {
  Module.appgen.bell();
});
EM_JS(void, page_file_written, (const char* name, const uint8_t* bytes, int size), {
  Module.appgen.fileWritten(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size));
});
EM_JS(void, page_program_ended, (int exit_code, const char* message), {
  Module.appgen.programEnded(exit_code, UTF8ToString(message));
});
// clang-format on

appgen::BiosKey bios_key_of(InputKind kind, int value) {
  switch (kind) {
    case InputKind::kNamed: return appgen::bios_key(static_cast<appgen::NamedKey>(value));
    case InputKind::kFunction: return appgen::bios_function_key(value);
    case InputKind::kCharacter: return appgen::bios_character_key(static_cast<char32_t>(value));
  }
  return appgen::BiosKey{};
}

class PageHost : public appgen::ConsoleHost {
 public:
  void present(const appgen::VideoPage& page, int cursor_column, int cursor_row,
               appgen::CursorShape shape) override {
    page_present(page.data(), static_cast<int>(page.size()), cursor_column, cursor_row,
                 shape.start_line, shape.end_line);
  }
  std::optional<uint8_t> poll_key() override {
    take_input();
    if (keys_.empty()) return std::nullopt;
    return keys_.front();
  }
  uint8_t wait_key() override {
    take_input();
    while (keys_.empty() && !break_pressed_) {
      page_wait_input();
      take_input();
    }
    // Ctrl-Break leaves the code 0 in the buffer.
    if (keys_.empty()) return 0;
    const uint8_t key = keys_.front();
    keys_.pop_front();
    return key;
  }
  void sleep(int delay_ms) override { page_sleep(delay_ms); }
  void bell() override { page_bell(); }
  bool break_pressed() override {
    take_input();
    return break_pressed_;
  }
  void flush_keys() override {
    take_input();
    keys_.clear();
  }

 private:
  void take_input() {
    int kind = 0;
    int value = 0;
    while (page_take_input(&kind, &value) != 0) {
      const appgen::BiosKey key = bios_key_of(static_cast<InputKind>(kind), value);
      if (key.is_break) break_pressed_ = true;
      keys_.insert(keys_.end(), key.codes.begin(), key.codes.end());
    }
  }

  std::deque<uint8_t> keys_;
  bool break_pressed_ = false;
};

// The page's drive: empty, in memory, with no directories. A file goes to
// the page when it is closed.
class PageFiles : public appgen::FileSystem {
 public:
  int create(const std::string& path, int& handle) override {
    const appgen::DrivePath resolved = appgen::resolve_drive_path(path);
    if (resolved.error != appgen::kIoOk) return resolved.error;
    // A walk that stays at the root takes no step; any other names a
    // directory the empty drive does not have.
    if (!resolved.steps.empty()) return appgen::kDosPathNotFound;
    if (resolved.file.empty()) return appgen::kDosAccessDenied;
    handle = next_handle_++;
    open_[handle] = OpenFile{resolved.file, {}};
    return appgen::kIoOk;
  }
  int write(int handle, std::span<const uint8_t> bytes, size_t& written) override {
    const auto file = open_.find(handle);
    if (file == open_.end()) return appgen::kDosInvalidHandle;
    file->second.bytes.insert(file->second.bytes.end(), bytes.begin(), bytes.end());
    written = bytes.size();
    return appgen::kIoOk;
  }
  int close(int handle) override {
    const auto file = open_.find(handle);
    if (file == open_.end()) return appgen::kDosInvalidHandle;
    page_file_written(file->second.name.c_str(), file->second.bytes.data(),
                      static_cast<int>(file->second.bytes.size()));
    open_.erase(file);
    return appgen::kIoOk;
  }

 private:
  struct OpenFile {
    std::string name;
    std::vector<uint8_t> bytes;
  };
  int next_handle_ = 5;
  std::map<int, OpenFile> open_;
};

}  // namespace

// The glyph of a cell's character as Unicode, for the page's drawing.
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t appgen_glyph(int code) {
  return static_cast<uint32_t>(appgen::cp437_to_unicode(static_cast<uint8_t>(code)));
}

int main() {
  int exit_code = 0;
  std::string message;
  try {
    PageHost host;
    PageFiles files;
    appgen::Console console(host, files);
    const appgen::ApplicationForms forms{appgen::ArtistForm, appgen::CoderForm, appgen::CarrierForm,
                                         appgen::BbsSiteForm};
    appgen::run_appgen(console, forms);
  } catch (const appgen::ProgramExit& exit) {
    exit_code = exit.code;
    message = exit.message;
  } catch (const std::exception& error) {
    exit_code = 1;
    message = std::string("appgen: ") + error.what();
  }
  page_program_ended(exit_code, message.c_str());
  return exit_code;
}
