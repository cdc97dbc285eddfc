// Keys by name and keys pressed at virtual times: the codes that reach the
// emulated keyboard, and when.
#include "frontend/session/key_presses.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <vector>

#include "frontend/session/pc_keys.h"
#include "machine/testing/scripted_host.h"

namespace frontend {
namespace {

// A key name with the make code expected for it, and whether the key is one of those sent behind
// an E0 prefix.
struct NameCase {
  const char* name;
  uint8_t make;
  bool extended;
};
// gtest finds this by argument-dependent lookup and prints the name where it would otherwise dump
// the struct's bytes.
void PrintTo(const NameCase& key, std::ostream* out) { *out << key.name; }

class NamedKeys : public ::testing::TestWithParam<NameCase> {};

TEST_P(NamedKeys, AreThePcKeyboardsMakeCodes) {
  const std::optional<Set1Key> key = named_key(GetParam().name);
  ASSERT_TRUE(key) << GetParam().name;
  EXPECT_EQ(key->make, GetParam().make) << GetParam().name;
  EXPECT_EQ(key->extended, GetParam().extended) << GetParam().name;
}

// Mixed case shows that the lookup ignores it. The function keys are not one run of codes: f10 is
// 0x44 but f11 jumps to 0x57.
INSTANTIATE_TEST_SUITE_P(
    Names, NamedKeys,
    ::testing::Values(
        NameCase{"esc", 0x01, false}, NameCase{"ESC", 0x01, false}, NameCase{"enter", 0x1C, false},
        NameCase{"space", 0x39, false}, NameCase{"a", 0x1E, false}, NameCase{"q", 0x10, false},
        NameCase{"Z", 0x2C, false}, NameCase{"1", 0x02, false}, NameCase{"9", 0x0A, false},
        NameCase{"0", 0x0B, false}, NameCase{"f1", 0x3B, false}, NameCase{"f9", 0x43, false},
        NameCase{"f10", 0x44, false}, NameCase{"F11", 0x57, false}, NameCase{"f12", 0x58, false},
        NameCase{"up", 0x48, true}, NameCase{"down", 0x50, true}, NameCase{"left", 0x4B, true},
        NameCase{"right", 0x4D, true}));

class UnknownKeys : public ::testing::TestWithParam<const char*> {};

TEST_P(UnknownKeys, HaveNoCode) { EXPECT_FALSE(named_key(GetParam())) << GetParam(); }

// Near misses: "f01" and "f1x" would pass a careless number parser, "f0" and "f13" lie just
// outside the range, and " a" shows that names are not trimmed.
INSTANTIATE_TEST_SUITE_P(Names, UnknownKeys,
                         ::testing::Values("", "escape", "f0", "f13", "f01", "f1x", "aa", "-", " a",
                                           "tab", "pageup", "10"));

TEST(NamedKeys, LettersAndDigitsHaveCodesOfTheirOwn) {
  std::set<uint8_t> codes;
  for (const char* names : {"abcdefghijklmnopqrstuvwxyz0123456789"}) {
    for (const char* c = names; *c != 0; ++c) {
      const std::optional<Set1Key> key = named_key(std::string_view(c, 1));
      ASSERT_TRUE(key) << *c;
      // Bit 7 marks a release, so a make code must leave it clear: 0x1E is "a" going down, 0x9E
      // the same key coming up.
      EXPECT_LT(key->make, 0x80) << *c;
      codes.insert(key->make);
    }
  }
  // The set drops duplicates, so 26 letters and 10 digits reach 36 only if no two share a code.
  EXPECT_EQ(codes.size(), 36u);
}

struct KeyPressesTest : ::testing::Test {
  pc::testing::ScriptedHost host;
  pc::Machine machine{host};
  static constexpr pc::Picos kSecond = pc::kPicosPerSecond;

  // Moves virtual time on to `t` before reading the keyboard's data port, so successive calls in a
  // test go forward in time.
  uint8_t port_at(pc::Picos t) {
    machine.advance_to(t);
    return machine.in8(0x60);
  }
};

TEST_F(KeyPressesTest, MakeCodeAtTheTimeAndBreakCodeATenthLater) {
  const std::vector<KeyPress> presses = {{2 * kSecond, kEscKey}};
  KeyPresses keys(machine, presses);
  // One picosecond early the port still reads 0, which pins the press to its exact time; the
  // release is bracketed in the same way.
  EXPECT_EQ(port_at(2 * kSecond - 1), 0x00);
  EXPECT_EQ(port_at(2 * kSecond), 0x01);
  EXPECT_EQ(port_at(2 * kSecond + kSecond / 10 - 1), 0x01);
  EXPECT_EQ(port_at(2 * kSecond + kSecond / 10), 0x81);
  EXPECT_EQ(port_at(10 * kSecond), 0x81);
}

TEST_F(KeyPressesTest, PressesComeInTimeOrderWhateverTheirOrderGiven) {
  // Given out of order on purpose. Enter is held from 3.0 s to 3.1 s and Space from 3.05 s to 3.15
  // s, so their codes interleave.
  const std::vector<KeyPress> presses = {{3 * kSecond, kEnterKey},
                                         {kSecond, *named_key("a")},
                                         {3 * kSecond + kSecond / 20, kSpaceKey}};
  KeyPresses keys(machine, presses);
  EXPECT_EQ(port_at(kSecond), 0x1E);
  EXPECT_EQ(port_at(kSecond + kSecond / 10), 0x9E);
  EXPECT_EQ(port_at(3 * kSecond), 0x1C);
  // Space goes down while Enter is still held, and comes up after it.
  EXPECT_EQ(port_at(3 * kSecond + kSecond / 20), 0x39);
  EXPECT_EQ(port_at(3 * kSecond + kSecond / 10), 0x9C);
  EXPECT_EQ(port_at(3 * kSecond + kSecond / 10 + kSecond / 20), 0xB9);
}

TEST_F(KeyPressesTest, ExtendedKeysComeAfterTheirPrefix) {
  // The prefix raises its own keyboard interrupt, just before the code.
  std::vector<uint8_t> received;
  struct Handler {
    pc::Machine* machine;
    std::vector<uint8_t>* received;
    void interrupt() {
      received->push_back(machine->in8(0x60));
      // End of interrupt to the interrupt controller: without it the keyboard's line would stay in
      // service and the codes after the first would not be delivered.
      machine->out8(0x20, 0x20);
    }
  } handler{&machine, &received};
  machine.set_vector(0x09, pc::member_routine<&Handler::interrupt>(&handler));
  machine.out8(0x21, 0xFD);  // only the keyboard
  const std::vector<KeyPress> presses = {{kSecond, kUpKey}};
  KeyPresses keys(machine, presses);
  machine.advance_to(2 * kSecond);
  // The release repeats the prefix and sets bit 7 of the code, 0x48 to 0xC8, so one press makes
  // four interrupts.
  EXPECT_EQ(received, (std::vector<uint8_t>{0xE0, 0x48, 0xE0, 0xC8}));
}

}  // namespace
}  // namespace frontend
