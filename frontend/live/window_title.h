// The window's title: the program, the part being shown and the moment, and
// what the window has to say besides (paused, a screenshot saved).
#pragma once

#include <string>
#include <string_view>

#include "machine/time.h"

namespace frontend {

// "Quorvane intro: maze 0:41", "Quorvane intro: maze 0:41 (paused)",
// "Quorvane intro: maze 0:41 - saved intro-0001.png" (the moment in whole
// seconds of virtual time); without a part yet, just "Quorvane intro". An
// empty `note` says nothing.
std::string window_title(std::string_view part, pc::Picos moment, bool paused,
                         std::string_view note);

}  // namespace frontend
