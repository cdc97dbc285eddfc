// The live window's screenshot key: the picture shown, as --shot saves it,
// under the next free name intro-0001.png, intro-0002.png, ... of a folder.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>

#include "frontend/session/frame.h"

namespace frontend {

// Saves `frame` in `folder` under a name that no file there has yet (a file
// of that name is never overwritten) and gives that name; nothing, after a
// message on `errors`, when it cannot be saved (no file of it is left then).
std::optional<std::filesystem::path> save_screenshot(const Frame& frame,
                                                     const std::filesystem::path& folder,
                                                     std::ostream& errors);

}  // namespace frontend
