// Every text the game shows can be read: its letters stand at least 4.5:1 against what lies behind them, the
// contrast asked of body text on screens, and no picture drawn above a label (a text, or a picture in the
// player's language) hides part of it. The letters are found the way an eye finds them: the screen is drawn
// with the text and again without it, and the pixels that change are the text's; what the second picture
// shows there is its background.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/globali.h"
#include "core/profili.h"
#include "core/schermate.h"
#include "engine/display.h"
#include "tests/harness/game_harness.h"

namespace velmi::test {
namespace {

constexpr double kContrastoMinimo = 4.5;

double lineare(double canale) {
    const double c = canale / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminanza(engine::Color c) {
    return 0.2126 * lineare(c.r) + 0.7152 * lineare(c.g) + 0.0722 * lineare(c.b);
}

double rapporto(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Lettura {
    std::uint64_t id;
    std::string testo;
    double contrasto;
};

// The contrast of each fully shown text on the screen as it stands now. Texts too small on screen to find
// their letters, or hidden under something else, are passed over: there is nothing of them to read; so are
// the texts named in `giaLette` (those of a screen under a pop-up's shade).
std::vector<Lettura> contrasti(GameHarness& h, const std::set<std::uint64_t>& giaLette = {}) {
    auto& rt = h.runtime();
    const auto m = rt.metrics();
    const auto con = rt.capture();
    std::vector<Lettura> out;
    for (const auto& ob : rt.displayList()) {
        auto* testo = dynamic_cast<engine::Text*>(ob.get());
        if (!testo || testo->text().empty() || !testo->effectiveVisible() || testo->effectiveAlpha() < 0.95 ||
            giaLette.contains(testo->id()))
            continue;
        const auto b = testo->contentBounds();
        testo->isVisible = false;
        const auto senza = rt.capture();
        testo->isVisible = true;
        const int x0 = std::max(0, int((b.x - b.width / 2 - m.leftX) * m.scale));
        const int x1 = std::min(con.width, int((b.x + b.width / 2 - m.leftX) * m.scale) + 1);
        const int y0 = std::max(0, int((b.y - b.height / 2 - m.topY) * m.scale));
        const int y1 = std::min(con.height, int((b.y + b.height / 2 - m.topY) * m.scale) + 1);
        struct Pixel {
            double differenza, lettera, fondo;
        };
        std::vector<Pixel> cambiati;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const auto a = con.at(x, y), s = senza.at(x, y);
                const double d = std::max({std::abs(a.r - s.r), std::abs(a.g - s.g), std::abs(a.b - s.b)});
                if (d > 40) cambiati.push_back({d, luminanza(a), luminanza(s)});
            }
        }
        if (cambiati.size() < 30) continue;
        // The cores of the strokes, where the letters cover the background whole, are those that changed
        // most.
        std::sort(cambiati.begin(), cambiati.end(),
                  [](const Pixel& p, const Pixel& q) { return p.differenza > q.differenza; });
        cambiati.resize(std::min(cambiati.size(), std::max<std::size_t>(10, cambiati.size() / 4)));
        std::vector<double> lettere, fondi;
        for (const auto& p : cambiati)
            lettere.push_back(p.lettera), fondi.push_back(p.fondo);
        out.push_back({testo->id(), testo->text(), rapporto(mediana(lettere), mediana(fondi))});
    }
    return out;
}

// The labels on the screen as it stands now (texts, and pictures drawn in the player's language) that
// something drawn above them hides in part: where the label's own pixels lie (those that change when it is
// taken away), taking the other away changes them too. Layers as large as the screen (a vignette, a pop-up's
// veil) are passed over: they shade the whole screen alike.
std::vector<std::string> etichetteCoperte(GameHarness& h) {
    auto& rt = h.runtime();
    const auto m = rt.metrics();
    const auto lista = rt.displayList();
    const std::string cartellaLingua = "/" + G.lingua + "/";
    auto nome = [](const engine::DisplayObject& o) {
        if (auto* t = dynamic_cast<const engine::Text*>(&o)) return '"' + t->text() + '"';
        if (auto* i = dynamic_cast<const engine::Image*>(&o)) return i->path();
        return std::string(engine::kindName(o.kind()));
    };
    auto dentro = [](const engine::DisplayObject& o, const engine::DisplayObject& antenato) {
        for (const engine::DisplayObject* p = o.parent(); p; p = p->parent())
            if (p == &antenato) return true;
        return false;
    };
    auto incrocia = [](const engine::DisplayObject::Bounds& a, const engine::DisplayObject::Bounds& b) {
        return std::abs(a.x - b.x) * 2 < a.width + b.width && std::abs(a.y - b.y) * 2 < a.height + b.height;
    };
    const auto con = rt.capture();
    std::vector<std::string> out;
    for (std::size_t i = 0; i < lista.size(); ++i) {
        auto& etichetta = *lista[i];
        auto* testo = dynamic_cast<engine::Text*>(&etichetta);
        auto* figura = dynamic_cast<engine::Image*>(&etichetta);
        const bool eLabel = (testo && !testo->text().empty()) ||
                            (figura && figura->path().find(cartellaLingua) != std::string::npos);
        if (!eLabel || !etichetta.effectiveVisible() || etichetta.effectiveAlpha() < 0.5) continue;
        const auto b = etichetta.contentBounds();
        const int x0 = std::max(0, int((b.x - b.width / 2 - m.leftX) * m.scale));
        const int y0 = std::max(0, int((b.y - b.height / 2 - m.topY) * m.scale));
        const int x1 = std::min(con.width, int((b.x + b.width / 2 - m.leftX) * m.scale) + 1);
        const int y1 = std::min(con.height, int((b.y + b.height / 2 - m.topY) * m.scale) + 1);
        auto diversi = [](engine::Color a, engine::Color c) {
            return std::max({std::abs(a.r - c.r), std::abs(a.g - c.g), std::abs(a.b - c.b)}) > 40;
        };
        for (std::size_t j = i + 1; j < lista.size(); ++j) {
            auto& sopra = *lista[j];
            if (sopra.kind() == engine::Kind::Group || dentro(sopra, etichetta) ||
                !sopra.effectiveVisible() || sopra.effectiveAlpha() <= 0)
                continue;
            const auto bs = sopra.contentBounds();
            if (!incrocia(b, bs) || (bs.width >= G.displayWidth - 1 && bs.height >= G.displayHeight - 1))
                continue;
            // The label's pixels with the other taken away; then whether the other changes them.
            sopra.isVisible = false;
            const auto scoperta = rt.capture();
            etichetta.isVisible = false;
            const auto senza = rt.capture();
            etichetta.isVisible = sopra.isVisible = true;
            int suoi = 0, nascosti = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    if (diversi(scoperta.at(x, y), senza.at(x, y))) {
                        ++suoi;
                        nascosti += diversi(scoperta.at(x, y), con.at(x, y));
                    }
            if (suoi >= 30 && nascosti > 8)
                out.push_back(nome(etichetta) + " lies under " + nome(sopra) + " (" +
                              std::to_string(nascosti) + " of its " + std::to_string(suoi) + " pixels)");
        }
    }
    return out;
}

struct Schermo {
    const char* nome;
    std::function<void()> prepara;
    const char* schermata = nullptr; // when it is not the name: one of the several layouts of a screen
};

void unProfilo() {
    creaPrimoProfilo("Ann");
}

const Schermo kSchermi[] = {
    {"home", [] {}},
    {"impostazioni", unProfilo},
    {"myhome", unProfilo},
    {"mondi", [] { unProfilo(), G.mondoAttivo = 1; }},
    {"livelli", [] { unProfilo(), G.mondoAttivo = 1; }},
    {"badge", unProfilo},
    {"shop", unProfilo},
    {"gioco", [] { unProfilo(), G.mondoAttivo = 1, G.livelloAttivo = 2; }},
    {"minigame", [] { unProfilo(), G.mondoAttivo = 1, G.livelloAttivo = 7; }},
    // The results screen's five layouts: passed, failed, a bonus level's, the boss beaten and not.
    {"finale", [] { unProfilo(), G.mondoAttivo = 1, G.livelloAttivo = 2, G.punteggio = 1500; }},
    {"finale_fallito",
     [] { unProfilo(), G.mondoAttivo = 1, G.livelloAttivo = 2, G.punteggio = 0, G.punteggioRaggiunto = 640; },
     "finale"},
    {"finale_bonus", [] { unProfilo(), G.mondoAttivo = 2, G.livelloAttivo = 7, G.punteggio = 1200; },
     "finale"},
    {"finale_boss", [] { unProfilo(), G.mondoAttivo = 1, G.livelloAttivo = 20, G.punteggio = 2400; },
     "finale"},
    {"finale_boss_perso", [] { unProfilo(), G.mondoAttivo = 1, G.livelloAttivo = 20, G.punteggio = 0; },
     "finale"},
    {"dialoghi", [] { unProfilo(), G.mondoAttivo = 1, G.livelloAttivo = 1, G.dialogo = 1; }},
    {"theend", [] { unProfilo(), G.mondoAttivo = 7, G.livelloAttivo = 20; }},
};

class Contrasto : public ::testing::TestWithParam<const char*> {};

TEST_P(Contrasto, EveryTextOnEveryScreenReadsAgainstItsBackground) {
    HarnessOptions o;
    o.lang = GetParam();
    const auto cartella = std::filesystem::path(VELMI_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(cartella);
    for (const auto& schermo : kSchermi) {
        SCOPED_TRACE(schermo.nome);
        GameHarness h(o);
        h.advance(4000); // the title screen's opening
        const std::string schermata = schermo.schermata ? schermo.schermata : schermo.nome;
        if (schermata != "home") {
            schermo.prepara();
            cambioSchermata(schermata);
            h.advance(4000); // the curtain, then the screen's own entrance
            ASSERT_EQ(schermataAttuale(), schermata);
        }
        // On the results' layouts nothing drawn over a label hides part of it. (Elsewhere some do by design:
        // a world's picture covers its loading plate until a download shows it.)
        if (schermata == "finale")
            for (const std::string& coperta : etichetteCoperte(h))
                ADD_FAILURE() << coperta;
        h.screenshot(cartella / ("contrasto_" + std::string(schermo.nome) + "_" + GetParam() + ".png"));
        std::set<std::uint64_t> lette;
        for (const auto& l : contrasti(h)) {
            EXPECT_GE(l.contrasto, kContrastoMinimo) << '"' << l.testo << '"';
            lette.insert(l.id);
        }
        // And the question of the exit pop-up over it.
        h.key(engine::Key::Back);
        h.advance(800);
        for (const auto& l : contrasti(h, lette))
            EXPECT_GE(l.contrasto, kContrastoMinimo) << "exit pop-up: \"" << l.testo << '"';
        EXPECT_EQ(h.contractErrors(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Lingue, Contrasto, ::testing::Values("it", "en", "ru", "tr"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
} // namespace velmi::test
