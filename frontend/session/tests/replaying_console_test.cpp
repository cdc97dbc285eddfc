// The dialog's answers given again to a run started for a seek, its text
// not written twice.
#include "frontend/session/replaying_console.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "frontend/testing/scripted_console.h"

namespace frontend {
namespace {

std::string read_all(Console& console, int count) {
  std::string read;
  for (int i = 0; i < count; ++i) {
    const std::optional<uint8_t> byte = console.read();
    read += byte ? static_cast<char>(*byte) : '-';
  }
  return read;
}

TEST(ReplayingConsole, GivesTheFirstRunsAnswersAgainAndHoldsBackItsRepeatedText) {
  testing::ScriptedConsole typed("14x");
  ReplayingConsole console(typed);
  console.write("Card? ");
  EXPECT_EQ(read_all(console, 1), "1");
  console.write("Port? ");
  EXPECT_EQ(read_all(console, 1), "4");
  EXPECT_EQ(typed.output, "Card? Port? ");

  for (int run = 0; run < 2; ++run) {
    console.rewind();
    typed.output.clear();
    console.write("Card? ");
    EXPECT_EQ(read_all(console, 1), "1");
    console.write("Port");
    console.write("? ");
    EXPECT_EQ(read_all(console, 1), "4");
    EXPECT_EQ(typed.output, "") << "run " << run;
    // Beyond the first run's answers the console's own input follows, and
    // text that differs from the first run's is written, and all after it.
    console.write("File Error!");
    console.write("Port? ");
    EXPECT_EQ(typed.output, "File Error!Port? ");
  }
  EXPECT_EQ(read_all(console, 2), "x-");
}

}  // namespace
}  // namespace frontend
