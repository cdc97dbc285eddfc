// A small program on the real terminal for the tmux tests: it draws glyphs
// in colours, lists the codes of the keys it reads, hides the cursor on h,
// and ends on q (exit 0), e (a runtime error's exit 3 with its message) or s
// (sleeps until a signal).
#include <string>

#include "appgen/terminal/terminal.h"

int main() {
  return appgen::run_on_terminal([](appgen::Console& console) {
    console.TextColor(7);
    console.ClrScr();
    console.TextColor(15);
    console.Write("probe ");
    console.TextColor(4);
    console.Write("\xC9\xCD\xBB\x01\xDB\xB0");
    console.TextColor(12);
    console.Write(" bright");
    console.GotoXY(1, 2);
    console.TextColor(7);
    console.Write("keys:");
    console.set_cursor_type(12, 13);
    for (;;) {
      const uint8_t key = console.ReadKey();
      // g++ 12 at -O3 sees an overlapping copy in std::string's operator+ that
      // cannot happen (a known false positive of its -Wrestrict); off here only.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
      console.Write(" " + std::to_string(key));
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic pop
#endif
      if (key == 'q') return;
      if (key == 'h') console.set_cursor_type(1, 0);
      if (key == 'e') throw appgen::ProgramExit{3, "Runtime error 003 at 0000:0000."};
      if (key == 's') {
        console.Write(" sleeping");
        for (;;) console.Delay(1000);
      }
    }
  });
}
