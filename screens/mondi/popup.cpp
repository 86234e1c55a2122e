#include "screens/mondi/popup.h"

#include <memory>
#include <string>

#include "core/globali.h"
#include "engine/runtime.h"
#include "toolkit/lumo_util.h"
#include "toolkit/testi.h"

namespace velmi::mondi {

namespace {

constexpr double kLarghezzaTesto = 600;
constexpr double kCorpo = 35;

std::shared_ptr<engine::Group> apriPop(engine::Group& schermo) {
    G.inpausa = true;
    auto pop = engine::newGroup(&schermo);
    auto fondo = creaImg("image/mondi/mondi_pop.png", G.middleX, G.middleY);
    pop->insert(fondo);
    std::weak_ptr<engine::Group> debole = pop;
    fondo->setTouchListener([debole](const engine::TouchEvent& e) {
        if (e.phase != engine::TouchEvent::Ended) return true;
        if (auto p = debole.lock(); p && !p->isRemoved()) {
            p->removeSelf();
            sblocca();
        }
        return true;
    });
    return pop;
}

void aggiungiTesto(engine::Group& pop, const std::string& chiave, double y) {
    pop.insert(testoMultiriga(testi[chiave], G.font, G.middleX, y, kLarghezzaTesto, G.coloreTesto, "center",
                              "middle", kCorpo, kCorpo));
}

} // namespace

void apriPopBloccato(engine::Group& schermo, int stelle) {
    auto pop = apriPop(schermo);
    aggiungiTesto(*pop, "testo0047", G.middleY - 120);
    pop->insert(creaImg("image/mondi/mondi_" + std::to_string(stelle) + "stella.png", G.middleX, G.middleY - 15));
    aggiungiTesto(*pop, "testo0048", G.middleY + 105);
}

void apriPopBloccatoUltimo(engine::Group& schermo) {
    auto pop = apriPop(schermo);
    aggiungiTesto(*pop, "testo0049", G.middleY);
}

void sblocca() {
    engine::runtime().timer(100, [] { G.inpausa = false; });
}

} // namespace velmi::mondi
