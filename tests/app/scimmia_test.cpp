// A monkey plays the game: thousands of random taps (half of them on things that listen), drags, back
// presses, suspends and resumes, tilts, turns and typing, from a new profile in every language, and from
// saved profiles that stand just before the screens a random player seldom reaches. Whatever it does, the
// game neither crashes nor breaks a rule of the engine, the stars a profile has stored never go down, and it
// gets past the title screen. Each run tells how its commands shared out among the screens.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "core/archivio.h"
#include "core/formati.h"
#include "core/globali.h"
#include "core/schermate.h"
#include "engine/display.h"
#include "tests/harness/game_harness.h"

namespace velmi::test {
namespace {

using Tocco = engine::TouchEvent;

// Where a run starts: a new game, or a saved profile and the screen it stands before.
enum class Partenza { Nuovo, BonusMondo1, Minigame, FinaleBoss7, Theend, TuttiIMondi };

struct Giro {
    std::uint64_t seme;
    const char* lingua;
    Partenza partenza = Partenza::Nuovo;
};

std::string leggi(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One stored profile, "Ada" in slot 1, with `stelle` (world, level) -> stars; its files are written before
// the game opens, as an earlier run would have left them.
void salvaProfilo(const std::filesystem::path& cartella, const std::function<int(int, int)>& stelle) {
    Blocchi blocchi;
    blocchi[1] = {"Ada", 3};
    const Globali nuovo;
    Progresso p{.livelliStelle = nuovo.livelliStelle,
                .livelliPunti = nuovo.livelliPunti,
                .oggettiShop = nuovo.oggettiShop,
                .badgeDati = nuovo.badgeDati,
                .puntiMagia = 3000,
                .puntiStella = 0};
    for (int w = 1; w <= kMondi; ++w)
        for (int l = 1; l <= kLivelli; ++l) {
            p.livelliStelle[w][l] = stelle(w, l);
            p.livelliPunti[w][l] = p.livelliStelle[w][l] * 1000;
            p.puntiStella += p.livelliStelle[w][l];
        }
    std::ofstream(cartella / kFileBlocchi, std::ios::binary) << scriviBlocchi(blocchi);
    std::ofstream(cartella / nomeFileDati(1), std::ios::binary) << scriviProgresso(p);
}

void preparaPartenza(const std::filesystem::path& cartella, Partenza partenza) {
    switch (partenza) {
    case Partenza::Nuovo:
        break;
    case Partenza::BonusMondo1: // levels 1-6 of world 1 passed: the level map offers the bonus level 7
    case Partenza::Minigame:
        salvaProfilo(cartella, [](int w, int l) { return w == 1 && l <= 6 ? 2 : 0; });
        break;
    case Partenza::FinaleBoss7: // everything but the last boss, which the run starts by having just won
    case Partenza::Theend:
    case Partenza::TuttiIMondi:
        salvaProfilo(cartella, [](int w, int l) { return w == kMondi && l == kLivelli ? 0 : 3; });
        break;
    }
}

// The screen the run starts on, once the game has opened on its title screen.
void entra(GameHarness& h, Partenza partenza) {
    h.advance(3600); // the opening
    switch (partenza) {
    case Partenza::Nuovo:
        return;
    case Partenza::BonusMondo1:
        G.partitaVeloce = false;
        G.mondoAttivo = 1;
        cambioSchermata("livelli");
        break;
    case Partenza::Minigame: // its level 7 just opened from the level map
        G.partitaVeloce = false;
        G.mondoAttivo = 1;
        G.livelloAttivo = 7;
        cambioSchermata("minigame");
        break;
    case Partenza::FinaleBoss7:
        G.partitaVeloce = false;
        G.mondoAttivo = kMondi;
        G.livelloAttivo = kLivelli;
        G.punteggio = 1500;
        cambioSchermata("finale");
        break;
    case Partenza::Theend: // Next has just been pressed on those results
        G.mondoAttivo = kMondi + 1;
        G.livelloAttivo = 1;
        cambioSchermata("theend");
        break;
    case Partenza::TuttiIMondi:
        cambioSchermata("mondi");
        break;
    }
    h.advance(1400);
}

// The stars each profile has stored, read from its file as a restart would read them: (world, level) by
// slot, for the slots that hold a profile.
using Stelle = std::map<int, TabellaLivelli>;
Stelle stelleSalvate(const std::filesystem::path& cartella) {
    Stelle out;
    const auto blocchi = leggiTestoBlocchi(leggi(cartella / kFileBlocchi));
    if (!blocchi) return out;
    for (int n = 1; n <= kProfili; ++n) {
        if ((*blocchi)[n].stato == 1) continue;
        const auto letto = leggiTestoProgresso(leggi(cartella / nomeFileDati(n)));
        if (!letto) continue;
        TabellaLivelli t;
        for (std::size_t w = 0; w < letto->righeStelle.size() && w < kMondi; ++w)
            t[static_cast<int>(w) + 1] = letto->righeStelle[w];
        out[n] = t;
    }
    return out;
}

class Scimmia : public ::testing::TestWithParam<Giro> {};

TEST_P(Scimmia, PlaysAtRandomWithoutBreakingAnything) {
    // One documents folder for the whole run: when the monkey says yes to leaving, the game opens again on
    // the same profiles, as a player would reopen it.
    std::string cartella = (std::filesystem::temp_directory_path() / "velmi-scimmia-XXXXXX").string();
    ASSERT_NE(mkdtemp(cartella.data()), nullptr);
    HarnessOptions o;
    o.lang = GetParam().lingua;
    o.seed = GetParam().seme;
    o.documents = cartella;
    preparaPartenza(cartella, GetParam().partenza);
    std::optional<GameHarness> gioco;
    gioco.emplace(o);
    entra(*gioco, GetParam().partenza);
    std::mt19937_64 caso(GetParam().seme);
    std::map<std::string, int> comandi; // by the screen on show when the command came
    Stelle prima = stelleSalvate(cartella);
    auto tra = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(caso); };
    std::set<std::string> visti;
    for (int i = 0; i < 6000; ++i) {
        if (gioco->runtime().quitRequested()) {
            gioco.reset();
            gioco.emplace(o);
        }
        GameHarness& h = *gioco;
        ++comandi[schermataAttuale()];
        const double k = tra(0, 1);
        if (k < 0.25) {
            // Something that listens, found on the display list, or failing that anywhere.
            std::vector<engine::DisplayObject::Bounds> attivi;
            for (const auto& ob : h.runtime().displayList())
                if (ob->hasTouchListener() && ob->effectiveVisible()) attivi.push_back(ob->contentBounds());
            if (!attivi.empty()) {
                const auto& b = attivi[static_cast<std::size_t>(tra(0, static_cast<double>(attivi.size())))];
                h.tap(b.x + tra(-10, 10), b.y + tra(-10, 10));
            } else {
                h.tap(tra(0, 1190), tra(0, 640));
            }
            visti.insert(schermataAttuale());
        } else if (k < 0.45) {
            h.tap(tra(-40, 1230), tra(-40, 680));
        } else if (k < 0.58) {
            double x = tra(0, 1190), y = tra(0, 640);
            h.touch(Tocco::Began, x, y);
            for (int m = static_cast<int>(tra(1, 9)); m > 0; --m) {
                x += tra(-150, 150), y += tra(-150, 150);
                h.touch(Tocco::Moved, x, y);
            }
            h.touch(tra(0, 1) < 0.8 ? Tocco::Ended : Tocco::Cancelled, x, y);
        } else if (k < 0.61) {
            h.key(engine::Key::Back);
        } else if (k < 0.63) {
            h.system(tra(0, 1) < 0.5 ? engine::SystemEvent::Suspend : engine::SystemEvent::Resume);
        } else if (k < 0.66) {
            h.tilt(tra(-1, 1));
        } else if (k < 0.67) {
            h.orientation(tra(0, 1) < 0.5 ? engine::Orientation::LandscapeLeft
                                          : engine::Orientation::LandscapeRight);
        } else if (k < 0.69) {
            const char* testi[] = {"Zoë",     "",     "Анна",
                                   "../../x", "%s%n", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"};
            h.type(testi[static_cast<int>(tra(0, 6))]);
            h.submit();
        } else {
            const double passi[] = {16, 50, 200, 1000, 3000};
            h.advance(passi[static_cast<int>(tra(0, 5))]);
        }
        ASSERT_EQ(h.contractErrors(), 0) << "after step " << i;
        // A profile that goes on existing keeps every star it stored; a deleted one starts again from none.
        const Stelle ora = stelleSalvate(cartella);
        for (const auto& [n, tabella] : ora) {
            const auto p = prima.find(n);
            if (p == prima.end()) continue;
            for (int w = 1; w <= kMondi; ++w)
                for (int l = 1; l <= kLivelli; ++l)
                    ASSERT_GE(tabella[w][l], p->second[w][l])
                        << "profile " << n << " lost stars of " << w << "/" << l << " at step " << i;
        }
        prima = ora;
    }
    gioco.reset();
    std::filesystem::remove_all(cartella);
    EXPECT_GT(visti.size(), 2u) << "the monkey should get past the title screen";
    std::string elenco;
    for (const auto& v : visti)
        elenco += v + " ";
    std::printf("screens the monkey saw: %s\n", elenco.c_str());
    int totale = 0;
    for (const auto& [schermo, n] : comandi)
        totale += n;
    for (const auto& [schermo, n] : comandi)
        std::printf("  %-13s %5d commands (%4.1f%%)\n", schermo.c_str(), n, 100.0 * n / totale);
}

std::string nomeGiro(const ::testing::TestParamInfo<Giro>& info) {
    const char* partenze[] = {
        "", "_bonus_world_1", "_minigame", "_results_of_boss_7", "_the_ending", "_every_world"};
    return std::string(info.param.lingua) + partenze[static_cast<int>(info.param.partenza)];
}

INSTANTIATE_TEST_SUITE_P(Giri, Scimmia,
                         ::testing::Values(Giro{1, "it"}, Giro{2, "en"}, Giro{3, "ru"}, Giro{4, "tr"},
                                           Giro{5, "en", Partenza::BonusMondo1},
                                           Giro{6, "ru", Partenza::Minigame},
                                           Giro{7, "tr", Partenza::FinaleBoss7},
                                           Giro{8, "it", Partenza::Theend},
                                           Giro{9, "it", Partenza::TuttiIMondi}),
                         nomeGiro);

} // namespace
} // namespace velmi::test
