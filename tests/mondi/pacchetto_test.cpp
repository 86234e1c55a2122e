// A world's video pack on the way to its level map: the online check, the download from a content server
// on 127.0.0.1 with its percentage on the world, the unpack into the documents folder, and every way it can
// fail (offline, a 404, a pack that is not sound), each of which must write nothing, give input back and
// still open the level map.
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>

#include <archive.h>
#include <archive_entry.h>

#include "screens/mondi/pacchetto.h"
#include "tests/mondi/mondi.h"
#include "tests/mondi/server.h"

namespace velmi::test::mondi {
namespace {

const fs::path kPacchetti = fs::path(VELMI_TEST_CONTENT_DIR) / "velmi_brinelle";

std::string leggi(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void scrivi(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// One entry of a plain tar archive, under any name the test wants (".." included): a regular file ('0'), a
// folder ('5') or a symbolic link ('2') to `collegamento`.
std::string voceTar(const std::string& nome, const std::string& dati, char tipo = '0',
                    const std::string& collegamento = {}) {
    std::string testa(512, '\0');
    auto campo = [&](std::size_t at, const std::string& v) { testa.replace(at, v.size(), v); };
    char ottale[16];
    campo(0, nome);
    campo(100, "0000644");
    campo(108, "0000000");
    campo(116, "0000000");
    std::snprintf(ottale, sizeof ottale, "%011o", static_cast<unsigned>(dati.size()));
    campo(124, ottale);
    campo(136, "00000000000");
    campo(148, "        ");
    testa[156] = tipo;
    campo(157, collegamento);
    campo(257, "ustar");
    campo(263, "00");
    unsigned somma = 0;
    for (unsigned char c : testa)
        somma += c;
    std::snprintf(ottale, sizeof ottale, "%06o", somma);
    campo(148, std::string(ottale) + '\0' + ' ');
    std::string corpo = dati;
    corpo.resize((dati.size() + 511) / 512 * 512, '\0');
    return testa + corpo;
}

// A frame that did a pack's work: a refused pack of 10,001 entries read inside a frame cost 0.7 s of it in an
// optimised build. Read on a worker thread, the longest frame is a few ms there, and some tens of ms in a
// sanitized build.
constexpr double kFrameLungo = 300;

std::string fineTar() {
    return std::string(1024, '\0');
}

// A pack holding a sparse 1 GB video: a few KB on the wire, a gigabyte once written out.
std::string pacchettoRado() {
    std::vector<char> buffer(1 << 20);
    size_t usati = 0;
    archive* a = archive_write_new();
    archive_write_set_format_pax(a);
    archive_write_open_memory(a, buffer.data(), buffer.size(), &usati);
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, "video1_small.mp4");
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_entry_set_size(e, la_int64_t(1) << 30);
    archive_entry_sparse_add_entry(e, 0, 4096);
    archive_write_header(a, e);
    const std::string dati(4096, 's');
    archive_write_data(a, dati.data(), dati.size());
    archive_entry_free(e);
    archive_write_close(a);
    archive_write_free(a);
    return std::string(buffer.data(), usati);
}

class Pacchetti : public Mappa {
  protected:
    void SetUp() override {
        if (!fs::exists(fs::path(VELMI_BINARY_DIR) / "velmi-content-server") ||
            !fs::exists(kPacchetti / "video1.tar"))
            GTEST_SKIP() << "the content server and the packs are built with the game's assets";
    }
    void TearDown() override {
        if (!radice.empty()) fs::remove_all(radice);
    }

    // A content root of our own, holding these packs and their digest list.
    fs::path radiceCon(const std::vector<std::pair<std::string, std::string>>& pacchetti) {
        radice = fs::temp_directory_path() / ("velmi-mondi-" + std::to_string(::getpid()));
        fs::remove_all(radice);
        fs::create_directories(radice / "velmi_brinelle");
        std::string lista;
        for (const auto& [nome, bytes] : pacchetti) {
            scrivi(radice / "velmi_brinelle" / nome, bytes);
            lista += rigaDigest(bytes, nome);
        }
        scrivi(radice / "velmi_brinelle" / "SHA256SUMS", lista);
        return radice;
    }

    // Every name in the documents folder with its bytes (folders end in '/').
    std::map<std::string, std::string> istantanea() const {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::directory_iterator(h.documents())) {
            const std::string nome = e.path().filename().string();
            if (e.is_directory())
                out[nome + "/"] = "";
            else
                out[nome] = leggi(e.path());
        }
        return out;
    }

    // Runs frames until the level map opens, noting the longest frame in the game thread's own processor
    // time: the work a frame did, which a machine busy with other tests does not stretch.
    double aspettaLivelli() {
        auto ora = [] {
            timespec t{};
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
        };
        double peggiore = 0;
        EXPECT_TRUE(aspetta([&] {
            if (!arrivi.empty()) return true;
            const double t0 = ora();
            h.advance(1000.0 / 60);
            peggiore = std::max(peggiore, ora() - t0);
            return !arrivi.empty();
        }));
        return peggiore;
    }

    // No staging folder of the pack reader is left in the documents folder.
    bool senzaStaging() const {
        for (const auto& e : fs::directory_iterator(h.documents()))
            if (e.path().filename().string().starts_with(".unpack-")) return false;
        return true;
    }

    fs::path temporanea() const { return engine::files().temporaryFolder(); }
    bool inDocumenti(const std::string& nome) const { return fs::exists(h.documents() / nome); }

    // Taps world 1 (in the middle at offset 0) and waits for the level map.
    void tappaEAspettaLivelli() {
        h.tap(G.middleX, kYMondo);
        EXPECT_EQ(G.mondoAttivo, 1);
        ASSERT_TRUE(aspetta([&] { return !arrivi.empty(); }));
        EXPECT_EQ(arrivi, std::vector<std::string>{"livelli"});
        EXPECT_FALSE(G.inpausa);
    }

    fs::path radice;
};

TEST(PercentualeScaricata, WholePercentHalvesUpNeverPastAHundredNothingWithoutASize) {
    using velmi::mondi::percentualeScaricata;
    struct Caso {
        std::uint64_t ricevuti;
        std::optional<std::uint64_t> attesi;
        std::optional<int> p;
    };
    const Caso casi[] = {
        {0, 844800, 0},
        {1, 200, 1},
        {199, 200, 100},
        {422400, 844800, 50},
        {844800, 844800, 100},
        {900, 800, 100},
        {100, std::nullopt, std::nullopt},
        {100, 0, std::nullopt},
    };
    for (const auto& c : casi)
        EXPECT_EQ(percentualeScaricata(c.ricevuti, c.attesi), c.p) << c.ricevuti;
}

TEST(DigestDellaLista, TheLineOfThatPackOnly) {
    using velmi::mondi::digestDellaLista;
    const std::string d(64, 'a'), D(64, 'A');
    struct Caso {
        const char* cosa;
        std::string lista;
        std::optional<std::string> digest;
    };
    const Caso casi[] = {
        {"as sha256sum writes it", std::string(64, 'b') + "  video2.tar\n" + d + "  video1.tar\n", d},
        {"binary mode, CRLF, capitals", D + " *video1.tar\r\n", d},
        {"another pack only", d + "  video1.tar.old\n" + d + "  video11.tar\n", std::nullopt},
        {"a digest too short", std::string(63, 'a') + "  video1.tar\n", std::nullopt},
        {"not hex", std::string(64, 'g') + "  video1.tar\n", std::nullopt},
        {"an error page", "<html><body>Not found</body></html>", std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const auto& c : casi)
        EXPECT_EQ(digestDellaLista(c.lista, "video1.tar"), c.digest) << c.cosa;
}

TEST_F(Pacchetti, OfflineOpensTheLevelMapWithoutADownload) {
    indirizzoServer("http://127.0.0.1:1");
    semina({0, 0, 0, 0, 0, 0, 0});
    G.online = true;
    apri();
    h.tap(G.middleX, kYMondo);
    // Nothing shows while the check waits: the world stays as it was.
    EXPECT_TRUE(visibile(immagineMondo(1)));
    EXPECT_FALSE(G.inpausa);
    tappaEAspettaLivelli();
    EXPECT_FALSE(G.online);
    EXPECT_FALSE(fs::exists(temporanea() / "video1.tar"));
}

TEST_F(Pacchetti, PackOnTheDeviceIsNotFetchedAgain) {
    ServerContenuti server(kPacchetti.parent_path());
    ASSERT_FALSE(server.base().empty());
    indirizzoServer(server.base());
    semina({0, 0, 0, 0, 0, 0, 0});
    scrivi(h.documents() / "video1_small.mp4", "a video already here");
    apri();
    tappaEAspettaLivelli();
    EXPECT_TRUE(G.online);
    EXPECT_FALSE(fs::exists(temporanea() / "video1.tar"));
    EXPECT_FALSE(inDocumenti("video1.mp4"));
}

TEST_F(Pacchetti, DownloadUnpacksBothVideosBeforeTheLevelMapAndTheVideoButtonThenPlays) {
    ServerContenuti server(kPacchetti.parent_path());
    ASSERT_FALSE(server.base().empty());
    indirizzoServer(server.base());
    semina({20, 0, 0, 0, 0, 0, 0}); // Tidora: the video button shows
    apri();
    // Before the pack, the button plays nothing.
    ASSERT_TRUE(h.tapImage(kVideo));
    EXPECT_TRUE(h.state()["events"]["videos"].empty());

    // The level map, when it opens, finds both videos in place.
    bool videiAlArrivo = false;
    allArrivoLivelli = [&] { videiAlArrivo = inDocumenti("video1.mp4") && inDocumenti("video1_small.mp4"); };
    h.tap(G.middleX, kYMondo);
    ASSERT_TRUE(aspetta([&] { return G.inpausa; })) << "the download takes the input lock";
    EXPECT_FALSE(visibile(immagineMondo(1)));
    EXPECT_TRUE(visibile(kCartella + "en/menu_loading.png"));
    ASSERT_TRUE(aspetta([&] { return !arrivi.empty(); }));
    EXPECT_TRUE(videiAlArrivo);
    EXPECT_FALSE(G.inpausa);
    EXPECT_TRUE(G.online);
    // The video is the pack's entry byte for byte (its size depends on the encoder that made the pack).
    const std::string video1 = leggi(h.documents() / "video1.mp4");
    EXPECT_GT(video1.size(), 1000u);
    EXPECT_NE(leggi(kPacchetti / "video1.tar").find(video1), std::string::npos);
    EXPECT_TRUE(senzaStaging());
    // The pack stays in the temporary folder.
    EXPECT_EQ(leggi(temporanea() / "video1.tar"), leggi(kPacchetti / "video1.tar"));

    // Back on the map the world's video plays; a second tap goes straight to the level map.
    allArrivoLivelli = nullptr;
    apri();
    ASSERT_TRUE(h.tapImage(kVideo));
    const auto video = h.state()["events"]["videos"];
    ASSERT_EQ(video.size(), 1u);
    EXPECT_NE(video[0].dump().find("video1.mp4"), std::string::npos);
    h.advance(20000); // the story card runs to its end
    fs::remove(temporanea() / "video1.tar");
    tappaEAspettaLivelli();
    EXPECT_FALSE(fs::exists(temporanea() / "video1.tar"));
}

// Packs a hostile or broken server could send. Each must leave the documents folder as it was, give the input
// back, open the level map and never hold a frame: the pack is read on a worker thread.
TEST_F(Pacchetti, AHostilePackChangesNothingButTheTwoVideos) {
    const std::string video = "a video", piccolo = "a small video";
    std::string diecimila;
    for (int i = 0; i < 10001; ++i)
        diecimila += voceTar("f" + std::to_string(i), "");
    const struct Caso {
        const char* cosa;
        std::string pacchetto;
        bool buono = false;
        bool digestSbagliato = false;
    } casi[] = {
        {"the world's two videos",
         voceTar("video1.mp4", video) + voceTar("video1_small.mp4", piccolo) + fineTar(), true},
        {"a progress file of its own", voceTar("video1.mp4", video) + voceTar("video1_small.mp4", piccolo) +
                                           voceTar("datiapp_1.txt", "3 stars everywhere") + fineTar()},
        {"folders in the names of the sound switches", voceTar("video1_small.mp4", piccolo) +
                                                           voceTar("datiAudioM.txt/", "", '5') +
                                                           voceTar("datiAudioFX.txt/", "", '5') + fineTar()},
        {"a profile list of its own",
         voceTar("video1_small.mp4", piccolo) + voceTar("datiblocchiapp.txt", "x") + fineTar()},
        {"another world's video", voceTar("video2_small.mp4", piccolo) + fineTar()},
        {"a video named twice, the last copy another",
         voceTar("video1.mp4", video) + voceTar("video1_small.mp4", piccolo) +
             voceTar("./video1_small.mp4", "not it") + fineTar()},
        {"a link in a video's name", voceTar("video1_small.mp4", "", '2', "/etc/passwd") + fineTar()},
        {"a folder in a video's name", voceTar("video1_small.mp4/", "", '5') + fineTar()},
        {"a sparse gigabyte", pacchettoRado()},
        {"ten thousand and one entries", diecimila + fineTar()},
        {"not the pack the digest list names",
         voceTar("video1.mp4", video) + voceTar("video1_small.mp4", piccolo) + fineTar(), false, true},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.cosa);
        radiceCon({{"video1.tar", c.pacchetto}});
        if (c.digestSbagliato)
            scrivi(radice / "velmi_brinelle" / "SHA256SUMS", std::string(64, 'a') + "  video1.tar\n");
        ServerContenuti server(radice);
        ASSERT_FALSE(server.base().empty());
        indirizzoServer(server.base());
        semina({0, 0, 0, 0, 0, 0, 0});
        apri();
        arrivi.clear();
        auto attese = istantanea();
        if (c.buono) {
            attese["video1.mp4"] = video;
            attese["video1_small.mp4"] = piccolo;
        }
        h.tap(G.middleX, kYMondo);
        const double peggiore = aspettaLivelli();
        EXPECT_EQ(arrivi, std::vector<std::string>{"livelli"});
        EXPECT_FALSE(G.inpausa);
        EXPECT_EQ(istantanea(), attese);
        EXPECT_LT(peggiore, kFrameLungo) << "the longest frame while the pack came, in ms of processor time";
        std::printf("[ figure ] %s: longest frame %.1f ms of processor time\n", c.cosa, peggiore);
        for (const char* v : {"video1.mp4", "video1_small.mp4"})
            fs::remove(h.documents() / v);
        fs::remove(temporanea() / "video1.tar");
    }
}

// Servers that send a pack from another host, or a body without end: the documents folder stays as it was,
// the temporary folder holds no more than a pack can be, and the level map opens.
TEST_F(Pacchetti, AHostileServerCanNeitherSendAnotherHostsPackNorFillTheDevice) {
    const std::string pacchetto =
        voceTar("video1.mp4", "elsewhere") + voceTar("video1_small.mp4", "x") + fineTar();
    // Another server, which notes any request that reaches it: a refused redirect makes none.
    ProxyTaglio altroHost("http://127.0.0.1:1", 0);
    const struct Caso {
        const char* cosa;
        std::string altrove;
    } casi[] = {
        {"a redirect to another port", altroHost.base() + "/velmi_brinelle/video1.tar"},
        {"a body without end", ""},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.cosa);
        ServerOstile server(pacchetto, c.altrove);
        ASSERT_FALSE(server.base().empty());
        indirizzoServer(server.base());
        semina({0, 0, 0, 0, 0, 0, 0});
        apri();
        arrivi.clear();
        const auto prima = istantanea();
        h.tap(G.middleX, kYMondo);
        const double peggiore = aspettaLivelli();
        EXPECT_EQ(arrivi, std::vector<std::string>{"livelli"});
        EXPECT_FALSE(G.inpausa);
        EXPECT_EQ(istantanea(), prima);
        EXPECT_LT(peggiore, kFrameLungo);
        EXPECT_TRUE(altroHost.richieste().empty());
        std::uintmax_t temporanei = 0;
        for (const auto& e : fs::directory_iterator(temporanea()))
            if (e.is_regular_file()) temporanei += e.file_size();
        EXPECT_LT(temporanei, std::uintmax_t(130) << 20);
        fs::remove(temporanea() / "video1.tar");
    }
}

// Only a regular file with something in it marks the pack as on the device.
TEST_F(Pacchetti, OnlyARealSmallVideoMarksThePackAsDownloaded) {
    ServerContenuti server(kPacchetti.parent_path());
    ASSERT_FALSE(server.base().empty());
    indirizzoServer(server.base());
    semina({0, 0, 0, 0, 0, 0, 0});
    for (const char* cosa : {"a folder", "an empty file"}) {
        SCOPED_TRACE(cosa);
        fs::remove_all(h.documents() / "video1_small.mp4");
        if (std::string(cosa) == "a folder")
            fs::create_directory(h.documents() / "video1_small.mp4");
        else
            scrivi(h.documents() / "video1_small.mp4", "");
        fs::remove(temporanea() / "video1.tar");
        apri();
        arrivi.clear();
        tappaEAspettaLivelli();
        EXPECT_TRUE(fs::exists(temporanea() / "video1.tar")) << "the pack was fetched";
    }
}

// A slow server must not hold the player: the plate's cancel button ends the download and gives the map back.
TEST_F(Pacchetti, TheCancelButtonEndsTheDownloadAndGivesTheMapBack) {
    const std::string buono = leggi(kPacchetti / "video1.tar");
    ServerLento server(buono, buono.size() / 3, true);
    reteInTempoReale();
    ASSERT_FALSE(server.base().empty());
    indirizzoServer(server.base());
    semina({10, 0, 0, 0, 0, 0, 0});
    apri();
    h.tap(G.middleX, kYMondo);
    ASSERT_TRUE(aspetta([&] { return G.inpausa && h.findText("Cancel").has_value(); }));
    EXPECT_FALSE(visibile(immagineMondo(1)));
    const auto tasto = *h.findText("Cancel");
    h.tap(tasto["x"].get<double>(), tasto["y"].get<double>());
    EXPECT_FALSE(G.inpausa);
    EXPECT_TRUE(visibile(immagineMondo(1)));
    EXPECT_TRUE(visibile(kCartella + "mondi_ico_mondi.png")) << "the completion comes back with the picture";
    EXPECT_FALSE(h.findText("Cancel").has_value());
    h.advance(500);
    EXPECT_TRUE(arrivi.empty()) << "cancelling opens no level map";
    EXPECT_FALSE(inDocumenti("video1_small.mp4"));
    ASSERT_TRUE(h.tapImage(kIndietro));
    h.advance(1500);
    EXPECT_EQ(arrivi, std::vector<std::string>{"myhome"});
}

TEST_F(Pacchetti, APackThatFailsWritesNothingAndStillOpensTheLevelMap) {
    const std::string buono = leggi(kPacchetti / "video1.tar");
    const struct Caso {
        const char* cosa;
        std::vector<std::pair<std::string, std::string>> pacchetti;
    } casi[] = {
        {"missing on the server (404)", {}},
        {"cut off half way", {{"video1.tar", buono.substr(0, buono.size() / 2)}}},
        {"an error page saved as the pack",
         {{"video1.tar", "<html><body>503 Service Unavailable</body></html>"}}},
        {"an entry climbing out of the folder",
         {{"video1.tar", voceTar("video1_small.mp4", "small") + voceTar("../video1.mp4", "outside") +
                             std::string(1024, '\0')}}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.cosa);
        ServerContenuti server(radiceCon(c.pacchetti));
        ASSERT_FALSE(server.base().empty());
        indirizzoServer(server.base());
        semina({0, 0, 0, 0, 0, 0, 0});
        const auto prima = std::distance(fs::directory_iterator(h.documents()), fs::directory_iterator());
        apri();
        arrivi.clear();
        tappaEAspettaLivelli();
        EXPECT_TRUE(G.online);
        EXPECT_FALSE(inDocumenti("video1.mp4"));
        EXPECT_FALSE(inDocumenti("video1_small.mp4"));
        EXPECT_TRUE(senzaStaging());
        EXPECT_FALSE(fs::exists(h.documents().parent_path() / "video1.mp4"));
        EXPECT_EQ(std::distance(fs::directory_iterator(h.documents()), fs::directory_iterator()), prima);
        fs::remove(temporanea() / "video1.tar");
    }
    // A pack of zero bytes, said to be zero bytes long.
    ServerLento vuoto("", 0, true);
    vuoto.continua();
    indirizzoServer(vuoto.base());
    apri();
    tappaEAspettaLivelli();
    EXPECT_FALSE(inDocumenti("video1_small.mp4"));
    EXPECT_TRUE(senzaStaging());
}

// The download half way: the world shows the loading picture with the percentage, and the map holds still.
TEST_F(Pacchetti, HalfWayTheWorldShowsItsPercentageAndNothingElseReacts) {
    const std::string buono = leggi(kPacchetti / "video1.tar");
    for (const bool lunghezza : {true, false}) {
        SCOPED_TRACE(lunghezza ? "with a size" : "without a size");
        ServerLento server(buono, buono.size() * 37 / 100 + 10, lunghezza);
        reteInTempoReale();
        ASSERT_FALSE(server.base().empty());
        indirizzoServer(server.base());
        semina({10, 0, 0, 0, 0, 0, 0});
        apri();
        h.tap(G.middleX, kYMondo);
        ASSERT_TRUE(aspetta([&] { return G.inpausa; }));
        // 37 % once the first part is in; without a size nothing honest can be said, so it stays at 0.
        const std::vector<std::string> attese =
            lunghezza ? std::vector<std::string>{cifra("bianchi", '3'), cifra("bianchi", '7'),
                                                 cifra("bianchi", '%')}
                      : std::vector<std::string>{cifra("bianchi", '0'), cifra("bianchi", '%')};
        auto mostrate = [&] {
            std::vector<std::pair<double, std::string>> v;
            for (const auto& o : h.objects()) {
                const std::string img = o["image"];
                if (img.starts_with("image/numeri/bianchi/") && o["visible"].get<bool>() &&
                    std::abs(o["y"].get<double>() - (G.middleY + 12)) < 1 &&
                    std::abs(o["x"].get<double>() - G.middleX) < 100)
                    v.push_back({o["x"], img});
            }
            std::sort(v.begin(), v.end());
            std::vector<std::string> nomi;
            for (const auto& [x, n] : v)
                nomi.push_back(n);
            return nomi;
        };
        EXPECT_TRUE(aspetta([&] { return mostrate() == attese; }, 5000));
        EXPECT_EQ(mostrate(), attese);
        EXPECT_FALSE(visibile(immagineMondo(1)));
        EXPECT_FALSE(visibile(kCartella + "mondi_ico_mondi.png")) << "one figure on the plate, not two";

        // Neither the strip, the buttons nor another tap do anything meanwhile.
        trascina(900, 300, 30);
        h.advance(700);
        EXPECT_DOUBLE_EQ(offset(), 0);
        ASSERT_TRUE(h.tapImage(kIndietro));
        h.advance(1500);
        EXPECT_TRUE(arrivi.empty());

        server.continua();
        ASSERT_TRUE(aspetta([&] { return !arrivi.empty(); }));
        EXPECT_EQ(arrivi, std::vector<std::string>{"livelli"});
        EXPECT_TRUE(inDocumenti("video1_small.mp4"));
        EXPECT_FALSE(G.inpausa);
        fs::remove(h.documents() / "video1_small.mp4");
        fs::remove(h.documents() / "video1.mp4");
    }
}

// A world tapped, then a locked world's pop-up opened while the online check still waits: the download that
// the answer starts keeps the input lock after the pop-up is closed, and the map opens on the world tapped.
TEST_F(Pacchetti, APopUpClosedDuringTheDownloadLeavesItsLockInPlace) {
    const std::string buono = leggi(kPacchetti / "video1.tar");
    ServerLento server(buono, buono.size() / 2, true, /*tieniOnline=*/true);
    reteInTempoReale();
    ASSERT_FALSE(server.base().empty());
    indirizzoServer(server.base());
    semina({10, 0, 0, 0, 0, 0, 0}); // world 2 locked, its sad characters at the right edge
    apri();
    h.tap(G.middleX, kYMondo);
    EXPECT_EQ(G.mondoAttivo, 1);
    h.tap(xMondo(2) - 300, 330);
    ASSERT_TRUE(visibile(kPop));
    server.rispondiOnline();
    ASSERT_TRUE(aspetta([&] { return !visibile(immagineMondo(1)); })) << "the download starts";

    h.tap(G.middleX, G.middleY + 150); // closes the pop-up
    EXPECT_FALSE(visibile(kPop));
    h.advance(300);
    EXPECT_TRUE(G.inpausa) << "the download still holds the lock";
    // Neither the locked world, the strip nor the back button answer.
    h.tap(xMondo(2) - 300, 330);
    EXPECT_FALSE(visibile(kPop));
    trascina(900, 300, 30);
    h.advance(700);
    EXPECT_DOUBLE_EQ(offset(), 0);
    ASSERT_TRUE(h.tapImage(kIndietro));
    h.advance(1500);
    EXPECT_TRUE(arrivi.empty());

    server.continua();
    ASSERT_TRUE(aspetta([&] { return !arrivi.empty(); }));
    EXPECT_EQ(arrivi, std::vector<std::string>{"livelli"});
    EXPECT_EQ(G.mondoAttivo, 1);
    EXPECT_TRUE(inDocumenti("video1_small.mp4"));
    EXPECT_FALSE(G.inpausa);
}

// The switch takes 1300 ms and the map stays live meanwhile: whichever way out comes first is the one taken.
// Back pressed while the online check waits leads to the story hub, and the late answer opens nothing; once
// the answer has opened the level map, the buttons do nothing.
TEST_F(Pacchetti, TheFirstWayOutWinsBetweenABackButtonAndTheOnlineAnswer) {
    const std::string buono = leggi(kPacchetti / "video1.tar");
    for (const bool primaIndietro : {true, false}) {
        SCOPED_TRACE(primaIndietro ? "back first" : "answer first");
        ServerLento server(buono, buono.size(), true, /*tieniOnline=*/true);
        reteInTempoReale();
        ASSERT_FALSE(server.base().empty());
        indirizzoServer(server.base());
        semina({10, 0, 0, 0, 0, 0, 0});
        // Back first: no pack here, and still no download. Answer first: the pack is here, the map leaves.
        if (!primaIndietro) scrivi(h.documents() / "video1_small.mp4", "a video already here");
        apri();
        std::vector<int> suoni;
        auto ascolta = [&] {
            const auto stato = h.state();
            for (const auto& n : stato["events"]["sounds"])
                suoni.push_back(n.get<int>());
        };
        auto cambi = [&] { return std::count(suoni.begin(), suoni.end(), 17); }; // the switch's bubbles
        h.tap(G.middleX, kYMondo);
        if (primaIndietro) {
            ASSERT_TRUE(h.tapImage(kIndietro));
            server.rispondiOnline();
            // The answer arrives within the switch (the wait is in real time, for a busy machine).
            ASSERT_TRUE(aspetta([&] { return G.online; }, 5000));
        } else {
            server.rispondiOnline();
            ASSERT_TRUE(aspetta(
                [&] {
                    ascolta();
                    return cambi() > 0;
                },
                5000));
            ASSERT_TRUE(h.tapImage(kIndietro));
            ASSERT_TRUE(h.tapImage(kShop));
        }
        EXPECT_FALSE(G.inpausa);
        EXPECT_TRUE(visibile(immagineMondo(1))) << "no download starts";
        h.advance(1500);
        ascolta();
        EXPECT_EQ(cambi(), 1);
        EXPECT_EQ(arrivi, std::vector<std::string>{primaIndietro ? "myhome" : "livelli"});
        h.advance(1500);
        EXPECT_EQ(arrivi.size(), 1u);
        EXPECT_FALSE(fs::exists(temporanea() / "video1.tar"));
        arrivi.clear();
    }
}

// The packs are static files: Debian's nginx serves the same content folder with the project's own
// configuration. From nginx as from our own server the pack comes whole, and a download that the line drops
// half way carries on with a range request at the next tap.
TEST_F(Pacchetti, WholeAndResumedFromNginxAndFromOurOwnServer) {
    if (!fs::exists(ServerNginx::kBinario)) GTEST_SKIP() << "nginx comes with tools/install-deps.sh";
    ServerNginx nginx(kPacchetti.parent_path());
    ASSERT_FALSE(nginx.base().empty()) << "nginx did not start";
    ServerContenuti nostro(kPacchetti.parent_path());
    ASSERT_FALSE(nostro.base().empty());
    const std::string pacchetto = leggi(kPacchetti / "video1.tar");
    semina({0, 0, 0, 0, 0, 0, 0});
    auto videiDelPacchetto = [&] {
        const std::string grande = leggi(h.documents() / "video1.mp4"),
                          piccolo = leggi(h.documents() / "video1_small.mp4");
        return grande.size() > 1000 && piccolo.size() > 1000 && pacchetto.find(grande) != std::string::npos &&
               pacchetto.find(piccolo) != std::string::npos;
    };
    auto pulisci = [&] {
        for (const char* v : {"video1.mp4", "video1_small.mp4"})
            fs::remove(h.documents() / v);
        fs::remove(temporanea() / "video1.tar");
    };
    for (const auto& [nome, base] :
         {std::pair<std::string, std::string>{"nginx", nginx.base()}, {"our own server", nostro.base()}}) {
        SCOPED_TRACE(nome);
        indirizzoServer(base);
        apri();
        tappaEAspettaLivelli();
        EXPECT_TRUE(videiDelPacchetto());
        pulisci();

        // The line drops half way: the level map opens without videos and the part waits for the next try.
        ProxyTaglio linea(base, pacchetto.size() / 2);
        indirizzoServer(linea.base());
        apri();
        tappaEAspettaLivelli();
        EXPECT_FALSE(inDocumenti("video1_small.mp4"));
        ASSERT_TRUE(fs::exists(temporanea() / "video1.tar.part"));
        const auto parte = fs::file_size(temporanea() / "video1.tar.part");
        EXPECT_GT(parte, 0u);
        EXPECT_LT(parte, pacchetto.size());

        apri();
        tappaEAspettaLivelli();
        EXPECT_TRUE(videiDelPacchetto());
        EXPECT_EQ(leggi(temporanea() / "video1.tar"), pacchetto);
        EXPECT_FALSE(fs::exists(temporanea() / "video1.tar.part"));
        EXPECT_NE(linea.richieste().find("Range: bytes=" + std::to_string(parte) + "-"), std::string::npos)
            << "the second try asks for the rest only";
        pulisci();
    }
    EXPECT_NE(nginx.registro().find("/velmi_brinelle/video1.tar 206"), std::string::npos) << nginx.registro();
}

} // namespace
} // namespace velmi::test::mondi
