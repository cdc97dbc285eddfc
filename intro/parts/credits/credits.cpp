#include "intro/parts/credits/credits.h"

namespace intro {

// Not drawn yet: the entry returns at once.
void Credits::run() {}

}  // namespace intro
