// The shared game state as the automation interface reports it: every member under its own name.
#include "core/globali.h"
#include "core/main.h"

namespace velmi {

namespace {

using nlohmann::json;

// Copies the items in order, which shifts them from counting from 1 to counting from 0: `badge[1]`
// ends up at position 0 of the JSON array.
template <typename T, std::size_t N> json lista(const Uno<T, N>& u) {
    json a = json::array();
    for (const auto& v : u)
        a.push_back(v);
    return a;
}

// Gives one inner array per row, so both indexes drop by one: `livelliStelle[2][5]` is found at
// `[1][4]` in the report.
json tabella(const TabellaLivelli& t) {
    json a = json::array();
    for (const auto& riga : t)
        a.push_back(lista(riga));
    return a;
}

// Three bare numbers in the order r, g, b: a reader tells them apart by position alone.
json colore(const Colore& c) {
    return json::array({c.r, c.g, c.b});
}

} // namespace

// Takes a snapshot: later changes to `G` show only in a new call. A member added to `G` has to be
// added to the list below by hand to be reported.
json statoGlobali() {
    json blocco = json::array();
    // The two pairs each start with a string, so the library makes them one object per slot.
    for (const auto& slot : G.blocco)
        blocco.push_back({{"nome", slot.nome}, {"stato", slot.stato}});
    json coloriMondi = json::array();
    for (const auto& c : G.coloreSfondoVelmi)
        coloriMondi.push_back(colore(c));

    // This becomes an object because each entry is a pair starting with a string; one entry of
    // another shape would turn the whole result into an array. The library sorts the keys, so the
    // order here does not reach the output.
    return {
        {"displayWidth", G.displayWidth},
        {"displayHeight", G.displayHeight},
        {"middleX", G.middleX},
        {"middleY", G.middleY},
        {"leftX", G.leftX},
        {"rightX", G.rightX},
        {"topY", G.topY},
        {"bottomY", G.bottomY},
        {"zoomOggetti", G.zoomOggetti},
        {"model", G.model},
        {"lingua", G.lingua},
        {"font", G.font},
        {"orientation", G.orientation},
        {"inpausa", G.inpausa},
        {"mondoAttivo", G.mondoAttivo},
        {"livelloAttivo", G.livelloAttivo},
        {"dialogo", G.dialogo},
        {"punteggio", G.punteggio},
        {"partitaVeloce", G.partitaVeloce},
        {"inizializzato", G.inizializzato},
        {"online", G.online},
        {"coloreTesto", colore(G.coloreTesto)},
        {"coloreSfondo", colore(G.coloreSfondo)},
        {"coloreSfondoVelmi", coloriMondi},
        {"blocco", blocco},
        {"bloccoAttuale", G.bloccoAttuale},
        {"nome", G.nome},
        {"progressoDi", G.progressoDi},
        {"livelliStelle", tabella(G.livelliStelle)},
        {"livelliPunti", tabella(G.livelliPunti)},
        {"oggettiShop", lista(G.oggettiShop)},
        {"badgeDati", lista(G.badgeDati)},
        {"puntiMagia", G.puntiMagia},
        {"puntiStella", G.puntiStella},
        {"badge", lista(G.badge)},
        {"mondiAttivi", lista(G.mondiAttivi)},
        {"tidora", lista(G.tidora)},
        {"livelliFiniti", lista(G.livelliFiniti)},
        {"livelliTipo", tabella(G.livelliTipo)},
        {"bomba1", G.bomba1},
        {"palleRoccia", G.palleRoccia},
        {"tesoro", G.tesoro},
        {"bomba2", G.bomba2},
        {"pallaMulticolore", G.pallaMulticolore},
        {"bombaColore", G.bombaColore},
        {"palleGhiacciate", G.palleGhiacciate},
        {"bomba3", G.bomba3},
        {"prezziSlot", lista(G.prezziSlot)},
        {"prezziOggetti", lista(G.prezziOggetti)},
        {"audioEffetti", G.audioEffetti},
        {"audioMusica", G.audioMusica},
        {"doveMusica", G.doveMusica},
    };
}

} // namespace velmi
