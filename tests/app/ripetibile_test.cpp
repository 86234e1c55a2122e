// Headless runs repeat themselves: one long command log played twice through the real executable, once as it
// comes and once with every thread of the game pinned to one processor that a busy loop keeps occupied, gives
// the same state after every command. The log taps worlds with no server behind the address and with the
// local content server there (whose packs then download), each followed by one long advance or by many short
// ones, and plays a level for a while. Nothing of the state is left out of the comparison: no field of it
// depends on the wall clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/app/processo.h"
#include "tests/mondi/server.h"

namespace velmi::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The command log: lines of the automation interface, and "# server up" / "# server down" where the content
// server starts or stops between two commands.
std::vector<std::string> registro() {
    std::vector<std::string> r = {
        "advance 4000", "tap 595 506", // play, on the title screen: the name entry
        "advance 1500", "type Ada",    "advance 300", "tap 635 505", // confirmed
        "advance 600",  "tap 595 506",                               // play again: the story hub
        "advance 1500", "tap 395 430",                               // the story: the world map
        "advance 1500",
    };
    auto add = [&r](std::initializer_list<std::string> righe) { r.insert(r.end(), righe); };
    auto passiBrevi = [&r](int n) {
        for (int i = 0; i < n; ++i)
            r.push_back("advance 33");
    };
    // World 1 tapped, with one long step after and with many short ones; back to the world map each time.
    auto tappaMondo = [&](bool lungo) {
        add({"tap 595 280"});
        if (lungo)
            add({"advance 3000"});
        else
            passiBrevi(45);
        add({"tap 96 70", "advance 1500"});
    };
    tappaMondo(true); // no server: offline, the level map
    tappaMondo(false);
    add({"tap 1150 346", "advance 500", "tap 595 470", "advance 400"}); // locked world 2's pop-up, closed
    add({"# server up"});
    tappaMondo(true);  // online: world 1's pack downloads, then the level map
    tappaMondo(false); // the pack is here: straight to the level map after the check
    add({"# server down"});
    tappaMondo(false);
    add({"# server up"});
    tappaMondo(true);
    // A level: level 1's dialogue tapped through, then random taps and drags (the same in both plays: drawn
    // from a seed of the log's own) and the back key's pop-up.
    add({"tap 595 280", "advance 3000", "tap 176 270", "advance 2000"});
    for (int i = 0; i < 8; ++i)
        add({"tap 900 500", "advance 700"});
    std::mt19937 caso(11);
    auto tra = [&](int a, int b) { return std::to_string(std::uniform_int_distribution<int>(a, b)(caso)); };
    for (int i = 0; i < 24; ++i) {
        const std::string x = tra(300, 900), y = tra(150, 600);
        add({"touch began " + x + " " + y, "touch moved " + tra(300, 900) + " " + tra(150, 600),
             "touch ended " + tra(300, 900) + " " + tra(150, 600), "advance " + tra(16, 400)});
        if (i % 8 == 7) add({"tap " + tra(0, 1190) + " " + tra(0, 640), "advance 200"});
    }
    add({"key back", "advance 500", "key back", "advance 500", "# server down", "advance 1000"});
    return r;
}

// The last processor this test may run on: the busy one of the pinned play.
int processoreOccupato() {
    cpu_set_t insieme;
    CPU_ZERO(&insieme);
    if (sched_getaffinity(0, sizeof insieme, &insieme) != 0) return 0;
    int ultimo = 0;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &insieme)) ultimo = c;
    return ultimo;
}

// A child that spins on one processor until it is ended (by its process id).
class Occupato {
  public:
    explicit Occupato(int processore) {
        pid_ = fork();
        if (pid_ == 0) {
            cpu_set_t uno;
            CPU_ZERO(&uno);
            CPU_SET(processore, &uno);
            sched_setaffinity(0, sizeof uno, &uno);
            volatile unsigned long giri = 0;
            for (;;)
                giri = giri + 1;
        }
    }
    ~Occupato() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

  private:
    pid_t pid_ = -1;
};

