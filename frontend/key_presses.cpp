/*
 * Plays a list of key presses into the machine at their virtual times. Each press becomes a make
 * and a later release in one list sorted by time, and a single index marks the next event to send.
 */
#include "frontend/key_presses.h"

#include <algorithm>

namespace frontend {

KeyPresses::KeyPresses(pc::Machine& machine, std::span<const KeyPress> presses)
    : machine_(machine) {
  for (const KeyPress& press : presses) {
    events_.push_back({press.time, press.key, false});
    events_.push_back({press.time + kKeyHeld, press.key, true});
  }
  // Stable, so that equal times keep the order of adding: a key listed again exactly kKeyHeld
  // later is released before its new make.
  std::stable_sort(events_.begin(), events_.end(),
                   [](const KeyEvent& a, const KeyEvent& b) { return a.time < b.time; });
  machine_.add_timed(this);
}

KeyPresses::~KeyPresses() { machine_.remove_timed(this); }

pc::Picos KeyPresses::next_event() const {
  return next_ < events_.size() ? events_[next_].time : pc::kNever;
}

void KeyPresses::fire(pc::Picos now) {
  // One call sends everything due by now, so events that fall between two calls come late but are
  // not lost.
  for (; next_ < events_.size() && events_[next_].time <= now; ++next_) {
    const KeyEvent& event = events_[next_];
    if (event.key.extended) machine_.key_event(kExtendedPrefix);
    machine_.key_event(
        static_cast<uint8_t>(event.released ? event.key.make | kBreakBit : event.key.make));
  }
}

}  // namespace frontend
