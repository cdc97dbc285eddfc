/*
 * Binds each menu entry point to its form data; the shared RunForm does all the work, so the forms
 * differ only in their definitions.
 */
#include "appgen/forms/forms.h"

#include "appgen/forms/form_procedure.h"

namespace appgen {

void ArtistForm(Console& console) { RunForm(console, kArtistFormDefinition); }
void CoderForm(Console& console) { RunForm(console, kCoderFormDefinition); }
void CarrierForm(Console& console) { RunForm(console, kCarrierFormDefinition); }
void BbsSiteForm(Console& console) { RunForm(console, kBbsSiteFormDefinition); }

}  // namespace appgen
