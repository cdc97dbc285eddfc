// intro in the browser: the dialog on the page, then the show on its canvas
// with the card's sound through Web Audio. The run's events go to the page as
// the event log of the native --log, through a device the page reads.
//
// A seek on the page's timeline ends the run and starts it again, unseen and
// unheard up to the moment or the part asked for (--start-at), with the
// dialog's answers given again. The show is deterministic, so a
// seek back costs what one ahead of the same length from the start does.
#include <emscripten.h>

#include <array>
#include <cmath>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

#include "frontend/session/private_directory.h"
#include "frontend/session/replaying_console.h"
#include "frontend/session/session.h"
#include "frontend/web/page_frontend.h"

namespace {

constexpr char kEventDevice[] = "/dev/page-events";
// Room for a part's name and its zero.
constexpr int kMaxPartName = 32;

// clang-format off
EM_JS(void, make_event_device, (const char* path), {
  const device = FS.makedev(64, 0);
  FS.registerDevice(device, {
    open: function(stream) {},
    close: function(stream) {},
    write: function(stream, buffer, offset, length) {
      Module.page.eventBytes(buffer.subarray(offset, offset + length));
      return length;
    },
  });
  FS.mkdev(UTF8ToString(path), device);
});
EM_JS(int, page_unpaced, (), {
  return Module.page.unpaced ? 1 : 0;
});
// Where the next run starts to be seen: seconds of virtual time (0 or more),
// or -1 with the part's name at `part`. `exit_code` is the last run's; the
// first call (before any run) gives -1 for it. Waits until the page knows.
EM_ASYNC_JS(double, page_next_start, (int exit_code, char* part, int size), {
  const start = await Module.page.nextStart(exit_code);
  if (start.part === undefined) return start.time;
  stringToUTF8(start.part, part, size);
  return -1;
});
// clang-format on

std::optional<frontend::StartAt> next_start(int exit_code) {
  std::array<char, kMaxPartName> part{};
  const double seconds = page_next_start(exit_code, part.data(), part.size());
  if (seconds < 0) return std::string(part.data());
  if (seconds == 0) return std::nullopt;
  return static_cast<pc::Picos>(std::llround(seconds * static_cast<double>(pc::kPicosPerSecond)));
}

}  // namespace

int main() {
  try {
    make_event_device(kEventDevice);
    frontend::Options options;
    options.log_file = kEventDevice;
    // The scratch file goes to a directory of the run's own, in the page's
    // memory as all its files are.
    const frontend::PrivateDirectory dos_directory;
    frontend::web::PageConsole page_console;
    frontend::ReplayingConsole console(page_console);
    for (int exit_code = -1;; console.rewind()) {
      options.start_at = next_start(exit_code);
      frontend::SessionSetup setup;
      setup.machine.dos_directory = dos_directory.path();
      frontend::web::PageFrontend page(page_unpaced() != 0);
      frontend::IntroSession session(options, console, page, std::cerr, std::move(setup));
      exit_code = session.run();
    }
  } catch (const std::exception& error) {
    std::cerr << "intro: " << error.what() << "\n";
  }
  return 1;
}
