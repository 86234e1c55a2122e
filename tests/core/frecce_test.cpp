// The arrows of the house point one way: engine knows nothing of the game, the tweens and the text tables
// (toolkit/base) need only the engine, core builds on those two and never on the screen-building helpers or a
// screen, and the helpers never on a screen. The game's code sees the engine through its public headers only:
// never its internals (engine/detail) nor a library the engine hides. An include against an arrow makes the
// libraries need each other again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Regola {
    std::string cartella;              // a folder relative to the repository, with every folder beneath it
    std::vector<std::string> permessi; // include prefixes allowed from the game's own folders
    std::vector<std::string> esclusi;  // sub-folders ruled by a row of their own
};

bool comincia(const std::string& testo, const std::vector<std::string>& prefissi) {
    for (const auto& p : prefissi)
        if (testo.rfind(p, 0) == 0) return true;
    return false;
}

// The libraries only the engine may include, by the first part of their header's name.
const std::regex kLibrerie(R"re(^(SDL|box2d/|curl/|archive|libav|libsw|mpg123|emscripten))re");

std::vector<fs::path> sorgenti(const fs::path& radice, const Regola& r) {
    std::vector<fs::path> file;
    for (const auto& f : fs::recursive_directory_iterator(radice / r.cartella)) {
        const std::string relativo = fs::relative(f.path(), radice).string();
        if (comincia(relativo, r.esclusi)) continue;
        if (f.path().extension() == ".h" || f.path().extension() == ".cpp") file.push_back(f.path());
    }
    return file;
}

TEST(Frecce, IncludesFollowTheArrows) {
    const fs::path radice = VELMI_SOURCE_DIR;
    const std::vector<std::string> motore = {"engine/"};
    const std::vector<std::string> base = {"engine/", "toolkit/base/"};
    const std::vector<std::string> nucleo = {"engine/", "toolkit/base/", "core/"};
    const std::vector<std::string> attrezzi = {"engine/", "toolkit/", "core/"};
    const std::vector<std::string> schermate = {"engine/", "toolkit/", "core/", "screens/"};
    const std::vector<std::string> programma = {"engine/", "toolkit/", "core/", "screens/", "app/"};
    const Regola regole[] = {
        {"engine", motore, {}},     {"toolkit/base", base, {}},
        {"core", nucleo, {}},       {"toolkit", attrezzi, {"toolkit/base/"}},
        {"screens", schermate, {}}, {"app", programma, {}},
    };
    const std::regex include(R"re(^\s*#\s*include\s*["<]([^">]+)[">])re");
    for (const Regola& r : regole) {
        const bool delGioco = r.cartella != "engine";
        for (const fs::path& f : sorgenti(radice, r)) {
            const std::string nome = fs::relative(f, radice).string();
            std::ifstream in(f);
            std::string riga;
            while (std::getline(in, riga)) {
                std::smatch m;
                if (!std::regex_search(riga, m, include)) continue;
                const std::string incluso = m[1];
                if (delGioco) {
                    EXPECT_FALSE(incluso.rfind("engine/detail/", 0) == 0)
                        << nome << " includes the engine's internal " << incluso;
                    EXPECT_FALSE(std::regex_search(incluso, kLibrerie))
                        << nome << " includes " << incluso << ", a library only the engine may see";
                }
                // Only the game's own folders are ruled here; the standard library and the JSON one are free.
                const bool nostro = incluso.find('/') != std::string::npos &&
                                    fs::is_directory(radice / incluso.substr(0, incluso.find('/')));
                if (!nostro) continue;
                EXPECT_TRUE(comincia(incluso, r.permessi)) << nome << " includes " << incluso;
            }
        }
    }
}

} // namespace
