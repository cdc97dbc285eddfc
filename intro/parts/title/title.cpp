/*
 * Creates the title part with its default text and stars, owned by the caller.
 */
#include "intro/parts/title/title.h"

#include "intro/parts/title/title_part.h"

namespace intro::title {

std::unique_ptr<Part> make_part(const PartContext& context) {
  return std::make_unique<Title>(context);
}

}  // namespace intro::title
