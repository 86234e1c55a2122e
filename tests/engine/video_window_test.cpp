// The video player with a window (SDL's offscreen drivers): the picture is drawn fitted and centred on black,
// the video ends after its real length, and touches stay with the video while it shows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/detail/video_decoder.h"
#include "engine/display.h"
#include "engine/runtime.h"
#include "engine/video.h"
#include "tests/engine/video_clips.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

engine::Options windowed() {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::Options o;
    o.headless = false;
    o.width = 1280;
    o.height = 720;
    return o;
}

// The mean brightness of a screenshot's pixels in a rectangle, read back through the decoder (FFmpeg reads
// PNG).
double meanLuma(const fs::path& png, int x0, int y0, int x1, int y1) {
    auto decoder = engine::VideoDecoder::open(png, std::nullopt);
    engine::VideoPicture p;
    if (!decoder || !decoder->nextPicture(p)) return -1;
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            sum += p.planes[0][y * p.pitches[0] + x];
    return sum / double((x1 - x0) * (y1 - y0));
}

class VideoWindow : public ::testing::Test {
  protected:
    static void TearDownTestSuite() { fs::remove_all(velmi::test::clipDir()); }
    void SetUp() override {
        clip = velmi::test::makeClip("window.mp4", "320x240", true, 2);
        ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the test clip";
    }

    // Frames at about 60 a second until `done` or the time is up.
    template <class Done> void runFrames(Done done, std::chrono::milliseconds limit) {
        const auto deadline = Clock::now() + limit;
        while (!done() && Clock::now() < deadline) {
            rt.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
    }

    engine::Runtime rt{windowed()};
    fs::path clip;
};

TEST_F(VideoWindow, FitsThePictureOnBlackAndEndsAfterItsLength) {
    bool ended = false;
    const auto start = Clock::now();
    ASSERT_TRUE(engine::playVideoFile(clip, [&] { ended = true; }));
    runFrames([] { return false; }, std::chrono::milliseconds(600));
    const fs::path shot = velmi::test::clipDir() / "shot.png";
    ASSERT_TRUE(rt.screenshot(shot.string()));
    // A 4:3 picture in a 16:9 window: 960 wide and centred, black bars of 160 at both sides.
    EXPECT_LT(meanLuma(shot, 0, 0, 150, 720), 20);
    EXPECT_LT(meanLuma(shot, 1130, 0, 1280, 720), 20);
    EXPECT_GT(meanLuma(shot, 170, 40, 1110, 680), 60);

    runFrames([&] { return ended; }, std::chrono::seconds(6));
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    EXPECT_TRUE(ended);
    EXPECT_GT(ms, 1900);
    EXPECT_LT(ms, 3500);
}

TEST_F(VideoWindow, TouchesStayWithTheVideoWhileItShows) {
    int gameTouches = 0;
    auto button = engine::newRect(nullptr, 595, 320, 300, 200);
    button->setTouchListener([&](const engine::TouchEvent& e) {
        if (e.phase == engine::TouchEvent::Began) ++gameTouches;
        return true;
    });
    ASSERT_TRUE(engine::playVideoFile(clip, {}));
    rt.injectTouch(engine::TouchEvent::Began, 595, 320);
    rt.injectTouch(engine::TouchEvent::Ended, 595, 320);
    runFrames([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(gameTouches, 0);
    engine::stopVideo();
    rt.injectTouch(engine::TouchEvent::Began, 595, 320);
    rt.injectTouch(engine::TouchEvent::Ended, 595, 320);
    runFrames([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(gameTouches, 1);
}

} // namespace
