#include "intro/driver/show_order.h"

#include <array>

#include "intro/parts/city/city.h"
#include "intro/parts/credits/credits.h"
#include "intro/parts/maze/maze.h"
#include "intro/parts/title/title.h"
#include "intro/parts/tunnel/tunnel.h"

namespace intro {

namespace {

constexpr std::array kShow = {
    ShowEntry{"city", city::make_part},
    ShowEntry{"maze", maze::make_part},
    ShowEntry{"title", title::make_part},
    ShowEntry{"tunnel", tunnel::make_part},
    // The driver's pause of 60 retraces, with no tick routine enabled.
    ShowEntry{"credits", credits::make_part, 60},
};

}  // namespace

std::span<const ShowEntry> show_order() { return kShow; }

}  // namespace intro
