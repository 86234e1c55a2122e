// A monkey plays the game: thousands of random taps (half of them on things that listen), drags, back
// presses, suspends and resumes, tilts, turns and typing, from a new profile in every language, and from
// saved profiles that stand just before the screens a random player seldom reaches. Whatever it does, the
// game neither crashes nor breaks a rule of the engine, the stars a profile has stored never go down, and it
// gets past the title screen. Each run tells how its commands shared out among the screens.
//
// ./test runs 10000 commands a lane (a drag is a command for each of its touches). A longer run sets the
// count a lane, for instance a million commands across the nine lanes (a release build is some five times
// faster than the sanitizer build):
//   VELMI_SCIMMIA=111112 ctest --test-dir build -R Scimmia -j 9 --verbose
// Every command goes, as it is played, to the lane's command log, velmi-scimmia-<lane>.log in the temporary
// folder (or in $VELMI_SCIMMIA_REGISTRI): one line of the automation interface a command ("tap X Y",
// "advance MS", ...) under a first line naming the lane. A lane that passes removes its log; one that fails
// or crashes leaves it, and replaying it plays the same commands on the same start:
//   VELMI_SCIMMIA_RIPETI=/tmp/velmi-scimmia-ru.log build/tests/app_tests --gtest_filter='Giri/Scimmia.*'
// (the other lanes are skipped meanwhile). The game is deterministic headless, so the replay meets the same
// states at the same steps.
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

std::string nomeGiro(const ::testing::TestParamInfo<Giro>& info);

// A number as the command log writes it: exact, so a replay taps the very same point.
std::string numero(double v) {
    char s[32];
    std::snprintf(s, sizeof s, "%.17g", v);
    return s;
}

// Plays one line of the command log: the automation interface's verbs, typing of nothing included.
void esegui(GameHarness& h, const std::string& riga) {
    std::istringstream in(riga);
    std::string verbo, a;
    in >> verbo;
    double x = 0, y = 0;
    if (verbo == "tap") {
        in >> x >> y;
        h.tap(x, y);
    } else if (verbo == "touch") {
        in >> a >> x >> y;
        const Tocco::Phase fase = a == "began"   ? Tocco::Began
                                  : a == "moved" ? Tocco::Moved
                                  : a == "ended" ? Tocco::Ended
                                                 : Tocco::Cancelled;
        h.touch(fase, x, y);
    } else if (verbo == "key") {
        h.key(engine::Key::Back);
    } else if (verbo == "system") {
        in >> a;
        h.system(a == "suspend" ? engine::SystemEvent::Suspend : engine::SystemEvent::Resume);
    } else if (verbo == "tilt") {
        in >> x;
        h.tilt(x);
    } else if (verbo == "orientation") {
        in >> a;
        h.orientation(a == "landscapeLeft" ? engine::Orientation::LandscapeLeft
                                           : engine::Orientation::LandscapeRight);
    } else if (verbo == "type") {
        h.type(riga.size() > 5 ? riga.substr(5) : std::string());
    } else if (verbo == "submit") {
        h.submit();
    } else if (verbo == "advance") {
        in >> x;
        h.advance(x);
    } else {
        ADD_FAILURE() << "not a command of the log: " << riga;
    }
}

// The next command of a random player, as a line of the log. `caso` draws everything, so a seed gives one
// game.
std::string comandoACaso(GameHarness& h, std::mt19937_64& caso, std::vector<std::string>& seguito) {
    auto tra = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(caso); };
    auto tocco = [](const char* fase, double x, double y) {
        return std::string("touch ") + fase + " " + numero(x) + " " + numero(y);
    };
    const double k = tra(0, 1);
    if (k < 0.25) {
        // Something that listens, found on the display list, or failing that anywhere.
        std::vector<engine::DisplayObject::Bounds> attivi;
        for (const auto& ob : h.runtime().displayList())
            if (ob->hasTouchListener() && ob->effectiveVisible()) attivi.push_back(ob->contentBounds());
        if (!attivi.empty()) {
            const auto& b = attivi[static_cast<std::size_t>(tra(0, static_cast<double>(attivi.size())))];
            return "tap " + numero(b.x + tra(-10, 10)) + " " + numero(b.y + tra(-10, 10));
        }
        return "tap " + numero(tra(0, 1190)) + " " + numero(tra(0, 640));
    }
    if (k < 0.45) return "tap " + numero(tra(-40, 1230)) + " " + numero(tra(-40, 680));
    if (k < 0.58) {
        // A drag: its first touch now, the rest as the commands that follow.
        double x = tra(0, 1190), y = tra(0, 640);
        const std::string inizio = tocco("began", x, y);
        for (int m = static_cast<int>(tra(1, 9)); m > 0; --m) {
            x += tra(-150, 150), y += tra(-150, 150);
            seguito.push_back(tocco("moved", x, y));
        }
        seguito.push_back(tocco(tra(0, 1) < 0.8 ? "ended" : "cancelled", x, y));
        return inizio;
    }
    if (k < 0.61) return "key back";
    if (k < 0.63) return tra(0, 1) < 0.5 ? "system suspend" : "system resume";
    if (k < 0.66) return "tilt " + numero(tra(-1, 1));
    if (k < 0.67) return tra(0, 1) < 0.5 ? "orientation landscapeLeft" : "orientation landscapeRight";
    if (k < 0.69) {
        const char* testi[] = {"Zoë",     "",     "Анна",
                               "../../x", "%s%n", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"};
        seguito.push_back("submit");
        return std::string("type ") + testi[static_cast<int>(tra(0, 6))];
    }
    const double passi[] = {16, 50, 200, 1000, 3000};
    return "advance " + numero(passi[static_cast<int>(tra(0, 5))]);
}

