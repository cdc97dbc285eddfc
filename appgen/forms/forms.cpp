/*
 * Each function passes its own definition to run_form, which does all the work, so the four differ
 * only in that data.
 */
#include "appgen/forms/forms.h"

#include "appgen/forms/form_procedure.h"

namespace appgen {

void ArtistForm(Console& console) { run_form(console, kArtistFormDefinition); }
void CoderForm(Console& console) { run_form(console, kCoderFormDefinition); }
void CarrierForm(Console& console) { run_form(console, kCarrierFormDefinition); }
void BbsSiteForm(Console& console) { run_form(console, kBbsSiteFormDefinition); }

}  // namespace appgen
