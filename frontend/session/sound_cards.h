// The sound card that the user named in the dialog, plugged into the machine
// once the dialog is done. A card attaches itself to the machine when made
// and detaches when destroyed, so it must go before the machine does.
#pragma once

#include <functional>
#include <memory>

#include "intro/show/show_trace.h"
#include "machine/machine.h"

namespace frontend {

// Owns whatever card was plugged in (nothing for none).
using PluggedCard = std::shared_ptr<void>;
using CardFactory = std::function<PluggedCard(pc::Machine&, const intro::DialogAnswers&)>;

// Card choice 0: a GF1 at the port given; choice 1: a Sound Blaster at 220h
// with the IRQ and DMA channel given.
PluggedCard plug_named_card(pc::Machine& machine, const intro::DialogAnswers& answers);

}  // namespace frontend
