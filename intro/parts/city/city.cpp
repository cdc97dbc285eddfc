/*
 * Makes the part for the driver, and a frame source that sets up the pages once and then draws and
 * flips one frame per call, with no hooks or ticks.
 */
#include "intro/parts/city/city.h"

#include "intro/parts/city/city_part.h"
#include "intro/parts/city/city_renderer.h"

namespace intro::city {

namespace {

class CityFrames final : public Frames {
 public:
  CityFrames(pc::Machine& machine, const CityScene& scene)
      : pages_(machine), renderer_(pages_, scene.points, scene.faces) {
    set_up_pages(pages_);
  }

  uint16_t show(const Camera& camera) override {
    // Read before the flip, after which the other page is the back page.
    const uint16_t drawn = pages_.back_page_offset();
    renderer_.draw_frame(camera);
    pages_.flip();
    return drawn;
  }

 private:
  UnchainedPages pages_;
  CityRenderer renderer_;
};

}  // namespace

std::unique_ptr<Part> make_part(const PartContext& context) {
  return std::make_unique<City>(context);
}

std::unique_ptr<Frames> make_frames(pc::Machine& machine, const CityScene& scene) {
  return std::make_unique<CityFrames>(machine, scene);
}

}  // namespace intro::city
