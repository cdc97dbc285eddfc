// The live frontend (the default): after the dialog on the terminal, a window
// shows the emulated screen (4:3 as a VGA monitor by default), the card
// plays through the sound device, keys pressed in the window reach the
// emulated keyboard, and virtual time is paced to the wall clock.
#pragma once

#include <iosfwd>
#include <memory>

#include "frontend/cli/stop_signals.h"
#include "frontend/session/frontend.h"
#include "frontend/session/options.h"

namespace frontend {

// Nothing, after a message on `errors` that names --headless, when no display
// is named at all (one that cannot be reached is reported when the show starts,
// and the run ends with exit code 1). `signals` end a pause of the show as they end the run.
std::unique_ptr<Frontend> make_live_frontend(const Options& options, const StopSignals& signals,
                                             std::ostream& errors);

}  // namespace frontend
