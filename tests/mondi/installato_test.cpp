// The world map of the game as it is installed (this build's `cmake --install` into a scratch folder), on a
// machine with no content server: the story videos come with the game.
#include <cstdlib>

#include "screens/mondi/pacchetto.h"
#include "tests/mondi/mondi.h"

namespace velmi::test::mondi {
namespace {

// The build installed once for the whole test program, removed when it ends.
struct Installazione {
    fs::path prefisso = fs::temp_directory_path() / ("velmi-installato-" + std::to_string(::getpid()));
    fs::path dati;
    Installazione() {
        fs::remove_all(prefisso);
        const std::string comando = "cmake --install '" + std::string(VELMI_BINARY_DIR) + "' --prefix '" +
                                    prefisso.string() + "' >/dev/null";
        if (std::system(comando.c_str()) == 0) dati = prefisso / "share" / "velmi";
    }
    ~Installazione() { fs::remove_all(prefisso); }
};

// Its data folder; empty when the install failed.
const fs::path& datiInstallati() {
    static const Installazione installazione;
    return installazione.dati;
}

HarnessOptions giocoInstallato() {
    HarnessOptions o;
    o.assets = datiInstallati().string();
    return o;
}

class MappaInstallata : public Mappa {
  protected:
    MappaInstallata() : Mappa(giocoInstallato()) {}
    void SetUp() override { ASSERT_FALSE(datiInstallati().empty()) << "cmake --install failed"; }
};

TEST_F(MappaInstallata, AFreedWorldPlaysTheVideoThatCameWithTheGameAndNothingIsDownloaded) {
    ASSERT_TRUE(engine::options().contentServer.empty());
    for (int w = 1; w <= 6; ++w)
        for (const std::string& nome : {velmi::mondi::videoGrande(w), velmi::mondi::videoPiccolo(w)})
            EXPECT_TRUE(fs::is_regular_file(datiInstallati() / "video" / nome)) << nome;

    semina({20, 0, 0, 0, 0, 0, 0});
    apri();
    ASSERT_TRUE(h.tapImage(kVideo));
    const auto video = h.state()["events"]["videos"];
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0], "video1.mp4");
    EXPECT_FALSE(fs::exists(h.documents() / "video1.mp4")); // played from the data folder, not copied there
    h.advance(20000);                                       // the story card runs to its end

    // Tapping the world leads to the level map at once: no host to ask, nothing to fetch.
    ASSERT_TRUE(h.tapImage(immagineMondo(1)));
    h.advance(1400);
    EXPECT_EQ(arrivi, std::vector<std::string>{"livelli"});
    EXPECT_FALSE(G.online);
    EXPECT_FALSE(G.inpausa);
    EXPECT_FALSE(fs::exists(h.documents() / "video1_small.mp4"));
}

} // namespace
} // namespace velmi::test::mondi