// velmi-content-server over the built packs on a set port, started and stopped between commands.
class ServerAlterno {
  public:
    explicit ServerAlterno(int porto) : porto_(porto) {}
    ~ServerAlterno() { ferma(); }
    void avvia() {
        if (pid_ > 0) return;
        const std::string bin = std::string(VELMI_BINARY_DIR) + "/velmi-content-server";
        const std::string radice = VELMI_TEST_CONTENT_DIR, porto = std::to_string(porto_);
        pid_ = fork();
        if (pid_ == 0) {
            const int nulla = ::open("/dev/null", O_WRONLY);
            dup2(nulla, 1);
            dup2(nulla, 2);
            execl(bin.c_str(), bin.c_str(), "--root", radice.c_str(), "--port", porto.c_str(), "--host",
                  "127.0.0.1", static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 200 && !mondi::risponde(porto_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    void ferma() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    int porto_;
    pid_t pid_ = -1;
};

// What one command of the log gave: its answer and the state after it, as the game wrote them.
struct Passo {
    std::string comando, risposta, stato;
};

// The value of a field that appears once in a state line, without reading the whole (a state with the
// switch's bubbles on show runs to a quarter of a megabyte).
std::string campo(const std::string& stato, const std::string& nome) {
    const std::string chiave = "\"" + nome + "\":";
    const auto at = stato.find(chiave);
    if (at == std::string::npos) return {};
    const auto inizio = at + chiave.size();
    return stato.substr(inizio, stato.find_first_of(",}", inizio) - inizio);
}

// The state after every command of the log, from a game of its own (with its own documents folder and its
// own server), run by `prima` the program's name (taskset, to pin it).
std::vector<Passo> gioca(const std::vector<std::string>& log, std::vector<std::string> prima) {
    std::string cartella = (fs::temp_directory_path() / "velmi-ripetibile-XXXXXX").string();
    if (!mkdtemp(cartella.data())) return {};
    const int porto = mondi::portoLibero();
    ServerAlterno server(porto);
    std::vector<std::string> argomenti = std::move(prima);
    argomenti.insert(argomenti.end(), {eseguibileVelmi(), "--headless", "--control", "--documents", cartella,
                                       "--assets", cartellaAssets(), "--lang", "en", "--seed", "7",
                                       "--content-server", "http://127.0.0.1:" + std::to_string(porto)});
    std::vector<Passo> stati;
    {
        Processo p(argomenti);
        for (const std::string& riga : log) {
            if (riga == "# server up") {
                server.avvia();
                continue;
            }
            if (riga == "# server down") {
                server.ferma();
                continue;
            }
            if (!p.invia(riga)) break;
            const auto risposta = p.rigaRisposta();
            if (!risposta || !p.invia("state")) break;
            const auto stato = p.rigaRisposta();
            if (!stato) break;
            stati.push_back({riga, *risposta, *stato});
        }
        p.comando("quit");
        p.aspetta();
    }
    fs::remove_all(cartella);
    return stati;
}

TEST(Ripetibile, ALongLogGivesTheSameStatesWithTheGamePinnedToOneBusyProcessor) {
    if (!fs::exists(fs::path(VELMI_BINARY_DIR) / "velmi-content-server") ||
        !fs::exists(fs::path(VELMI_TEST_CONTENT_DIR) / "velmi_brinelle" / "video1.tar"))
        GTEST_SKIP() << "the content server and the packs are built with the game's assets";
    const std::vector<std::string> log = registro();
    // The two plays side by side, each with its own documents folder and server.
    const int processore = processoreOccupato();
    std::vector<Passo> libero, legato;
    {
        Occupato occupato(processore);
        std::thread accanto([&] { libero = gioca(log, {}); });
        legato = gioca(log, {"/usr/bin/taskset", "-c", std::to_string(processore)});
        accanto.join();
    }
    ASSERT_EQ(libero.size(), legato.size()) << "both plays answer every command";
    ASSERT_GT(libero.size(), 250u);
    // The log does what it is for: the level map opened offline and online, a level was played.
    bool online = false, offline = false, livello = false;
    for (const auto& p : libero) {
        const std::string schermata = campo(p.stato, "screen");
        if (schermata == "\"livelli\"") (campo(p.stato, "online") == "true" ? online : offline) = true;
        livello = livello || schermata == "\"gioco\"";
    }
    EXPECT_TRUE(online && offline);
    EXPECT_TRUE(livello);
    for (std::size_t i = 0; i < libero.size(); ++i) {
        if (libero[i].risposta == legato[i].risposta && libero[i].stato == legato[i].stato) continue;
        auto letto = [](const Passo& p) {
            return json{{"answer", json::parse(p.risposta, nullptr, false)},
                        {"state", json::parse(p.stato, nullptr, false)}};
        };
        const json differenze = json::diff(letto(libero[i]), letto(legato[i]));
        ADD_FAILURE() << "step " << i << " (" << libero[i].comando
                      << ") differs when pinned: " << differenze.dump().substr(0, 2000);
        break;
    }
    EXPECT_EQ(campo(libero.back().stato, "errors"), "0");
}

} // namespace
} // namespace velmi::test
