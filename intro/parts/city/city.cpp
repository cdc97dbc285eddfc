#include "intro/parts/city/city.h"

namespace intro {

// Not drawn yet: the entry returns at once.
void City::run() {}

}  // namespace intro
