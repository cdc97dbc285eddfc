// The entry of the module "video" (frontend/cli/modules.h).
#include "frontend/capture/video_writer.h"
#include "frontend/cli/modules.h"

extern "C" const frontend::VideoModule qvn_video_module{QVN_VERSION, &frontend::open_video};
