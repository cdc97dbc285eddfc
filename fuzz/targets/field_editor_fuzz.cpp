// appgen's field editor on arbitrary key sequences: the first three bytes
// give the field's limit (2 to 81), column and row, the rest are the keys,
// extended ones included. A field that ends holds 1 to limit - 1 characters
// and leaves the cursor on the screen and the colour at 11.
#include <cstdint>
#include <string>

#include "appgen/console/console.h"
#include "appgen/console/testing/scripted_host.h"
#include "appgen/forms/field_editor.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const auto limit = static_cast<uint16_t>(2 + data[0] % (appgen::kMaxFieldLimit - 1));
  const int column = 1 + data[1] % appgen::kScreenColumns;
  const int row = 1 + data[2] % appgen::kScreenRows;
  appgen::testing::ScriptedHost host;
  for (size_t i = 3; i < size; ++i) host.type({data[i]});
  appgen::Console console(host);
  console.GotoXY(column, row);
  std::string text = "stale";
  try {
    appgen::ReadField(console, limit, text);
  } catch (const appgen::testing::ScriptExhausted&) {
    return 0;  // the keys ran out before Enter ended a non-empty field
  }
  fuzz::check(!text.empty() && text.size() < limit, "a field's text is empty or too long");
  fuzz::check(console.WhereX() >= 1 && console.WhereX() <= appgen::kScreenColumns &&
                  console.WhereY() >= 1 && console.WhereY() <= appgen::kScreenRows,
              "the cursor left the screen");
  fuzz::check((console.TextAttr() & 0x0F) == 11, "the field did not leave colour 11");
  return 0;
}
