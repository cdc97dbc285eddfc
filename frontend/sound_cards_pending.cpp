// TODO(cards): until both card models are in machine/, the run has no card.
#include "frontend/sound_cards.h"

namespace frontend {

PluggedCard plug_named_card(pc::Machine&, const intro::DialogAnswers&) { return nullptr; }

}  // namespace frontend
