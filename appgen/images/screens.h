// The stored screen images of appgen and the cursor shapes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "appgen/console/console.h"

namespace appgen {

// Decodes a crunched screen of `length` bytes into the video page.
void DrawScreenImage(VideoPage& video, const uint8_t* image, size_t length);

enum class StoredScreen { kTitle, kMenu, kArtistForm, kCoderForm, kCarrierForm, kBbsSiteForm };
// Draws one stored image over the console's screen (and refreshes it).
void draw_stored_screen(Console& console, StoredScreen screen);

void HideCursor(Console& console);
void ShowCursor(Console& console);

}  // namespace appgen
