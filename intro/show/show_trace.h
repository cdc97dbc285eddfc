// What the driver reports as the show goes on, for a frontend that logs the
// run or reacts to it (plugging in the card the user named, opening its
// window when the show starts). Every call comes at the virtual time of the
// event; the default does nothing.
#pragma once

#include <cstdint>
#include <string_view>

namespace intro {

struct DialogAnswers {
  uint16_t card_choice = 0;  // 0 = Gravis UltraSound or no card, 1 = Sound Blaster
  uint16_t gus_port = 0;     // card choice 0
  uint16_t sb_irq = 0;       // card choice 1
  uint16_t sb_dma = 0;       // card choice 1
};

class ShowTrace {
 public:
  virtual ~ShowTrace() = default;
  virtual void dialog_done(const DialogAnswers& answers) { (void)answers; }
  virtual void staged() {}
  virtual void player_start() {}
  virtual void part_start(std::string_view part) { (void)part; }
  // `ticks`: the part's Part::ticks_seen(), the player ticks it took in
  // through its tick routine (0 for a part without one).
  virtual void part_end(std::string_view part, uint32_t ticks) { (void)part, (void)ticks; }
  virtual void pause_done() {}
  virtual void player_stop() {}
  virtual void scratch_deleted() {}
};

}  // namespace intro
