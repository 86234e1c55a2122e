#include "core/avviso_salvataggio.h"

#include <utility>

#include "engine/runtime.h"
#include "engine/store_faults.h"

namespace velmi {

namespace {

bool cartellaDetta = false;
bool fallimentoDetto = false;
bool profiloDetto = false;
std::function<void(const std::string&)> mostraAvviso;

// On the next frame, so a save that fails during start-up or inside a screen switch is shown over the screen
// that follows.
void mostra(const std::string& chiave) {
    if (!engine::hasRuntime() || !mostraAvviso) return;
    engine::runtime().timer(1, [chiave] {
        if (mostraAvviso) mostraAvviso(chiave);
    });
}

} // namespace

void impostaAvvisoSalvataggio(std::function<void(const std::string& chiave)> mostra) {
    mostraAvviso = std::move(mostra);
}

void segnalaCartellaNonScrivibile(const std::string& chiave) {
    if (cartellaDetta) return;
    cartellaDetta = true;
    mostra(chiave);
}

void segnalaSalvataggioFallito(const std::string& chiave) {
    if (cartellaDetta || fallimentoDetto) return;
    fallimentoDetto = true;
    mostra(chiave);
}

void ascoltaMemoriaBrowser() {
    engine::setStoreFaultListener([](engine::StoreFault guasto) {
        if (guasto == engine::StoreFault::Unavailable)
            segnalaCartellaNonScrivibile("testo_salvataggio_0005");
        else
            segnalaSalvataggioFallito("testo_salvataggio_0006");
    });
}

void segnalaProfiloNonSalvabile() {
    if (cartellaDetta || profiloDetto) return;
    profiloDetto = true;
    mostra("testo_salvataggio_0004");
}

void azzeraAvvisiSalvataggio() {
    cartellaDetta = fallimentoDetto = profiloDetto = false;
}

} // namespace velmi
