// The game's window as a desktop player meets it: the real executable in a real window on a virtual X
// display, moved, resized and switched to full screen with the keys, and started again.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/app/processo.h"
#include "tests/harness/xvfb.h"

namespace velmi::test {
namespace {

namespace fs = std::filesystem;

fs::path cartellaNuova(const std::string& nome) {
    const fs::path d = fs::temp_directory_path() / (nome + "-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

std::string leggi(const fs::path& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Where the window is and how big, as the X server has it: "X,Y WxH".
std::string geometria(const SchermoVirtuale& x, const std::string& finestra) {
    const std::string out = x.xdotool("getwindowgeometry " + finestra);
    std::smatch m;
    if (!std::regex_search(out, m, std::regex(R"(Position: (-?\d+),(-?\d+)[\s\S]*Geometry: (\d+)x(\d+))")))
        return out;
    return m.str(1) + "," + m.str(2) + " " + m.str(3) + "x" + m.str(4);
}

class Finestra : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!x.pronto()) GTEST_SKIP() << "Xvfb and xdotool come with tools/install-deps.sh test";
    }

    // The game in a window, driven through its automation commands; its window once it shows.
    struct Partita {
        Processo p;
        std::string finestra;
        explicit Partita(const std::vector<std::string>& argomenti, const SchermoVirtuale& x) : p(argomenti) {
            for (int i = 0; i < 100 && finestra.empty(); ++i) {
                p.comando("advance 50");
                finestra = x.finestraGioco();
            }
        }
        // Frames for a while, so the window's events reach the game.
        void aspetta() {
            for (int i = 0; i < 6; ++i)
                p.comando("advance 50");
        }
        int fine() {
            p.comando("quit");
            return p.aspetta();
        }
    };

    std::vector<std::string> argomenti(const std::vector<std::string>& altri = {}) const {
        std::vector<std::string> a = {eseguibileVelmi(),  "--control", "--documents",
                                      documenti.string(), "--assets",  cartellaAssets()};
        a.insert(a.end(), altri.begin(), altri.end());
        return a;
    }

    SchermoVirtuale x;
    fs::path documenti = cartellaNuova("velmi-finestra");
};

// Alt+Enter switches to full screen as F11 does, and the next start opens the window as the player left it:
// the size and place it had, and full screen. A size on the command line wins over the remembered one.
TEST_F(Finestra, RemembersItsSizePlaceAndFullScreenAndAltEnterTogglesIt) {
    {
        Partita gioco(argomenti({"--size", "800x600"}), x);
        ASSERT_FALSE(gioco.finestra.empty()) << "no window showed";
        EXPECT_EQ(geometria(x, gioco.finestra), "400,150 800x600"); // in the middle of the 1600 x 900 screen
        x.xdotool("windowmove --sync " + gioco.finestra + " 40 30");
        x.xdotool("windowsize --sync " + gioco.finestra + " 900 500");
        gioco.aspetta();
        x.xdotool("windowfocus --sync " + gioco.finestra);
        x.xdotool("key --clearmodifiers alt+Return");
        gioco.aspetta();
        EXPECT_EQ(gioco.fine(), 0);
    }
    EXPECT_EQ(leggi(documenti / "window.txt"),
              "x=40\ny=30\nwidth=900\nheight=500\nfullscreen=1\nmaximized=0\n");

    {
        Partita gioco(argomenti(), x);
        ASSERT_FALSE(gioco.finestra.empty());
        EXPECT_EQ(geometria(x, gioco.finestra), "40,30 900x500");
        x.xdotool("windowfocus --sync " + gioco.finestra);
        x.xdotool("key --clearmodifiers alt+Return"); // back to the window
        gioco.aspetta();
        EXPECT_EQ(gioco.fine(), 0);
    }
    EXPECT_EQ(leggi(documenti / "window.txt"),
              "x=40\ny=30\nwidth=900\nheight=500\nfullscreen=0\nmaximized=0\n");

    {
        Partita gioco(argomenti({"--size", "640x480"}), x);
        ASSERT_FALSE(gioco.finestra.empty());
        EXPECT_EQ(geometria(x, gioco.finestra), "40,30 640x480");
        EXPECT_EQ(gioco.fine(), 0);
    }
}

// A damaged file, or a place on no display (a screen unplugged since), opens the window afresh in the middle.
TEST_F(Finestra, ADamagedOrUnreachablePlaceOpensInTheMiddle) {
    for (const std::string& salvato :
         {std::string("x=12\ny=zz\nwidth=900\nheight=500\n"), std::string("width=100000\nheight=500\n"),
          std::string("x=5000\ny=4000\nwidth=900\nheight=500\nfullscreen=0\n")}) {
        SCOPED_TRACE(salvato);
        std::ofstream(documenti / "window.txt") << salvato;
        Partita gioco(argomenti({"--size", "800x600"}), x);
        ASSERT_FALSE(gioco.finestra.empty());
        EXPECT_EQ(geometria(x, gioco.finestra), "400,150 800x600");
        EXPECT_EQ(gioco.fine(), 0);
    }
}

// Without any display the game says so and ends at once, instead of playing on where nobody sees it.
TEST(FinestraSenzaSchermo, SaysSoOnStandardErrorAndEndsWithAnError) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("SDL_VIDEODRIVER");
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    const fs::path d = cartellaNuova("velmi-senza-schermo");
    const fs::path errori = d / "stderr.txt";
    const auto inizio = std::chrono::steady_clock::now();
    Processo p({eseguibileVelmi(), "--documents", (d / "documenti").string(), "--assets", cartellaAssets()},
               errori.string());
    ASSERT_TRUE(p.avviato());
    // Waited for without reaping it: the process keeps its id until aspetta().
    siginfo_t info{};
    while (::waitid(P_PID, p.pid(), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0) {
        if (std::chrono::steady_clock::now() - inizio > std::chrono::seconds(10)) {
            p.uccidi();
            FAIL() << "still running after 10 s without a display";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - inizio, std::chrono::seconds(5));
    const int stato = p.aspetta();
    ASSERT_TRUE(WIFEXITED(stato));
    EXPECT_NE(WEXITSTATUS(stato), 0);
    EXPECT_NE(leggi(errori).find("cannot open a window: no display"), std::string::npos) << leggi(errori);
    fs::remove_all(d);
}

} // namespace
} // namespace velmi::test
