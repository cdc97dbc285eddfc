/*
 * Builds the credits part from the stored font, text and wave table, ready to run.
 */
#include "intro/parts/credits/credits.h"

#include "intro/parts/credits/credits_part.h"

namespace intro::credits {

std::unique_ptr<Part> make_part(const PartContext& context) {
  return std::make_unique<Credits>(context, large_font(), credits_text(), wave_table());
}

}  // namespace intro::credits
