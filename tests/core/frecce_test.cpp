// The arrows of the house point one way: engine knows nothing of the game, the tweens and the text tables
// need only the engine, core builds on those two and never on the screen-building helpers or a screen, and
// the helpers never on a screen. An include against an arrow makes the libraries need each other again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Regola {
    std::vector<std::string> file;     // folders, or single files, relative to the repository
    std::vector<std::string> permessi; // include prefixes allowed from the game's own folders
};

bool permesso(const std::string& incluso, const std::vector<std::string>& permessi) {
    for (const auto& p : permessi)
        if (incluso.rfind(p, 0) == 0) return true;
    return false;
}

TEST(Frecce, IncludesFollowTheArrows) {
    const fs::path radice = VELMI_SOURCE_DIR;
    const std::vector<std::string> base = {"toolkit/ctrans.", "toolkit/testi.", "toolkit/stringhe."};
    const Regola regole[] = {
        {{"engine"}, {"engine/"}},
        {base, {"engine/", "toolkit/ctrans.h", "toolkit/testi.h", "toolkit/stringhe.h"}},
        {{"core"}, {"engine/", "core/", "toolkit/ctrans.h", "toolkit/testi.h", "toolkit/stringhe.h"}},
        {{"toolkit"}, {"engine/", "core/", "toolkit/"}},
    };
    const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    for (const Regola& r : regole) {
        for (const std::string& voce : r.file) {
            std::vector<fs::path> file;
            if (fs::is_directory(radice / voce)) {
                for (const auto& f : fs::recursive_directory_iterator(radice / voce))
                    file.push_back(f.path());
            } else {
                for (const char* estensione : {"h", "cpp"})
                    file.push_back(radice / (voce + estensione));
            }
            for (const fs::path& f : file) {
                if (f.extension() != ".h" && f.extension() != ".cpp") continue;
                std::ifstream in(f);
                std::string riga;
                while (std::getline(in, riga)) {
                    std::smatch m;
                    if (!std::regex_search(riga, m, include)) continue;
                    const std::string incluso = m[1];
                    // Only the game's own folders are ruled here; the engine's libraries have rules of their
                    // own.
                    const bool delGioco = incluso.find('/') != std::string::npos &&
                                          fs::exists(radice / incluso.substr(0, incluso.find('/')));
                    if (!delGioco) continue;
                    EXPECT_TRUE(permesso(incluso, r.permessi))
                        << fs::relative(f, radice).string() << " includes " << incluso;
                }
            }
        }
    }
}

} // namespace
