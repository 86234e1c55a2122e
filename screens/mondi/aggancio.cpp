#include "screens/mondi/aggancio.h"

#include <algorithm>
#include <cmath>

#include "core/globali.h"
#include "toolkit/base/ctrans.h"
#include "toolkit/base/gruppi.h"

namespace velmi::mondi {

double passoMondi() {
    // A world is 510 wide; on 16:9 the next one shows some 125 units past the right edge.
    return std::max(kPassoMondi, G.rightX - G.middleX + 130);
}

double offsetAgganciato(double offset, double minimo, double passo) {
    return std::clamp(std::floor(offset / passo + 0.5) * passo, minimo, 0.0);
}

void aggancia(const std::shared_ptr<engine::Group>& nastro, double minimo) {
    ctrans::to(nastro, {{"x", offsetAgganciato(nastro->x, minimo)}},
               {.time = 500, .transition = "inOutQuad", .group = kGruppoMove});
}

} // namespace velmi::mondi
