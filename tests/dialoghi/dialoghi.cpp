#include "tests/dialoghi/dialoghi.h"

#include <string_view>

namespace velmi::test {

namespace {

constexpr std::string_view kRitratto = "image/dialogo/dialogo_personaggi";

int numeroFinale(const std::string& percorso) {
    // ".../dialogo_testo0013.png" -> 13
    const auto punto = percorso.rfind('.');
    // Needs exactly four digits before the last dot. They are read in base 10, so the leading
    // zeros do no harm.
    return std::stoi(percorso.substr(punto - 4, 4));
}

// ".../dialogo_personaggi0001_felice_chiusi.png" -> 1, the face "_felice", eyes shut.
void leggiRitratto(const std::string& percorso, int& numero, std::string& volto, bool& chiusi) {
    // Leaves "0001_felice_chiusi.png" from the example: the first four characters are the number,
    // and the rest up to the dot is the face. A plain "0002.png" gives an empty face.
    const std::string resto = percorso.substr(kRitratto.size());
    numero = std::stoi(resto.substr(0, 4));
    volto = resto.substr(4, resto.rfind('.') - 4);
    chiusi = volto.ends_with("_chiusi");
    if (chiusi) volto.resize(volto.size() - std::string_view("_chiusi").size());
}

} // namespace

Dialogo::Dialogo(HarnessOptions opzioni, bool standIn) : h(std::move(opzioni)) {
    // The harness is already built here, so these registrations replace the game's own. The
    // factories below keep a pointer to this object, which must therefore stay where it is.
    registraSchermata("dialoghi", creaDialoghi);
    if (standIn)
        for (const char* nome : {"gioco", "finale"})
            registraSchermata(
                nome, [this, n = std::string(nome)] { return std::make_unique<SchermataProva>(n, &arrivi); });
    h.advance(100);
}

// Checks the engine's contract at the end of each test that uses this class, without the test
// having to ask.
Dialogo::~Dialogo() {
    EXPECT_EQ(h.contractErrors(), 0);
}

void Dialogo::apri(int w, int n, int livello) {
    // The dialogue is chosen through these globals, so they are set before the switch.
    G.mondoAttivo = w;
    G.dialogo = n;
    G.livelloAttivo = livello;
    cambioSchermata("dialoghi");
    h.advance(kCambio + 600);
    ASSERT_EQ(schermataAttuale(), "dialoghi");
    // Throws away the sounds of the switch, so the next call hears only the dialogue.
    suoni();
}

Scena Dialogo::scena() {
    Scena s;
    const std::string tag = "image/dialogo/" + G.lingua + "/dialogo_testo";
    std::vector<std::string> righe;
    for (const auto& o : h.objects()) {
        if (!o["visible"].get<bool>()) continue;
        const std::string img = o["image"];
        if (img.starts_with(kRitratto)) {
            // The side is judged by position alone, and a portrait exactly in the middle counts as
            // the right one.
            const bool sinistra = o["x"].get<double>() < G.middleX;
            leggiRitratto(img, sinistra ? s.sinistra : s.destra, sinistra ? s.voltoSinistra : s.voltoDestra,
                          sinistra ? s.chiusiSinistra : s.chiusiDestra);
            if (!sinistra) s.destraSpecchiata = o["xScale"].get<double>() < 0;
        } else if (img.starts_with(tag)) {
            s.targhetta = numeroFinale(img);
        } else if (img == kFreccia) {
            s.freccia = true;
        } else if (img == "image/dialogo/dialogo_nuvola.png") {
            s.nuvolaADestra = o["x"].get<double>() > G.middleX;
        } else if (o["kind"] == "text" && !o["text"].get<std::string>().empty()) {
            righe.push_back(o["text"]);
        }
    }
    // Joined in the order in which the stage lists them: "uno" and "due" become "uno due".
    for (const auto& r : righe)
        s.testo += (s.testo.empty() ? "" : " ") + r;
    return s;
}

void Dialogo::toccaBox() {
    const auto box = h.findImage(kBox);
    ASSERT_TRUE(box);
    h.tap((*box)["x"].get<double>(), (*box)["y"].get<double>());
}

std::optional<double> Dialogo::alfaSinistra() {
    // Hidden portraits count too, unlike in scena, so a fade can be followed down to its end.
    for (const auto& o : h.objects())
        if (o["image"].get<std::string>().starts_with(kRitratto) && o["x"].get<double>() < G.middleX)
            return o["alpha"].get<double>();
    return std::nullopt;
}

std::vector<int> Dialogo::suoni() {
    return h.state()["events"]["sounds"].get<std::vector<int>>();
}

} // namespace velmi::test
