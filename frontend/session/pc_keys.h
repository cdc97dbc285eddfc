// Keys of the emulated PC's keyboard as it sends them: set-1 make codes (the
// break code is make | 80h); keys of the extended set come after an E0h
// prefix. The window's keys and the keys pressed from the command line both
// come through here.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pc {
class Machine;
}

namespace frontend {

struct Set1Key {
  uint8_t make = 0;  // 0: the PC keyboard has no such key
  bool extended = false;
  friend bool operator==(const Set1Key&, const Set1Key&) = default;
};

inline constexpr uint8_t kExtendedPrefix = 0xE0;
inline constexpr uint8_t kBreakBit = 0x80;

inline constexpr Set1Key kEscKey{0x01};
inline constexpr Set1Key kEnterKey{0x1C};
inline constexpr Set1Key kSpaceKey{0x39};
inline constexpr Set1Key kUpKey{0x48, true};
inline constexpr Set1Key kDownKey{0x50, true};
inline constexpr Set1Key kLeftKey{0x4B, true};
inline constexpr Set1Key kRightKey{0x4D, true};

// 'a' + `index` for index 0 to 25.
Set1Key letter_key(int index);
// The digit keys of the main block, 0 to 9.
Set1Key digit_key(int digit);
// F1 to F12.
Set1Key function_key(int number);

// The key's make code (`pressed`) or break code to the emulated keyboard,
// after the prefix of an extended key.
void send_key(pc::Machine& machine, Set1Key key, bool pressed);

// A key by the name the command line gives it, in any case: esc, enter,
// space, a to z, 0 to 9, f1 to f12, up, down, left, right.
std::optional<Set1Key> named_key(std::string_view name);

}  // namespace frontend
