// appgen: the group's application generator, on the terminal it is started
// in. It reads no arguments; the exit code is 0 after the closing screen.
#include "appgen/flow/flow.h"
#include "appgen/forms/forms.h"
#include "appgen/terminal/terminal.h"

int main() {
  const appgen::ApplicationForms forms{appgen::ArtistForm, appgen::CoderForm, appgen::CarrierForm,
                                       appgen::BbsSiteForm};
  return appgen::RunOnTerminal(
      [&forms](appgen::Console& console) { appgen::RunAppgen(console, forms); });
}
