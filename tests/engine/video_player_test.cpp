// The video player in a headless runtime: the video lasts its real length on the simulated clock, a suspend
// holds it, the back key ends it, and a file that cannot play still ends at once so nothing waits on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "engine/events.h"
#include "engine/runtime.h"
#include "engine/video.h"
#include "tests/engine/video_clips.h"

namespace fs = std::filesystem;

namespace {

engine::Options headless() {
    engine::Options o;
    o.headless = true;
    return o;
}

class VideoPlayer : public ::testing::Test {
  protected:
    // The clip is shared by the suite's tests and goes after the last one.
    static void TearDownTestSuite() { fs::remove_all(velmi::test::clipDir()); }
    void SetUp() override {
        clip = velmi::test::makeClip("story.mp4", "320x240", true, 2);
        ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the test clip";
        // Clears what was recorded earlier, so the checks on the videos list see only this test's
        // own.
        engine::resetEvents();
    }

    // Returns whether the video started; each call of the end callback adds one to `ends`, so a
    // repeated end shows as 2.
    bool play(const fs::path& file) {
        return engine::playVideoFile(file, [this] { ++ends; });
    }

    engine::Runtime rt{headless()};
    fs::path clip;
    int ends = 0;
};

TEST_F(VideoPlayer, LastsItsRealDurationAndIsRecorded) {
    ASSERT_TRUE(play(clip));
    EXPECT_TRUE(engine::videoPlaying());
    // The record holds the bare file name, without its folder.
    EXPECT_EQ(engine::takeEvents().videos, std::vector<std::string>{"story.mp4"});
    // The clip lasts about 2000 ms: at 1900 it must still run, at 2100 it must be over.
    rt.advance(1900);
    EXPECT_EQ(ends, 0);
    rt.advance(200);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(engine::videoPlaying());
    // More time after the end must not call the callback again.
    rt.advance(3000);
    EXPECT_EQ(ends, 1);
}

TEST_F(VideoPlayer, SuspendHoldsItAndResumeContinues) {
    ASSERT_TRUE(play(clip));
    rt.advance(1000);
    rt.injectSystem(engine::SystemEvent::Suspend);
    // Longer than the whole clip, so the video would end here if suspended time counted. Played
    // time is 1000 + 900 = 1900 ms at the next check, then 2150.
    rt.advance(5000);
    EXPECT_EQ(ends, 0);
    rt.injectSystem(engine::SystemEvent::Resume);
    rt.advance(900);
    EXPECT_EQ(ends, 0);
    rt.advance(250);
    EXPECT_EQ(ends, 1);
}

TEST_F(VideoPlayer, BackKeyEndsItWithoutReachingTheGame) {
    int gameBacks = 0;
    rt.setKeyHandler([&](engine::Key k, engine::KeyPhase p) {
        if (k == engine::Key::Back && p == engine::KeyPhase::Down) ++gameBacks;
        return true;
    });
    ASSERT_TRUE(play(clip));
    rt.advance(500);
    rt.injectKey(engine::Key::Back);
    // Only 520 ms have passed, so the end comes from the key and not from the clip's length.
    rt.advance(20);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(gameBacks, 0);
    // Once it is over the back key is the game's again.
    rt.injectKey(engine::Key::Back);
    rt.advance(20);
    EXPECT_EQ(gameBacks, 1);
}

TEST_F(VideoPlayer, UnplayableFileEndsOnTheNextFrameAndRecordsNothing) {
    const fs::path dir = velmi::test::clipDir();
    // writeBytes makes no folder; it is there because SetUp has already made the clip in it.
    velmi::test::writeBytes(dir / "empty.mp4", "");
    velmi::test::writeBytes(dir / "page.mp4", "<html><body>Not Found</body></html>");
    velmi::test::writeBytes(dir / "sound.mp4", std::string(4096, '\x55'));
    for (const char* name : {"missing.mp4", "empty.mp4", "page.mp4", "sound.mp4"}) {
        SCOPED_TRACE(name);
        // The counter is shared by the four files, so it starts again for each.
        ends = 0;
        EXPECT_FALSE(play(dir / name));
        EXPECT_EQ(ends, 0) << "not from inside the call";
        EXPECT_FALSE(engine::videoPlaying());
        rt.frame();
        EXPECT_EQ(ends, 1);
    }
    EXPECT_TRUE(engine::takeEvents().videos.empty());
}

TEST_F(VideoPlayer, ANewVideoEndsTheOneOnShow) {
    int firstEnds = 0;
    // A counter of its own tells the first video's end from the second's.
    ASSERT_TRUE(engine::playVideoFile(clip, [&] { ++firstEnds; }));
    rt.advance(500);
    ASSERT_TRUE(play(clip));
    // No frame runs in between: the first video's callback is called within the second call to
    // play.
    EXPECT_EQ(firstEnds, 1);
    // Takes the clock past both clips' lengths, so a second end for the replaced video would show.
    rt.advance(2100);
    EXPECT_EQ(firstEnds, 1);
    EXPECT_EQ(ends, 1);
}

} // namespace
