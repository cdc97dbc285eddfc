// The four application forms; each returns to the menu once its file is
// written.
#pragma once

#include "appgen/console/console.h"

namespace appgen {

void ArtistForm(Console& console);
void CoderForm(Console& console);
void CarrierForm(Console& console);
void BbsSiteForm(Console& console);

}  // namespace appgen
