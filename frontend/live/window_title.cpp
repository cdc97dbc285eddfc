#include "frontend/live/window_title.h"

namespace frontend {

std::string window_title(std::string_view part, bool paused, std::string_view note) {
  std::string title = "Quorvane intro";
  if (!part.empty()) title.append(": ").append(part);
  if (paused) title += " (paused)";
  if (!note.empty()) title.append(" - ").append(note);
  return title;
}

}  // namespace frontend
