#include "machine/machine.h"

#include <gtest/gtest.h>

#include "machine/testing/scripted_host.h"

namespace pc {
namespace {

TEST(Machine, Builds) {
  testing::ScriptedHost host;
  Machine machine(host);
  EXPECT_EQ(machine.now(), 0);
}

}  // namespace
}  // namespace pc
