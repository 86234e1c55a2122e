// The game killed at random moments of its start-up, profile switches, chains, level ends and purchases,
// through the real executable: after each restart the save files read whole, and no save the game had
// finished before the kill is lost (stars never fewer, magic points never below the last seen less one
// purchase, no profile gone).
//
// Four lanes run side by side, each a game on a folder of its own (ctest runs them at once). ./test runs a
// bounded count, 50 kills a lane; the longer run of 3000 kills is
//   VELMI_UCCISIONI=750 ctest --test-dir build -R Uccisioni -j4 --verbose
// and each lane prints its figures at the end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include <poll.h>
#include <sys/inotify.h>

#include "core/archivio.h"
#include "core/formati.h"
#include "tests/app/processo.h"

namespace velmi::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string leggi(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// What the game had saved when it last answered `state`, profile by profile.
struct Visto {
    TabellaLivelli stelle;
    int magia = 0;
};

const std::string kSep = "\xA7";
constexpr int kPrezzoMassimo = 1500; // the dearest purchase: the sixth slot

class Uccisioni : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        std::string modello = (fs::temp_directory_path() / "velmi-uccisioni-XXXXXX").string();
        ASSERT_NE(mkdtemp(modello.data()), nullptr);
        cartella_ = modello;
        Progresso ann, bo;
        ann.oggettiShop = bo.oggettiShop = slotIniziali();
        for (int l = 1; l <= 10; ++l) {
            ann.livelliStelle[1][l] = 2;
            ann.livelliPunti[1][l] = 2500;
        }
        ann.puntiMagia = 9111;
        ann.puntiStella = 20;
        bo.livelliStelle[1][1] = 1;
        bo.livelliPunti[1][1] = 1200;
        bo.puntiMagia = 8222;
        bo.puntiStella = 1;
        std::ofstream(cartella_ / kFileBlocchi, std::ios::binary) << "Ann|3" + kSep + "Bo|2" + kSep + "|1";
        std::ofstream(cartella_ / nomeFileDati(1), std::ios::binary) << scriviProgresso(ann);
        std::ofstream(cartella_ / nomeFileDati(2), std::ios::binary) << scriviProgresso(bo);
        std::ofstream(cartella_ / "open.txt", std::ios::binary) << "true";
    }
    void TearDown() override {
        std::error_code e;
        fs::remove_all(cartella_, e);
    }

    // The files as a restart finds them: each reads whole, both profiles are there with one active, and each
    // holds at least what was last seen of it.
    void controllaFile(const std::map<std::string, Visto>& visti) {
        const auto lista = leggiTestoBlocchi(leggi(cartella_ / kFileBlocchi));
        ASSERT_TRUE(lista) << ::testing::PrintToString(leggi(cartella_ / kFileBlocchi));
        int attivi = 0;
        for (int n = 1; n <= 2; ++n) {
            const auto& slot = (*lista)[n];
            attivi += slot.stato == 3;
            ASSERT_NE(slot.stato, 1) << "profile " << n << " is gone";
            const auto p = leggiTestoProgresso(leggi(cartella_ / nomeFileDati(n)));
            ASSERT_TRUE(p) << nomeFileDati(n);
            const auto v = visti.find(slot.nome);
            if (v == visti.end()) continue;
            for (int w = 1; w <= static_cast<int>(p->righeStelle.size()); ++w)
                for (int l = 1; l <= kLivelli; ++l)
                    ASSERT_GE(p->righeStelle[w - 1][l], v->second.stelle[w][l])
                        << slot.nome << " " << w << "-" << l;
            ASSERT_GE(p->puntiMagia, v->second.magia - kPrezzoMassimo) << slot.nome;
        }
        ASSERT_EQ(attivi, 1);
    }

    fs::path cartella_;
};

// One run of the game: start-up, then one thing a player does, with every step's answer read back.
class Partita {
  public:
    Partita(Processo& p, std::map<std::string, Visto>& visti, std::mt19937& caso)
        : p_(p), visti_(visti), caso_(caso) {}

    bool stato() {
        const auto s = p_.comando("state");
        if (!s || !s->is_object()) return false;
        stato_ = *s;
        const auto& g = stato_["globals"];
        Visto v;
        for (int w = 1; w <= kMondi; ++w)
            for (int l = 1; l <= kLivelli; ++l)
                v.stelle[w][l] = g["livelliStelle"][w - 1][l - 1];
        v.magia = g["puntiMagia"];
        visti_[g["nome"].get<std::string>()] = v;
        return true;
    }
    bool passo(const std::string& riga) { return p_.comando(riga).has_value(); }
    bool avanza(int ms) { return passo("advance " + std::to_string(ms)); }

