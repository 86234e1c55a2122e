#include "core/avviso_salvataggio.h"

#include <utility>

#include "engine/runtime.h"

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

void segnalaCartellaNonScrivibile() {
    if (cartellaDetta) return;
    cartellaDetta = true;
    mostra("testo_salvataggio_0001");
}

void segnalaSalvataggioFallito() {
    if (cartellaDetta || fallimentoDetto) return;
    fallimentoDetto = true;
    mostra("testo_salvataggio_0002");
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
