// The rows that stay on the terminal after exit.
#include "appgen/terminal/screen_text.h"

#include <gtest/gtest.h>

#include "appgen/console/testing/scripted_host.h"

namespace appgen {
namespace {

TEST(ScreenLines, KeepsTheRowsDownToTheLastShownOneWithoutTrailingBlanks) {
  testing::ScriptedHost host;
  Console console(host);
  console.TextColor(7);
  console.ClrScr();
  console.GotoXY(1, 2);
  console.TextColor(8);
  console.Write("  Code By someone \xC4\xFE");
  console.GotoXY(1, 4);
  console.Write("upload");
  // Text in black on black does not show.
  console.GotoXY(1, 6);
  console.TextColor(0);
  console.Write("hidden");
  const std::vector<std::string> lines = screen_lines(console.video());
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "  Code By someone \u2500\u25A0");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "upload");
}

TEST(ScreenLines, FullRowAndEmptyScreen) {
  testing::ScriptedHost host;
  Console console(host);
  console.TextColor(7);
  console.ClrScr();
  EXPECT_TRUE(screen_lines(console.video()).empty());
  console.GotoXY(1, 25);
  for (int column = 1; column < kScreenColumns; ++column) console.Write('\xDB');
  const std::vector<std::string> lines = screen_lines(console.video());
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[24].size(), 79u * 3);  // three UTF-8 bytes per block
}

}  // namespace
}  // namespace appgen
