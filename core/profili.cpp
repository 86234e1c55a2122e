#include "core/profili.h"

#include "core/archivio.h"
#include "core/formati.h"
#include "core/globali.h"

namespace velmi {

namespace {

// "|" ends a name in the profile list; the name entry refuses it, and a name that reaches here with one
// anyway loses it rather than making the whole list unreadable.
std::string nomeSalvabile(std::string nome) {
    std::erase(nome, '|');
    return nome;
}

} // namespace

void creaPrimoProfilo(const std::string& nome) {
    prendiSlot(1);
    G.blocco[1] = {nomeSalvabile(nome), 3};
    G.nome = G.blocco[1].nome;
    G.bloccoAttuale = 1;
    salvaDatiSuDisco(1);
}

void cambiaStatoBlocco(int i, int s) {
    // The active profile steps down in the same write that makes i active: a list on the disk always has its
    // active profile, whenever the game is stopped.
    if (s == 3) {
        for (int j = 1; j <= kProfili; ++j) {
            if (j != i && G.blocco[j].stato == 3) G.blocco[j].stato = 2;
        }
    }
    G.blocco[i].stato = s;
    scriviSuDisco(kFileBlocchi, scriviBlocchi(G.blocco));
    leggiBlocchi();
    if (s == 3) salvaDatiSuDisco(i);
}

void creaProfilo(int i, const std::string& nome) {
    resetArray();
    // An old file in the slot (a profile deleted by hand, or one a killed run did not finish deleting) is
    // kept aside, so the new profile starts from the defaults.
    prendiSlot(i);
    G.blocco[i] = {nomeSalvabile(nome), 2};
    cambiaStatoBlocco(i, 3);
}

void eliminaProfilo(int i) {
    if (G.blocco[i].stato != 2) return;
    cambiaStatoBlocco(i, 1);
    deleteFile(nomeFileDati(i));
    G.blocco[i].nome.clear();
}

} // namespace velmi
