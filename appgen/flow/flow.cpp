/*
 * Runs the program from title to closing screen through a Console passed to every step. Each menu
 * pass redraws the menu, lets the light bar choose an item and calls that item's form, until the
 * quit item ends the loop. No state is kept between passes, so the bar starts on item 1 each time.
 */
#include "appgen/flow/flow.h"

#include "appgen/images/screens.h"

namespace appgen {
namespace {

constexpr int kBlack = 0;
constexpr int kRed = 4;
constexpr int kLightGrey = 7;
constexpr int kDimGrey = 8;
constexpr int kWhite = 15;

constexpr uint8_t kSquare = 254;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kUp = 72;    // the up arrow's scan code, and "H"
constexpr uint8_t kDown = 80;  // the down arrow's scan code, and "P"

constexpr int kSpinnerFrameMs = 50;
constexpr std::array<uint8_t, 4> kSpinnerFrames = {196, '\\', 179, '/'};

constexpr int kCreditStepMs = 200;

}  // namespace

void run_appgen(Console& console, const ApplicationForms& forms) {
  HideCursor(console);
  console.TextColor(kLightGrey);
  console.ClrScr();
  draw_stored_screen(console, StoredScreen::kTitle);
  PressKeyPrompt(console, kTitlePrompt);
  // Takes the key that PressKeyPrompt left waiting; otherwise the menu would read it as its first
  // key.
  console.ReadKey();
  while (!MenuPass(console, forms)) {
  }
  ClosingScreen(console);
}

bool MenuPass(Console& console, const ApplicationForms& forms) {
  console.ClrScr();
  draw_stored_screen(console, StoredScreen::kMenu);
  switch (RunMenu(console)) {
    case 1: forms.artist(console); break;
    case 2: forms.coder(console); break;
    case 3: forms.carrier(console); break;
    case 4: forms.bbs_site(console); break;
    // RunMenu returns 1 to 5, so this is the quit item.
    default: return true;
  }
  return false;
}

int RunMenu(Console& console) {
  int selected = 1;
  DrawMenu(console, selected);
  for (;;) {
    uint8_t code = console.ReadKey();
    // An extended key arrives as two reads, a prefix and then the scan code. Keeping only the
    // second lets one comparison serve both the arrow and the letter with the same value.
    if (code == kKeyExtended) code = console.ReadKey();
    if (code == kUp) {
      // Wraps at the ends: up from item 1 gives 5, and down from 5 gives 1.
      selected = selected == 1 ? kMenuItemCount : selected - 1;
      DrawMenu(console, selected);
    } else if (code == kDown) {
      selected = selected == kMenuItemCount ? 1 : selected + 1;
      DrawMenu(console, selected);
    } else if (code == kKeyEnter) {
      return selected;
    }
  }
}

void DrawMenu(Console& console, int selected) {
  // Redrawing the whole image brings back the label that the previous bar covered.
  draw_stored_screen(console, StoredScreen::kMenu);
  console.TextBackground(kBlack);
  console.TextColor(kLightGrey);
  if (selected >= 1 && selected <= kMenuItemCount) {
    console.GotoXY(kMenuBarColumn, 6 + selected);
    console.TextColor(kWhite);
    console.TextBackground(kBlack);
    console.WriteLn(kMenuHighlights[static_cast<size_t>(selected - 1)]);
  }
  console.TextColor(kLightGrey);
  console.TextBackground(kBlack);
}

void PressKeyPrompt(Console& console, std::string_view text) {
  if (console.KeyPressed()) console.ReadKey();
  console.TextColor(kWhite);
  console.Write('[');
  console.TextColor(kLightGrey);
  console.Write(kSquare);
  console.TextColor(kDimGrey);
  console.Write(text);
  console.TextColor(kLightGrey);
  console.Write(kSquare);
  console.TextColor(kWhite);
  console.Write("] ");
  do {
    for (const uint8_t frame : kSpinnerFrames) {
      console.TextColor(kRed);
      console.Write(frame);
      // Steps back onto the frame just written so that the next one replaces it.
      console.Write(kBackspace);
      console.Delay(kSpinnerFrameMs);
    }
  } while (!console.KeyPressed());
}

void PulseText(Console& console, std::string_view text, int pause_ms) {
  const int column = console.WhereX();
  const int row = console.WhereY();
  for (const int colour : {kDimGrey, kLightGrey, kWhite, kLightGrey, kDimGrey}) {
    console.GotoXY(column, row);
    console.TextColor(colour);
    console.Write(text);
    console.Delay(pause_ms);
  }
  // A last write in black hides the text after the five visible steps.
  console.GotoXY(column, row);
  console.TextColor(kBlack);
  console.Write(text);
}

void ClosingScreen(Console& console) {
  console.ClrScr();
  console.GotoXY(1, 2);
  PulseText(console, kCreditLine, kCreditStepMs);
  // PulseText left the line black, so it is written again in the same place to stay readable.
  console.GotoXY(1, 2);
  console.TextColor(kDimGrey);
  console.WriteLn(kCreditLine);
  console.Delay(kCreditStepMs);
  console.WriteLn();
  console.WriteLn(kUploadRequest);
  console.WriteLn(kBbsLine);
}

}  // namespace appgen
