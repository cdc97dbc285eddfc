// The retrace waits: where in the retrace each returns.
#include "intro/show/retrace_wait.h"

#include <gtest/gtest.h>

#include "machine/testing/scripted_host.h"

namespace intro {
namespace {

struct RetraceWaitTest : ::testing::Test {
  RetraceWaitTest() { machine.bios().set_video_mode(0x13); }
  pc::testing::ScriptedHost host;
  pc::Machine machine{host};
  pc::Vga& vga = machine.vga();
};

TEST_F(RetraceWaitTest, StartWaitReturnsAtTheStartOfARetrace) {
  for (int i = 0; i < 3; ++i) {
    start_wait(machine);
    const pc::Picos at = machine.now();
    EXPECT_EQ(vga.input_status(at) & 0x08, 0x08);
    // Just before, the bit was clear.
    EXPECT_EQ(vga.input_status(at - 1) & 0x08, 0);
  }
  // Called during a retrace, it waits for the next one.
  const pc::Picos first = machine.now();
  start_wait(machine);
  EXPECT_NEAR(pc::picos_to_seconds(machine.now() - first), 1.0 / 70.086, 1e-6);
}

TEST_F(RetraceWaitTest, EndWaitReturnsAtTheEndOfARetrace) {
  end_wait(machine);
  const pc::Picos at = machine.now();
  EXPECT_EQ(vga.input_status(at) & 0x08, 0);
  EXPECT_EQ(vga.input_status(at - 1) & 0x08, 0x08);
}

}  // namespace
}  // namespace intro
