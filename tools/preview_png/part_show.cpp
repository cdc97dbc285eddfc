/*
 * Plays one part on a fresh harness with a recorder as the monitor, then turns the recorded
 * pictures into a contact sheet.
 */
#include "tools/preview_png/part_show.h"

#include <cstdio>
#include <memory>

#include "intro/show/testing/part_harness.h"
#include "tools/preview_png/shown_pictures.h"

namespace preview {

int show_part(const char* out, const ShowSelection& selection, intro::PartFactory make,
              void (*prepare)(pc::Machine&)) {
  intro::testing::PartHarness harness;
  pc::Machine& machine = harness.machine;
  // Preparation comes before the recorder is attached, so the selection's retrace numbers start
  // after it.
  if (prepare) prepare(machine);
  harness.start_ticks();
  RetraceRecorder recorder;
  recorder.first = selection.first;
  recorder.every = selection.every;
  recorder.count = selection.count;
  machine.vga().set_monitor(&recorder);
  const std::unique_ptr<intro::Part> part = make(harness.context());
  part->run();
  std::printf("%ld retraces, %u ticks taken in\n", recorder.seen, part->ticks_seen());
  if (recorder.pictures.empty()) return 1;
  return write_png(out, contact_sheet(recorder.pictures)) ? 0 : 1;
}

}  // namespace preview
