// The story video call, the analytics events and the settings that name places outside the game.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "core/servizi.h"
#include "core/settings.h"
#include "engine/tar.h"
#include "tests/harness/game_harness.h"

namespace velmi {
namespace {

using test::GameHarness;

// Drives a headless game through the service calls and reads what they recorded under "events" in
// its state snapshot, then checks the settings functions by comparing their return values. A
// reading of the events also empties them, so the tests take one reading first to discard whatever
// start-up recorded. Videos depend on files in the documents folder, and the server address
// depends on the engine options, which outlive a single game.
TEST(AvviaVideo, PlaysAStoryVideoOnlyWhenItsFileIsThere) {
    GameHarness gioco;
    gioco.state();
    avviaVideo("video3.mp4");
    gioco.advance(50);
    EXPECT_TRUE(gioco.state()["events"]["videos"].empty());

    // World 3's pack, as the world map would unpack it.
    const auto pacchetto = std::filesystem::path(VELMI_TEST_CONTENT_DIR) / "velmi_brinelle" / "video3.tar";
    ASSERT_TRUE(engine::unpackTar(pacchetto, gioco.documents(), [] {}).ok);
    avviaVideo("video3.mp4");
    gioco.advance(50);
    EXPECT_EQ(gioco.state()["events"]["videos"], nlohmann::json::array({"video3.mp4"}));

    avviaVideo("../video3.mp4"); // never outside the documents folder
    gioco.advance(50);
    // The reading above emptied the list, so a video started by this call would show up here.
    EXPECT_TRUE(gioco.state()["events"]["videos"].empty());
}

TEST(AnalyticsFC, RecordsEachEventByName) {
    GameHarness gioco;
    gioco.state();
    analyticsFC("BRINELLE/SHOP/BUY/7");
    analyticsFC("BRINELLE/GAME/ENDLEVEL/2/14");
    // The whole array is compared, so call order counts too.
    EXPECT_EQ(gioco.state()["events"]["analytics"],
              nlohmann::json::array({"BRINELLE/SHOP/BUY/7", "BRINELLE/GAME/ENDLEVEL/2/14"}));
}

TEST(Settings, EachPlatformFamilyHasItsOwnKeyAndStorePages) {
    // Every other name tested below, the empty one included, shares the values of iOS.
    const char* androidWindows[] = {"Android", "android", "Windows", "WinPhone"};
    const char* altre[] = {"iOS", "Linux", "macOS", ""};
    for (const char* p : androidWindows) {
        EXPECT_EQ(chiaveAnalytics(p), chiaveAnalytics("Android")) << p;
        EXPECT_EQ(indirizzoStore(1, p), indirizzoStore(1, "Android")) << p;
    }
    for (const char* p : altre) {
        EXPECT_EQ(chiaveAnalytics(p), chiaveAnalytics("iOS")) << p;
        EXPECT_EQ(indirizzoStore(2, p), indirizzoStore(2, "iOS")) << p;
    }
    // Without this, one key for all platforms would pass both loops.
    EXPECT_NE(chiaveAnalytics("Android"), chiaveAnalytics("iOS"));
    for (const char* p : {"Android", "iOS"}) {
        const std::string chiave = chiaveAnalytics(p);
        EXPECT_EQ(chiave.size(), 20u);
        for (const char c : chiave)
            EXPECT_TRUE(std::isupper(c) || std::isdigit(c)) << chiave;
        EXPECT_NE(indirizzoStore(1, p), indirizzoStore(2, p));
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(indirizzoStore(1, p).rfind("https://", 0), 0u);
    }
}

TEST(Settings, TheContentServerComesFromTheCommandLine) {
    {
        // A build given no host has none: nothing is downloaded.
        GameHarness gioco;
        EXPECT_EQ(indirizzoServer(), "");
    }
    engine::Options o = engine::options();
    o.contentServer = "http://10.0.0.5:9000/";
    engine::setOptions(o);
    // The trailing slash is dropped because the pack path brings its own leading one.
    EXPECT_EQ(indirizzoServer(), "http://10.0.0.5:9000");
    EXPECT_EQ(percorsoPacchettoVideo(4), "/velmi_brinelle/video4.tar");
    // Clears the host again so that later tests in the same process do not inherit it.
    o.contentServer.clear();
    engine::setOptions(o);
}

} // namespace
} // namespace velmi
