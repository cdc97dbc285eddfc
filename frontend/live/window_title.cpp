/*
 * Appends the title's pieces in a fixed order, leaving out those with nothing to say.
 */
#include "frontend/live/window_title.h"

#include <cstdint>

namespace frontend {

std::string window_title(std::string_view part, pc::Picos moment, bool paused,
                         std::string_view note) {
  std::string title = "Quorvane intro";
  if (!part.empty()) {
    const int64_t seconds = moment / pc::kPicosPerSecond;
    title.append(": ").append(part).append(" ").append(std::to_string(seconds / 60));
    // Seconds below ten get a zero in front: 65 seconds reads 1:05, 75 reads 1:15.
    title.append(seconds % 60 < 10 ? ":0" : ":").append(std::to_string(seconds % 60));
  }
  if (paused) title += " (paused)";
  if (!note.empty()) title.append(" - ").append(note);
  return title;
}

}  // namespace frontend
