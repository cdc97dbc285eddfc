// intro in the browser: the dialog on the page, then the show on its canvas
// with the card's sound through Web Audio. The run's events go to the page as
// the event log of the native --log, through a device the page reads.
#include <emscripten.h>

#include <exception>
#include <iostream>
#include <utility>

#include "frontend/session/private_directory.h"
#include "frontend/session/session.h"
#include "frontend/web/page_frontend.h"

namespace {

constexpr char kEventDevice[] = "/dev/page-events";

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
EM_JS(void, page_program_ended, (int exit_code), {
  Module.page.programEnded(exit_code);
});
// clang-format on

}  // namespace

int main() {
  int exit_code = 1;
  try {
    make_event_device(kEventDevice);
    frontend::Options options;
    options.log_file = kEventDevice;
    // The scratch file goes to a directory of the run's own, in the page's
    // memory as all its files are.
    const frontend::PrivateDirectory dos_directory;
    frontend::SessionSetup setup;
    setup.machine.dos_directory = dos_directory.path();
    frontend::web::PageConsole console;
    frontend::web::PageFrontend page(page_unpaced() != 0);
    frontend::IntroSession session(options, console, page, std::cerr, std::move(setup));
    exit_code = session.run();
  } catch (const std::exception& error) {
    std::cerr << "intro: " << error.what() << "\n";
  }
  page_program_ended(exit_code);
  return exit_code;
}
