#include "appgen/forms/field_editor.h"

#include <stdexcept>

namespace appgen {
namespace {

constexpr int kEchoColour = 11;
constexpr int kErasedColour = 1;

}  // namespace

void ReadField(Console& console, uint16_t field_limit, std::string& text) {
  if (field_limit < 2 || field_limit > kMaxFieldLimit) {
    throw std::invalid_argument("field limit outside 2 to 81");
  }
  const size_t capacity = field_limit - 1u;
  text.clear();
  console.TextColor(kEchoColour);
  for (;;) {
    const uint8_t key = console.ReadKey();
    if (key == kKeyBackspace) {
      if (text.empty()) continue;
      // Left within the row only: at column 1 the cursor stays, so after a
      // wrap the blank lands in column 1 and the character in column 80
      // stays visible.
      console.GotoXY(console.WhereX() - 1, console.WhereY());
      console.TextColor(kErasedColour);
      console.Write(' ');
      console.TextColor(kEchoColour);
      console.GotoXY(console.WhereX() - 1, console.WhereY());
      text.pop_back();
    } else if (key == kKeyEnter) {
      if (!text.empty()) return;
    } else if (text.size() < capacity) {
      console.Write(key);
      text.push_back(static_cast<char>(key));
    }
  }
}

}  // namespace appgen
