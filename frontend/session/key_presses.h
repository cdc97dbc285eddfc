// The keys pressed from the command line, as a device on the machine's time
// line: at each press's virtual time the key's make code goes to the
// emulated keyboard, and its break code a tenth of a second later.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "frontend/session/options.h"
#include "machine/machine.h"

namespace frontend {

class KeyPresses final : public pc::TimedDevice {
 public:
  KeyPresses(pc::Machine& machine, std::span<const KeyPress> presses);
  ~KeyPresses() override;
  KeyPresses(const KeyPresses&) = delete;
  KeyPresses& operator=(const KeyPresses&) = delete;

  pc::Picos next_event() const override;
  void fire(pc::Picos now) override;

 private:
  struct KeyEvent {
    pc::Picos time = 0;
    Set1Key key;
    bool released = false;
  };

  pc::Machine& machine_;
  std::vector<KeyEvent> events_;  // in time order; at one time, as given
  std::size_t next_ = 0;
};

}  // namespace frontend