    // The top-most (or the first drawn) visible picture whose path starts with `prefisso` and that listens to
    // touches.
    std::optional<json> trova(const std::string& prefisso, bool primo) {
        std::optional<json> trovato;
        for (const auto& o : stato_["objects"])
            if (o["visible"].get<bool>() && o["touch"].get<bool>() &&
                o["image"].get<std::string>().starts_with(prefisso) && !(primo && trovato))
                trovato = o;
        return trovato;
    }
    bool tocca(const std::string& prefisso, bool primo = false) {
        if (!stato()) return false;
        const auto o = trova(prefisso, primo);
        if (!o) return true; // not on show: the step is skipped
        return passo("tap " + std::to_string((*o)["x"].get<double>()) + " " +
                     std::to_string((*o)["y"].get<double>()));
    }

    bool menu() { return avanza(3600) && tocca("image/home/home_play.png") && avanza(1400); }

    bool cambiaProfilo() {
        return tocca("image/navigazione/navigazione_small_impostazioni.png") && avanza(1400) &&
               tocca("image/impostazioni/impostazioni_account0002.png") && avanza(300) && stato();
    }

    bool compra() {
        if (!tocca("image/navigazione/navigazione_small_shop.png") || !avanza(1400) || !stato()) return false;
        const double x = stato_["globals"]["rightX"].get<double>() - 40;
        return passo("tap " + std::to_string(x) + " 600") && avanza(1000) &&
               tocca("image/shop/shop_slot0003.png", true) && avanza(400) &&
               tocca("image/shop/shop_tasti0004.png") && avanza(600) && stato();
    }

    // A quick game: a few chains found on the field, then the clock runs out and the results are stored.
    bool livello(bool finoAllaFine) {
        if (!tocca("image/navigazione/en/navigazione_giocaveloce.png") || !avanza(1400 + 2500)) return false;
        for (int c = 0; c < 4; ++c) {
            if (!stato()) return false;
            const auto catena = catenaSulCampo();
            if (catena.size() >= 3) {
                if (!passo("touch began " + xy(catena[0]))) return false;
                for (std::size_t k = 1; k < catena.size(); ++k)
                    if (!passo("touch moved " + xy(catena[k]))) return false;
                if (!passo("touch ended " + xy(catena.back()))) return false;
            }
            if (!avanza(700)) return false;
        }
        return !finoAllaFine || (avanza(125000) && avanza(2500) && stato());
    }

  private:
    static std::string xy(const std::pair<double, double>& p) {
        return std::to_string(p.first) + " " + std::to_string(p.second);
    }

    // Touching pieces of one shape, three to six of them, by a walk from a random piece.
    std::vector<std::pair<double, double>> catenaSulCampo() {
        struct Pezzo {
            double x, y;
            int lati;
        };
        std::vector<Pezzo> pezzi;
        for (const auto& o : stato_["objects"]) {
            const std::string img = o["image"];
            if (!img.starts_with("image/oggetti/oggetti0_") || !o["visible"].get<bool>()) continue;
            pezzi.push_back(
                {o["x"].get<double>(), o["y"].get<double>(), std::stoi(img.substr(img.find('_') + 1))});
        }
        const double raggio = 100 * stato_["globals"]["zoomOggetti"].get<double>();
        std::vector<std::pair<double, double>> catena;
        if (pezzi.empty()) return catena;
        std::vector<bool> usato(pezzi.size(), false);
        std::size_t i = std::uniform_int_distribution<std::size_t>(0, pezzi.size() - 1)(caso_);
        for (;;) {
            usato[i] = true;
            catena.emplace_back(pezzi[i].x, pezzi[i].y);
            if (catena.size() == 6) break;
            std::optional<std::size_t> prossimo;
            for (std::size_t j = 0; j < pezzi.size(); ++j)
                if (!usato[j] && pezzi[j].lati == pezzi[i].lati &&
                    std::hypot(pezzi[j].x - pezzi[i].x, pezzi[j].y - pezzi[i].y) < raggio)
                    prossimo = j;
            if (!prossimo) break;
            i = *prossimo;
        }
        return catena;
    }

    Processo& p_;
    std::map<std::string, Visto>& visti_;
    std::mt19937& caso_;
    json stato_;
};

