#include "intro/parts/title/title.h"

namespace intro {

// Not drawn yet: the entry returns at once.
void Title::run() {}

}  // namespace intro
