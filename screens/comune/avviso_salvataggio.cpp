#include "screens/comune/avviso_salvataggio.h"

#include <memory>

#include "core/globali.h"
#include "engine/display.h"
#include "engine/runtime.h"
#include "toolkit/base/testi.h"
#include "toolkit/testo.h"

namespace velmi {

namespace {

constexpr double kDurataMs = 6000;
constexpr double kPassoMs = 100;
constexpr double kLarghezza = 760;

} // namespace

// Removed by a timer of its own: no screen's tween group can cut it short.
void mostraAvvisoSalvataggio(const std::string& chiave) {
    const std::string& testo = testi[chiave];
    if (testo.empty() || !engine::hasRuntime()) return;
    auto avviso = engine::newGroup();
    // Along the bottom edge of the visible area, over the least of each screen.
    const double y = (640 + G.displayHeight) / 2 - 42;
    auto righe = testoMultiriga(testo, G.font, G.middleX, y, kLarghezza - 60, {255, 255, 255}, "center",
                                "middle", 24, 27);
    auto fondo = engine::newRect(avviso.get(), G.middleX, y, kLarghezza, righe->height() + 16);
    fondo->setFill({40, 30, 70});
    fondo->alpha = 0.85;
    avviso->insert(righe);
    avviso->toFront();
    // Kept above whatever a screen switch builds meanwhile, then removed.
    std::weak_ptr<engine::Group> debole = avviso;
    auto giri = std::make_shared<int>(0);
    engine::runtime().timer(
        kPassoMs,
        [debole, giri] {
            const auto a = debole.lock();
            if (!a || a->isRemoved()) return;
            if (++*giri * kPassoMs >= kDurataMs)
                a->removeSelf();
            else
                a->toFront();
        },
        static_cast<int>(kDurataMs / kPassoMs));
}

} // namespace velmi