int comandiPerGiro() {
    const char* v = std::getenv("VELMI_SCIMMIA");
    const long n = v ? std::strtol(v, nullptr, 10) : 0;
    return n > 0 ? static_cast<int>(n) : 10000;
}

std::filesystem::path fileRegistro(const std::string& giro) {
    const char* cartella = std::getenv("VELMI_SCIMMIA_REGISTRI");
    const std::filesystem::path base =
        cartella && *cartella ? std::filesystem::path(cartella) : std::filesystem::temp_directory_path();
    return base / ("velmi-scimmia-" + giro + ".log");
}

// The log a replay plays, when its first line names this lane; else nothing, and the lane is skipped.
std::optional<std::vector<std::string>> registroDaRipetere(const std::string& giro) {
    const char* file = std::getenv("VELMI_SCIMMIA_RIPETI");
    if (!file || !*file) return std::nullopt;
    std::ifstream in(file);
    std::string riga;
    if (!std::getline(in, riga) || riga != "# velmi-scimmia " + giro) return std::vector<std::string>{};
    std::vector<std::string> righe;
    while (std::getline(in, riga))
        if (!riga.empty() && riga[0] != '#') righe.push_back(riga);
    return righe;
}

class Scimmia : public ::testing::TestWithParam<Giro> {};

TEST_P(Scimmia, PlaysAtRandomWithoutBreakingAnything) {
    const std::string giro = nomeGiro({GetParam(), 0});
    const auto ripeti = registroDaRipetere(giro);
    if (ripeti && ripeti->empty()) GTEST_SKIP() << "the log being replayed is another lane's";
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
    std::set<std::string> visti;

    // Written as it goes, so a crash leaves it too.
    const std::filesystem::path registro = fileRegistro(giro);
    std::FILE* log = ripeti ? nullptr : std::fopen(registro.c_str(), "w");
    if (log) std::fprintf(log, "# velmi-scimmia %s\n", giro.c_str());
    const int quanti = ripeti ? static_cast<int>(ripeti->size()) : comandiPerGiro();
    std::vector<std::string> seguito; // the rest of a drag, or the submit after typing
    const auto inizio = std::chrono::steady_clock::now();
    int i = 0;
    for (; i < quanti || !seguito.empty(); ++i) {
        if (ripeti && i >= quanti) break;
        if (gioco->runtime().quitRequested()) {
            gioco.reset();
            gioco.emplace(o);
        }
        GameHarness& h = *gioco;
        ++comandi[schermataAttuale()];
        std::string riga;
        if (ripeti) {
            riga = (*ripeti)[static_cast<std::size_t>(i)];
        } else if (!seguito.empty()) {
            riga = seguito.front();
            seguito.erase(seguito.begin());
        } else {
            riga = comandoACaso(h, caso, seguito);
        }
        if (log) {
            std::fprintf(log, "%s\n", riga.c_str());
            std::fflush(log);
        }
        esegui(h, riga);
        if (riga.starts_with("tap ")) visti.insert(schermataAttuale());
        ASSERT_EQ(h.contractErrors(), 0) << "after step " << i << "; the command log is " << registro;
        // A profile that goes on existing keeps every star it stored; a deleted one starts again from none.
        const Stelle ora = stelleSalvate(cartella);
        for (const auto& [n, tabella] : ora) {
            const auto p = prima.find(n);
            if (p == prima.end()) continue;
            for (int w = 1; w <= kMondi; ++w)
                for (int l = 1; l <= kLivelli; ++l)
                    ASSERT_GE(tabella[w][l], p->second[w][l])
                        << "profile " << n << " lost stars of " << w << "/" << l << " at step " << i
                        << "; the command log is " << registro;
        }
        prima = ora;
    }
    const double secondi = std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count();
    const int errori = gioco->contractErrors();
    gioco.reset();
    std::filesystem::remove_all(cartella);
    if (log) std::fclose(log);
    EXPECT_GT(visti.size(), 2u) << "the monkey should get past the title screen";
    if (log && !HasFailure()) std::filesystem::remove(registro);
    std::string elenco;
    for (const auto& v : visti)
        elenco += v + " ";
    std::printf("screens the monkey saw: %s\n", elenco.c_str());
    std::printf("[ figure ] %s: %d commands in %.0f s, contract errors %d, stars lost 0\n", giro.c_str(), i,
                secondi, errori);
    int totale = 0;
    for (const auto& [schermo, n] : comandi)
        totale += n;
    for (const auto& [schermo, n] : comandi)
        std::printf("  %-13s %7d commands (%4.1f%%)\n", schermo.c_str(), n, 100.0 * n / totale);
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
