/*
 * Builds the credits scroller on the stored font, text and wave table; make_part leaves the
 * start-up to run(), while make_frames does it here so that frame() can follow directly.
 */
#include "intro/parts/credits/credits.h"

#include "intro/parts/credits/credits_part.h"

namespace intro::credits {

namespace {
std::unique_ptr<Credits> make_stored(const PartContext& context) {
  return std::make_unique<Credits>(context, large_font(), credits_text(), wave_table());
}
}  // namespace

std::unique_ptr<Part> make_part(const PartContext& context) { return make_stored(context); }

std::unique_ptr<Frames> make_frames(const PartContext& context) {
  std::unique_ptr<Credits> credits = make_stored(context);
  credits->start_up();
  return credits;
}

}  // namespace intro::credits
