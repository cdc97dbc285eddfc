/*
 * Turns each press into a make and a break event in one sorted list, which next_ walks forward;
 * next_event gives the time at its front, and fire sends whatever is due.
 */
#include "frontend/session/key_presses.h"

#include <algorithm>

namespace frontend {

KeyPresses::KeyPresses(pc::Machine& machine, std::span<const KeyPress> presses)
    : machine_(machine) {
  for (const KeyPress& press : presses) {
    events_.push_back({press.time, press.key, false});
    events_.push_back({press.time + kKeyHeld, press.key, true});
  }
  // Stable, so that a key given at 0 s and then at 0.1 s is released before its second press.
  std::stable_sort(events_.begin(), events_.end(),
                   [](const KeyEvent& a, const KeyEvent& b) { return a.time < b.time; });
  // On the machine's time line only while a key is to come.
  if (!events_.empty()) machine_.add_timed(this);
}

KeyPresses::~KeyPresses() { machine_.remove_timed(this); }

pc::Picos KeyPresses::next_event() const {
  return next_ < events_.size() ? events_[next_].time : pc::kNever;
}

void KeyPresses::fire(pc::Picos now) {
  for (; next_ < events_.size() && events_[next_].time <= now; ++next_) {
    const KeyEvent& event = events_[next_];
    send_key(machine_, event.key, !event.released);
  }
  if (next_ == events_.size()) machine_.remove_timed(this);
}

}  // namespace frontend
