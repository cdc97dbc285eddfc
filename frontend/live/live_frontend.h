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

// A display that cannot be reached is reported when the show starts, and the
// run ends with exit code 1 (one named nowhere at all is the program's to
// report, before the dialog). `signals` end a pause of the show as they end
// the run.
std::unique_ptr<Frontend> make_live_frontend(const Options& options, const StopSignals& signals,
                                             std::ostream& errors);

}  // namespace frontend
