/*
 * Builds the modal panels that explain why a world is still locked. Both entry points pass
 * `chiuso` to one shared builder, which takes the input lock, lays out shade, panel and close
 * button, and returns the group for them to fill with text. Closing removes that group and then
 * calls `chiuso`; giving input back is left to that callback.
 */
#include "screens/mondi/popup.h"

#include <memory>
#include <string>

#include "core/globali.h"
#include "toolkit/base/testi.h"
#include "toolkit/lumo_util.h"

namespace velmi::mondi {

namespace {

constexpr double kLarghezzaTesto = 600;
constexpr double kCorpo = 35;

std::shared_ptr<engine::Group> apriPop(engine::Group& schermo, std::function<void()> chiuso) {
    bloccaInput();
    auto pop = engine::newGroup(&schermo);
    // The map dims behind the pop-up, so that what it says stands out.
    auto ombra =
        engine::newImageRect(pop.get(), "image/mondi/mondi_pop_sfondo.png", G.displayWidth, G.displayHeight);
    ombra->x = G.middleX;
    ombra->y = G.middleY;
    auto fondo = creaImg("image/mondi/mondi_pop.png", G.middleX, G.middleY);
    pop->insert(fondo);
    // A close button on the panel's top-right corner says how to get out; any touch on the panel still does.
    auto chiudi = creaImg("image/mondi/mondi_pop_chiudi.png", G.middleX + 330, G.middleY - 190);
    pop->insert(chiudi);
    std::weak_ptr<engine::Group> debole = pop;
    // Holds the group weakly, since a strong reference in its own children's listeners could keep
    // it alive.
    auto chiudiPop = [debole, chiuso = std::move(chiuso)](const engine::TouchEvent& e) {
        if (e.phase != engine::TouchEvent::Ended) return true;
        // Panel and button share this handler, so a second touch ending after the removal must not
        // call `chiuso` again.
        if (auto p = debole.lock(); p && !p->isRemoved()) {
            const auto allaChiusura = chiuso; // the listener goes with the pop-up
            p->removeSelf();
            if (allaChiusura) allaChiusura();
        }
        return true;
    };
    // The panel takes a copy first; the move on the next line empties the original.
    fondo->setTouchListener(chiudiPop);
    chiudi->setTouchListener(std::move(chiudiPop));
    return pop;
}

void aggiungiTesto(engine::Group& pop, const std::string& chiave, double y) {
    pop.insert(testoMultiriga(testi[chiave], G.font, G.middleX, y, kLarghezzaTesto, G.coloreTesto, "center",
                              "middle", kCorpo, kCorpo));
}

} // namespace

void apriPopBloccato(engine::Group& schermo, int stelle, std::function<void()> chiuso) {
    auto pop = apriPop(schermo, std::move(chiuso));
    aggiungiTesto(*pop, "testo0047", G.middleY - 120);
    // The count picks the file: world 3 passes (3 - 1) * 20 = 40, giving "mondi_40stella.png", so
    // each count needs its own picture.
    pop->insert(
        creaImg("image/mondi/mondi_" + std::to_string(stelle) + "stella.png", G.middleX, G.middleY - 15));
    aggiungiTesto(*pop, "testo0048", G.middleY + 105);
}

void apriPopBloccatoUltimo(engine::Group& schermo, std::function<void()> chiuso) {
    auto pop = apriPop(schermo, std::move(chiuso));
    aggiungiTesto(*pop, "testo0049", G.middleY);
}

} // namespace velmi::mondi