TEST_P(Uccisioni, AKillAtAnyMomentLosesNoFinishedSave) {
    const char* richieste = std::getenv("VELMI_UCCISIONI");
    const int uccisioni = richieste ? std::atoi(richieste) : 50;
    std::mt19937 caso(20261224 + GetParam());
    std::map<std::string, Visto> visti;
    std::map<std::string, int> dentro, dopo;
    // How long each moment takes on this machine, learnt from the runs the kill came too late for, so the
    // kills spread over the whole of each.
    std::map<std::string, double> durata = {
        {"start-up", 0.3}, {"profile switch", 0.5}, {"purchase", 0.5}, {"chains", 1.0}, {"level end", 5.0}};
    const char* momenti[] = {"start-up", "profile switch", "purchase", "chains", "level end"};
    int fatte = 0;
    const auto inizio = std::chrono::steady_clock::now();
    while (fatte < uccisioni) {
        controllaFile(visti);
        if (HasFatalFailure()) {
            ADD_FAILURE() << "after " << fatte << " kills";
            return;
        }
        const std::string momento = momenti[std::uniform_int_distribution<int>(0, 4)(caso)];
        const double ritardo = std::uniform_real_distribution<double>(0, durata[momento])(caso);
        Processo p({eseguibileVelmi(), "--headless", "--control", "--documents", cartella_.string(),
                    "--assets", cartellaAssets(), "--lang", "en", "--seed", std::to_string(caso())});
        ASSERT_TRUE(p.avviato());
        std::map<std::string, Visto> vistiQui = visti;
        Partita partita(p, vistiQui, caso);
        // Up to the moment chosen the run goes on unharmed; the kill then lands at a random point of it.
        bool vivo = momento == "start-up" || (partita.stato() && partita.menu());
        // Half the kills come at a random time, the other half right after the game's k-th change to the
        // documents folder, which is where a save made of two writes would be caught half done.
        const bool aOcchio = std::uniform_int_distribution<int>(0, 1)(caso);
        const int evento = std::uniform_int_distribution<int>(1, 12)(caso);
        const int osserva = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        inotify_add_watch(osserva, cartella_.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE);
        std::atomic<bool> fatto = false, colpito = false;
        const auto da = std::chrono::steady_clock::now();
        std::thread assassino([&] {
            int visti = 0;
            for (;;) {
                const double trascorsi =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - da).count();
                if (fatto) break;
                if (aOcchio && trascorsi >= ritardo) {
                    colpito = true;
                    break;
                }
                pollfd pfd{osserva, POLLIN, 0};
                if (poll(&pfd, 1, 1) > 0) {
                    alignas(inotify_event) char buffer[4096];
                    const ssize_t n = read(osserva, buffer, sizeof buffer);
                    for (ssize_t i = 0; i < n;) {
                        const auto* e = reinterpret_cast<const inotify_event*>(buffer + i);
                        ++visti;
                        i += sizeof(inotify_event) + e->len;
                    }
                    if (!aOcchio && visti >= evento) {
                        colpito = true;
                        break;
                    }
                }
            }
            p.uccidi();
        });
        if (vivo) {
            if (momento == "start-up")
                partita.stato();
            else if (momento == "profile switch")
                partita.cambiaProfilo();
            else if (momento == "purchase")
                partita.compra();
            else
                partita.livello(momento == "level end");
        }
        const double passati = std::chrono::duration<double>(std::chrono::steady_clock::now() - da).count();
        fatto = true;
        assassino.join();
        p.aspetta();
        close(osserva);
        // A run the kill came after has shown how long its moment takes.
        const bool tardi = !colpito;
        if (aOcchio && tardi) durata[momento] = std::max(durata[momento] * 0.8, passati * 1.1);
        ++(tardi ? dopo : dentro)[momento];
        // What the run answered in `state` it had saved before answering.
        visti = vistiQui;
        ++fatte;
    }
    controllaFile(visti);
    const double secondi = std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count();
    std::ostringstream figure;
    figure << "lane " << GetParam() << ": " << fatte << " kills in " << secondi
           << " s; inside / after each moment:";
    for (const char* m : momenti)
        figure << " " << m << " " << dentro[m] << "/" << dopo[m];
    std::printf("%s\n", figure.str().c_str());
    RecordProperty("figures", figure.str());
}

INSTANTIATE_TEST_SUITE_P(Corsie, Uccisioni, ::testing::Range(1, 5));

} // namespace
} // namespace velmi::test
