// The live frontend of a build without SDL (QVN_LIVE off).
#include <ostream>

#include "frontend/live_frontend.h"

namespace frontend {

std::unique_ptr<Frontend> make_live_frontend(const Options&, const StopSignals&,
                                             std::ostream& errors) {
  errors << "intro: this build has no window (configured without QVN_LIVE); run with --headless\n";
  return nullptr;
}

}  // namespace frontend
