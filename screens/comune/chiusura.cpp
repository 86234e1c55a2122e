#include "screens/comune/chiusura.h"

#include <memory>
#include <vector>

#include "core/globali.h"
#include "core/strati.h"
#include "engine/device.h"
#include "engine/display.h"
#include "engine/runtime.h"
#include "toolkit/base/ctrans.h"
#include "toolkit/base/gruppi.h"
#include "toolkit/base/testi.h"
#include "toolkit/lumo_util.h"

namespace velmi {

namespace {

// The question on show. A level that ends under it clears the input lock, and the next screen is built under
// it: it stays until answered, and the back key never stacks a second one.
std::weak_ptr<engine::Group> aperto;

// A text field is drawn over everything and takes the keyboard: one on show (the name entry) hides and lets
// the keyboard go while the question is open, and comes back as it was when it closes.
struct CampoNascosto {
    std::weak_ptr<engine::TextField> campo;
    bool avevaTastiera = false;
};
std::vector<CampoNascosto> campiNascosti;

void nascondiCampi() {
    campiNascosti.clear();
    for (const auto& o : engine::runtime().displayList()) {
        auto campo = std::dynamic_pointer_cast<engine::TextField>(o);
        if (!campo || !campo->effectiveVisible()) continue;
        campiNascosti.push_back({campo, campo->isFocused()});
        campo->blur();
        campo->isVisible = false;
    }
}

void mostraCampi() {
    for (const auto& n : campiNascosti) {
        const auto campo = n.campo.lock();
        if (!campo || campo->isRemoved()) continue;
        campo->isVisible = true;
        if (n.avevaTastiera) campo->focus();
    }
    campiNascosti.clear();
}

void chiudi(const std::shared_ptr<engine::Group>& popUp, bool esci) {
    ctrans::cancelGroup(kGruppoChiusura);
    popUp->removeSelf();
    mostraCampi();
    engine::runtime().timer(100, [] { sbloccaInput(); });
    if (esci) engine::quit();
}

void tastoPopUp(const std::shared_ptr<engine::Group>& popUp, const std::string& immagine, double x, double y,
                bool esci) {
    auto tasto = creaImg(immagine, x, y);
    popUp->insert(tasto);
    std::weak_ptr<engine::Group> gruppo = popUp;
    std::weak_ptr<engine::Image> questo = tasto;
    tasto->setTouchListener([gruppo, questo, esci](const engine::TouchEvent& e) {
        const auto popUp = gruppo.lock();
        const auto t = questo.lock();
        if (!popUp || !t || popUp->isRemoved()) return true;
        if (e.phase == engine::TouchEvent::Began) animaPressione(t, kGruppoChiusura);
        if (e.phase == engine::TouchEvent::Ended) chiudi(popUp, esci);
        return true;
    });
}

} // namespace

void apriPopUpChiusura() {
    if (G.inpausa) return;
    if (const auto popUp = aperto.lock(); popUp && !popUp->isRemoved()) return;
    bloccaInput();
    nascondiCampi();

    auto popUp = engine::newGroup(&stratoPopUp());
    aperto = popUp;
    auto sfondo = creaImg("image/PopUpChiusura_sfondo.png", G.middleX, G.middleY);
    popUp->insert(sfondo);
    // The backdrop keeps the screen underneath from being touched while the question is open.
    sfondo->setTouchListener([](const engine::TouchEvent&) { return true; });
    popUp->insert(creaImg("image/uscita/uscita_popup.png", G.middleX, G.middleY));
    popUp->insert(testoMultiriga(testi["testo0045"], G.font, G.middleX, G.middleY - 40, 400, G.coloreTesto,
                                 "center", "middle", 40, 40));
    tastoPopUp(popUp, "image/uscita/uscita_tasti0001.png", G.middleX - 110, G.middleY + 100, true);
    tastoPopUp(popUp, "image/uscita/uscita_tasti0002.png", G.middleX + 110, G.middleY + 100, false);
    stratoPopUp().toFront();
}

} // namespace velmi
