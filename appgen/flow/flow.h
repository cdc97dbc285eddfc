// The top level of appgen: the title, the light-bar menu passes, the forms
// they lead to and the closing screen.
#pragma once

#include <array>
#include <string_view>

#include "appgen/console/console.h"

namespace appgen {

using FormProcedure = void (*)(Console& console);

// The form each application item of the menu runs.
struct ApplicationForms {
  FormProcedure artist = nullptr;
  FormProcedure coder = nullptr;
  FormProcedure carrier = nullptr;
  FormProcedure bbs_site = nullptr;
};

inline constexpr int kMenuItemCount = 5;
inline constexpr int kQuitItem = 5;
// The bar of item i stands on row 6 + i, from this column on.
inline constexpr int kMenuBarColumn = 24;
// What the bar shows over each item's label in the menu image (which reads
// "Vga Artist" and "Distro Site" where the bar reads "Carrier" and
// "BBS.Site").
inline constexpr std::array<std::string_view, kMenuItemCount> kMenuHighlights = {
    "..Artist.Applicant......", "..Coder.Applicant.......", "..Carrier....Applicant..",
    "..BBS.Site....Applicant.", "..Quit Application......"};

// The closing screen's stored lines.
inline constexpr std::string_view kCreditLine =
    "                 Code By Kestrel -=- Ansi by Halcyon        ";
inline constexpr std::string_view kUploadRequest = "Upload it to Kestrel @ Nullpoint";
inline constexpr std::string_view kBbsLine = "Nullpoint BBS at (303) 555-0142";

inline constexpr std::string_view kTitlePrompt = "Press a Key To Continue";

// The whole program: title, menu passes until the quit item, closing screen.
void run_appgen(Console& console, const ApplicationForms& forms);

// One pass of the menu from a cleared screen; runs the chosen item's form.
// Returns the quit flag: true only for the quit item.
bool MenuPass(Console& console, const ApplicationForms& forms);

// Runs the light bar from item 1 until Enter; returns the item, 1 to 5.
int RunMenu(Console& console);

// Draws the menu image with the bar on `selected` (1 to 5; 0: no bar).
void DrawMenu(Console& console, int selected);

// Draws the prompt at the cursor and spins beside it until a key is
// waiting; the key stays unread. A key already waiting is dropped first.
void PressKeyPrompt(Console& console, std::string_view text);

// Writes `text` at the cursor brightening, flashing white and fading out,
// `pause_ms` per step; the cursor is left after the text.
void PulseText(Console& console, std::string_view text, int pause_ms);

void ClosingScreen(Console& console);

}  // namespace appgen
