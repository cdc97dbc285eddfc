/*
 * Maps key names to set-1 codes and sends those codes to the emulated machine. named_key lowers
 * the name's case, then tries single letters and digits, function keys and last a small table of
 * words. The keys it yields go to send_key, which builds the bytes for a press or a release.
 */
#include "frontend/session/pc_keys.h"

#include <array>
#include <cctype>
#include <string>

#include "machine/machine.h"

namespace frontend {

namespace {

constexpr std::array<uint8_t, 26> kLetters = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                              0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                              0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

}  // namespace

// The index is not checked here; named_key passes only 0 to 25, having tested for a to z.
Set1Key letter_key(int index) { return {kLetters[static_cast<std::size_t>(index)]}; }

// 1 to 9, then 0: 02h to 0Bh.
Set1Key digit_key(int digit) { return {static_cast<uint8_t>(digit == 0 ? 0x0B : 0x01 + digit)}; }

// F1 to F10: 3Bh to 44h; F11 and F12 came later, at 57h and 58h.
Set1Key function_key(int number) {
  return {static_cast<uint8_t>(number <= 10 ? 0x3A + number : 0x57 + (number - 11))};
}

std::optional<Set1Key> named_key(std::string_view name) {
  std::string lower;
  // The cast matters: std::tolower is undefined for negative values other than EOF, which a plain
  // char may hold.
  for (const char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.size() == 1 && lower[0] >= 'a' && lower[0] <= 'z') return letter_key(lower[0] - 'a');
  if (lower.size() == 1 && lower[0] >= '0' && lower[0] <= '9') return digit_key(lower[0] - '0');
  // A lone "f" has already been taken as the letter.
  if (lower.size() >= 2 && lower.size() <= 3 && lower[0] == 'f' && lower[1] >= '1' &&
      lower[1] <= '9') {
    int number = lower[1] - '0';
    if (lower.size() == 3) {
      // Of the three-character names only f10 to f12 pass; "f13" and "f20" give nothing.
      if (number != 1 || lower[2] < '0' || lower[2] > '2') return std::nullopt;
      number = 10 + (lower[2] - '0');
    }
    return function_key(number);
  }
  struct Named {
    std::string_view name;
    Set1Key key;
  };
  static constexpr std::array<Named, 7> kNamed = {{{"esc", kEscKey},
                                                   {"enter", kEnterKey},
                                                   {"space", kSpaceKey},
                                                   {"up", kUpKey},
                                                   {"down", kDownKey},
                                                   {"left", kLeftKey},
                                                   {"right", kRightKey}}};
  for (const Named& named : kNamed) {
    if (named.name == lower) return named.key;
  }
  return std::nullopt;
}

void send_key(pc::Machine& machine, Set1Key key, bool pressed) {
  // The prefix goes before the break code as well: the up key sends E0h 48h when pressed and E0h
  // C8h when released.
  if (key.extended) machine.key_event(kExtendedPrefix);
  machine.key_event(static_cast<uint8_t>(pressed ? key.make : key.make | kBreakBit));
}

}  // namespace frontend
