/*
 * Builds the card that the dialog's answers ask for: choice 0 gives a GF1, and any other value,
 * not just 1, gives the Sound Blaster.
 */
#include "frontend/session/sound_cards.h"

#include "machine/gf1.h"
#include "machine/sound_blaster.h"

namespace frontend {

namespace {
constexpr uint16_t kSoundBlasterPort = 0x220;
}  // namespace

PluggedCard plug_named_card(pc::Machine& machine, const intro::DialogAnswers& answers) {
  if (answers.card_choice == 0) return std::make_shared<pc::Gf1>(machine, answers.gus_port);
  return std::make_shared<pc::SoundBlaster>(machine, kSoundBlasterPort, answers.sb_irq,
                                            answers.sb_dma);
}

}  // namespace frontend
