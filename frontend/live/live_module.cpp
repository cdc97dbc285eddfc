// The entry of the module "live" (frontend/cli/modules.h).
#include "frontend/cli/modules.h"
#include "frontend/live/live_frontend.h"

extern "C" const frontend::LiveModule qvn_live_module{QVN_VERSION, &frontend::make_live_frontend};
