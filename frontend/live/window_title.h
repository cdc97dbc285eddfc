// The window's title: the program, the part being shown, and what the window
// has to say besides (paused, a screenshot saved).
#pragma once

#include <string>
#include <string_view>

namespace frontend {

// "Quorvane intro: maze", "Quorvane intro: maze (paused)",
// "Quorvane intro: maze - saved intro-0001.png"; without a part yet, just
// "Quorvane intro". An empty `note` says nothing.
std::string window_title(std::string_view part, bool paused, std::string_view note);

}  // namespace frontend
