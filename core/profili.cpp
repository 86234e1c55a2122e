#include "core/profili.h"

#include "core/archivio.h"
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
    G.blocco[1] = {nomeSalvabile(nome), 3};
    G.nome = G.blocco[1].nome;
    G.bloccoAttuale = 1;
    salvaDati(1);
}

void cambiaStatoBlocco(int i, int s) {
    if (s == 3) {
        for (int j = 1; j <= kProfili; ++j) {
            if (j != i && G.blocco[j].stato == 3) cambiaStatoBlocco(j, 2);
        }
    }
    G.blocco[i].stato = s;
    salvaBlocchi();
    leggiBlocchi();
    if (s == 3) salvaDati(i);
}

void creaProfilo(int i, const std::string& nome) {
    resetArray();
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
