#include "core/main.h"

#include <string>

#include "core/archivio.h"
#include "core/avvio_schermate.h"
#include "core/avviso_salvataggio.h"
#include "core/globali.h"
#include "core/lingua.h"
#include "core/metriche.h"
#include "core/nomi_schermate.h"
#include "core/regole.h"
#include "core/schermate.h"
#include "core/servizi.h"
#include "core/strati.h"
#include "core/suono.h"
#include "engine/device.h"
#include "engine/display.h"
#include "engine/files.h"
#include "engine/runtime.h"
#include "toolkit/base/ctrans.h"
#include "toolkit/base/testi.h"

namespace velmi {

namespace {

std::function<void()> sospensioneGioco;
std::function<void()> popUpChiusura;

void segnaPrimaApertura() {
    if (readFile("open.txt").first) {
        analyticsFC("BRINELLE/APP/REOPEN");
        return;
    }
    analyticsFC("BRINELLE/APP/FIRSTOPEN");
    analyticsFC("BRINELLE/DEVICE/" + G.model);
    writeFile("open.txt", "true");
}

bool gestisciTasto(engine::Key tasto, engine::KeyPhase) {
    switch (tasto) {
    case engine::Key::Back:
        if (popUpChiusura) popUpChiusura();
        return true;
    case engine::Key::VolumeUp:
    case engine::Key::VolumeDown:
        return false; // the system changes the volume
    }
    return true;
}

// How often a save that failed (a full disk) is tried again while nothing else gives it a chance.
constexpr double kRiprovaSalvataggiMs = 30000;

void gestisciSistema(engine::SystemEvent evento) {
    if (evento != engine::SystemEvent::Suspend) return;
    // A suspended game may be ended without another word: what is pending goes now.
    riprovaSalvataggi();
    if (schermataAttuale() == schermate::kGioco && sospensioneGioco) sospensioneGioco();
}

} // namespace

void impostaSospensioneGioco(std::function<void()> apriPausa) {
    sospensioneGioco = std::move(apriPausa);
}

void impostaPopUpChiusura(std::function<void()> apri) {
    popUpChiusura = std::move(apri);
}

// The order matters: each step relies on those before it, and the title screen on all of them.
void avviaApp() {
    // A fresh run: nothing of an earlier run in this process survives, and every global starts at its
    // default.
    G = Globali{};
    azzeraSchermate();
    azzeraStrati();
    azzeraAvvisiSalvataggio();
    azzeraSalvataggiInSospeso();

    auto& rt = engine::runtime();
    rt.setScreenNameProvider([] { return schermataAttuale(); });
    // The screens and layers of this run hold display objects and timers of this runtime: they go with it.
    rt.addShutdownHook([] {
        azzeraSchermate();
        azzeraStrati();
    });
    // A save that failed is tried again at the end of the run (the hooks run latest first: before the
    // screens go), now and then, at a suspend and at each screen switch.
    rt.addShutdownHook(riprovaSalvataggi);
    rt.timer(kRiprovaSalvataggiMs, riprovaSalvataggi, 0);

    // The screen stays on and undimmed, white behind everything; every animation of the game runs through
    // ctrans.
    engine::setStatusBarHidden(true);
    engine::setIdleTimerDisabled(true);
    rt.setBackgroundColor({255, 255, 255});
    ctrans::installa();
    // The device: its model, the visible part of the content area, its language.
    G.model = engine::deviceModel();
    // The title screen's own pictures decode on the workers while the rest of the start-up goes on.
    const std::string primaSchermata = schermate::kHome;
    engine::preloadImages({"image/" + primaSchermata});
    impostaMetriche();
    G.lingua = engine::preferredLanguage();

    avviaAnalytics();
    creaStratoPopUp();
    G.lingua = normalizzaLingua(G.lingua);
    // What a killed run left half-written goes before anything is read or written.
    engine::files().removeLeftovers();
    if (!engine::files().documentsKept()) segnalaCartellaNonScrivibile();
    segnaPrimaApertura();

    testi.carica(G.lingua);
    // Over the defaults of the fresh state above, whatever the documents folder holds. Adding 0 to each badge
    // counter earns the badges the loaded counters have reached (and saves, so a fresh install gets its
    // files).
    readAudioDati();
    leggiBlocchi();
    for (int i = 1; i <= kBadge; ++i)
        aggiornaBadge(i, 0);
    aggiornaMondi();
    // Every sound handed to the decoder (an effect played before it is ready is decoded there and then, so
    // playing never waits for long); the switch's layers on top of everything.
    avviaAudio();
    creaSiparioEBolle();

    rt.setKeyHandler(gestisciTasto);
    rt.addSystemListener(gestisciSistema);
    // The title screen comes without the curtain, the bubbles or a change of music.
    caricaSchermata(primaSchermata);
    rt.setOrientationHandler(
        [](engine::Orientation o) { G.orientation = o == engine::Orientation::LandscapeRight ? 1 : -1; });
}

} // namespace velmi
