#include "screens/mondi/aggancio.h"

#include <algorithm>
#include <cmath>

#include "toolkit/ctrans.h"

namespace velmi::mondi {

double offsetAgganciato(double offset, double minimo, double passo) {
    return std::clamp(std::floor(offset / passo + 0.5) * passo, minimo, 0.0);
}

void aggancia(const std::shared_ptr<engine::Group>& nastro, double minimo) {
    ctrans::to(nastro, {{"x", offsetAgganciato(nastro->x, minimo)}},
               {.time = 500, .transition = "inOutQuad", .group = "animGroupMove"});
}

} // namespace velmi::mondi
