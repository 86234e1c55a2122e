#include "core/schermate.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "core/archivio.h"
#include "core/avvio_schermate.h"
#include "core/globali.h"
#include "core/metriche.h"
#include "core/nomi_schermate.h"
#include "core/strati.h"
#include "core/suono.h"
#include "engine/display.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "toolkit/base/ctrans.h"
#include "toolkit/base/gruppi.h"

namespace velmi {

namespace {

constexpr int kBolle = 500;
constexpr double kCaricamentoMs = 1300;

std::map<std::string, FabbricaSchermata>& registro() {
    static std::map<std::string, FabbricaSchermata> r;
    return r;
}

// The curtain of one switch: darkening up to the load step, lifting from it.
struct Cambio {
    ctrans::Tween scurisci, schiarisci;
};

// The modules shown in this run, kept so their members survive between visits.
struct Navigazione {
    std::map<std::string, std::unique_ptr<Schermata>> moduli;
    Schermata* attuale = nullptr;
    std::string nomeAttuale;
    std::string destinazione;
    // The switches asked for whose screen is not built yet, the earliest first.
    std::vector<Cambio> cambi;
};
Navigazione nav;

int musicaPer(const std::string& nome) {
    if (nome == schermate::kGioco) return G.livelloAttivo == 20 ? 3 : 2;
    if (nome == schermate::kMinigame) return 2;
    return 1;
}

void liberaBolle(engine::Group& strato) {
    auto& caso = engine::random();
    for (int i = 0; i < kBolle; ++i) {
        auto bolla = engine::newImage(&strato, kImmagineBolla);
        // Over the whole screen: the content area, and past its sides on a screen wider than it.
        bolla->x = caso.integer(static_cast<int>(std::min(0.0, std::floor(G.leftX))),
                                static_cast<int>(std::max(1190.0, std::ceil(G.rightX))));
        bolla->y = caso.integer(0, 640);
        bolla->xScale = bolla->yScale = 0.001;
        const double scala = caso.integer(4, 10) / 10.0;
        const double ritardo = caso.integer(0, 1000);
        ctrans::to(bolla, {{"xScale", scala}, {"yScale", scala}},
                   {.time = 200, .delay = ritardo, .transition = "inOutExpo", .group = kGruppoBolle});
        ctrans::to(bolla, {{"xScale", 0.001}, {"yScale", 0.001}},
                   {.time = 200,
                    .delay = ritardo + 2000,
                    .transition = "inOutExpo",
                    .group = kGruppoBolle,
                    .onComplete = [](const engine::ObjectPtr& b, ctrans::Record&) { b->removeSelf(); }});
    }
}

// The load step runs on the clock while the curtain's tweens wait out a suspension of the app: the curtain
// is lifted from the load step itself, so the new screen is built under it, full, and it never darkens the
// new screen again.
void alzaSipario(const Cambio& c) {
    ctrans::cancel(c.scurisci);
    ctrans::cancel(c.schiarisci);
    sipario().alpha = 1;
    ctrans::to(sipario().shared_from_this(), {{"alpha", 0}}, {.time = 300, .transition = "inQuad"});
}

} // namespace

void registraSchermata(const std::string& nome, FabbricaSchermata fabbrica) {
    registro()[nome] = std::move(fabbrica);
}

bool cambioInCorso() {
    return !nav.cambi.empty();
}

const std::string& schermataAttuale() {
    return nav.nomeAttuale;
}

void caricaSchermata(const std::string& nome) {
    auto& modulo = nav.moduli[nome];
    if (!modulo) {
        const auto fabbrica = registro().find(nome);
        if (fabbrica == registro().end()) {
            // The screen on show stays: better a switch that does nothing than an empty stage.
            engine::reportContractError("no screen is registered as \"" + nome + "\"");
            nav.moduli.erase(nome);
            return;
        }
        modulo = fabbrica->second();
    }
    if (nav.attuale) {
        Schermata* vecchia = nav.attuale;
        nav.attuale = nullptr;
        nav.nomeAttuale.clear();
        vecchia->destroyAll();
        // A button's press animation runs in no group, so no screen cancels it; when a second button is
        // pressed just before a switch lands, its press is still moving as its screen goes. It goes with the
        // screen.
        ctrans::performActionOnAll(
            [](const ctrans::Tween& t) { ctrans::cancel(t); },
            [](const ctrans::Tween& t) { return !t->group && t->target->isRemoved(); });
    }
    // A window that changed shape while the old screen was on show (which kept its layout, whole inside the
    // window) gives the new screen its new shape.
    if (metricheSuperate()) impostaMetriche();
    nav.attuale = modulo.get();
    nav.nomeAttuale = nome;
    modulo->creaPage();
    // An exit pop-up opened during the switch stays above the new screen, or its lock could not be lifted.
    if (stratoPopUp().numChildren() > 0) stratoPopUp().toFront();
    sipario().toFront();
    stratoBolle().toFront();
}

void cambioSchermata(const std::string& nome) {
    riprovaSalvataggi(); // a save that failed on the screen being left
    cambiaMusica(musicaPer(nome));
    nav.destinazione = nome;
    // The new screen's pictures are decoded while the curtain closes, not on the frame that builds it.
    engine::preloadImages({"image/" + nome, "image/" + nome + "/" + G.lingua});
    playAudio(Suono::Bolle);
    liberaBolle(stratoBolle());

    auto velo = sipario().shared_from_this();
    Cambio c;
    c.scurisci = ctrans::to(velo, {{"alpha", 1}}, {.time = 300, .delay = 1000, .transition = "outQuad"});
    c.schiarisci = ctrans::to(velo, {{"alpha", 0}}, {.time = 300, .delay = 1300, .transition = "inQuad"});
    nav.cambi.push_back(c);
    engine::runtime().timer(kCaricamentoMs, [] {
        const Cambio fatto = nav.cambi.front();
        nav.cambi.erase(nav.cambi.begin());
        caricaSchermata(nav.destinazione);
        alzaSipario(fatto);
    });
}

void azzeraSchermate() {
    nav = {};
}

} // namespace velmi
