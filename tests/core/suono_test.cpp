// Effects by number, the three music loops and the two switches, as the automation interface hears them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/globali.h"
#include "core/schermate.h"
#include "core/suono.h"
#include "engine/audio.h"
#include "tests/harness/game_harness.h"

namespace velmi {
namespace {

using test::GameHarness;

// Checks sound through the state snapshot of a headless game, where effects appear as a list of
// numbers and the loops as volumes on channels 9, 10 and 11. Tracks 1, 2 and 3 map to those
// channels in order, and a change of track moves volumes while all the loops keep running. The
// tests flip the switches in G or ask for a track, let game time pass and then read: 350 ms
// outlasts a fade, 150 ms lands inside one.
std::string leggi(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Channels are string keys in the JSON, so 9 is looked up as "9". On a const nlohmann object
// operator[] requires the key to exist.
double volume(const nlohmann::json& stato, int canale) {
    return stato["events"]["music"][std::to_string(canale)].get<double>();
}

TEST(Suono, TheMenuTrackFadesInAndTheOtherTwoPlaySilently) {
    GameHarness gioco;
    gioco.advance(350);
    const auto s = gioco.state();
    EXPECT_DOUBLE_EQ(volume(s, 9), 1);
    EXPECT_DOUBLE_EQ(volume(s, 10), 0);
    EXPECT_DOUBLE_EQ(volume(s, 11), 0);
    for (int canale = 9; canale <= 11; ++canale)
        EXPECT_TRUE(engine::audio().isPlaying(canale)) << canale;
}

TEST(Suono, EveryEffectAndTrackIsDecodedAtStartUp) {
    GameHarness gioco;
    const char* tracce[] = {"audio/Menu.mp3", "audio/Game.mp3", "audio/Boss.mp3"};
    for (const char* t : tracce)
        EXPECT_TRUE(engine::audio().isLoaded(engine::audio().load(t))) << t;
    int effetti = 0;
    for (int n = 1; n <= 40; ++n) {
        // Effect numbers have gaps, and a number without a sound gives an empty name.
        const std::string file = fileEffetto(n);
        if (file.empty()) continue;
        ++effetti;
        EXPECT_TRUE(engine::audio().isLoaded(engine::audio().load(file))) << file;
    }
    // Catches an effect that lost its file name, which the loop would silently skip.
    EXPECT_EQ(effetti, 22);
}

TEST(Suono, EffectsPlayOnlyWhileTheirSwitchIsOn) {
    GameHarness gioco;
    gioco.state();
    playAudio(Suono::Click);
    playAudio(Suono::PlinCorto);
    playAudio(static_cast<Suono>(5)); // no sound has this number
    EXPECT_EQ(gioco.state()["events"]["sounds"], nlohmann::json::array({3, 30}));
    // The switch takes effect without saveAudioDati().
    G.audioEffetti = false;
    playAudio(Suono::Click);
    playAudio(Suono::Bomba2);
    EXPECT_EQ(gioco.state()["events"]["sounds"], nlohmann::json::array());
}

TEST(Suono, SavingTheSwitchesWritesBothAndAppliesMusicAtOnce) {
    GameHarness gioco;
    gioco.advance(350);

    G.audioMusica = false;
    saveAudioDati();
    EXPECT_EQ(leggi(gioco.documents() / "datiAudioM.txt"), "false");
    // The effects switch was not touched, yet its file is written as well.
    EXPECT_EQ(leggi(gioco.documents() / "datiAudioFX.txt"), "true");
    gioco.advance(350);
    auto s = gioco.state();
    for (int canale = 9; canale <= 11; ++canale) {
        EXPECT_DOUBLE_EQ(volume(s, canale), 0) << canale;
        EXPECT_TRUE(engine::audio().isPlaying(canale)) << canale; // faded, never stopped
    }

    // Entering a level with music off moves the track on in silence; music on makes it audible at once.
    G.livelloAttivo = 3;
    cambioSchermata("home");
    cambiaMusica(2);
    gioco.advance(350);
    EXPECT_DOUBLE_EQ(volume(gioco.state(), 10), 0);
    G.audioMusica = true;
    saveAudioDati();
    // Too short for a fade, so full volume here means the switch sets it directly.
    gioco.advance(20);
    s = gioco.state();
    EXPECT_DOUBLE_EQ(volume(s, 10), 1);
    EXPECT_DOUBLE_EQ(volume(s, 9), 0);
    EXPECT_EQ(leggi(gioco.documents() / "datiAudioM.txt"), "true");
}

TEST(Suono, AskingForTheCurrentTrackKeepsItAudible) {
    GameHarness gioco;
    gioco.advance(350);
    cambiaMusica(1);
    // If the request restarted the fade, the volume would still be below 1 at this point.
    gioco.advance(150);
    EXPECT_DOUBLE_EQ(volume(gioco.state(), 9), 1);
    cambiaMusica(3);
    gioco.advance(150);
    auto s = gioco.state();
    EXPECT_GT(volume(s, 9), 0);
    EXPECT_LT(volume(s, 9), 1);
    // Makes 350 ms in all since the change, so the fade is over.
    gioco.advance(200);
    s = gioco.state();
    EXPECT_DOUBLE_EQ(volume(s, 9), 0);
    EXPECT_DOUBLE_EQ(volume(s, 11), 1);
}

TEST(Suono, AfterStoppingEverythingTheLoopsComeBackOnTheCurrentTrack) {
    GameHarness gioco;
    cambiaMusica(2);
    gioco.advance(350);
    // Unlike the music switch, this really stops the channels.
    fermaTuttoAudio();
    for (int canale = 9; canale <= 11; ++canale)
        EXPECT_FALSE(engine::audio().isPlaying(canale)) << canale;
    // Takes no track number: track 2, chosen before the stop, must be the one that returns on
    // channel 10.
    riavviaMusica();
    gioco.advance(350);
    const auto s = gioco.state();
    EXPECT_DOUBLE_EQ(volume(s, 9), 0);
    EXPECT_DOUBLE_EQ(volume(s, 10), 1);
    EXPECT_DOUBLE_EQ(volume(s, 11), 0);
    for (int canale = 9; canale <= 11; ++canale)
        EXPECT_TRUE(engine::audio().isPlaying(canale)) << canale;
}

} // namespace
} // namespace velmi
