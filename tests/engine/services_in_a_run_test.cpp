// The services as the game meets them: inside a running headless runtime, driven by its frames.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio.h"
#include "engine/events.h"
#include "engine/files.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/runtime.h"

namespace {

// Options for a small run without a window, with a fresh documents folder for each call. The
// folder is not removed by the runtime here, so each test deletes it at its end.
engine::Options headless(std::uint64_t seed) {
    engine::Options o;
    o.headless = true;
    o.width = 320;
    o.height = 180;
    o.seed = seed;
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/services-run-XXXXXX";
    o.documents = mkdtemp(pattern);
    return o;
}

TEST(ServicesInARun, EachRunReplaysItsSeed) {
    auto draws = [](std::uint64_t seed) {
        engine::Runtime rt(headless(seed));
        std::vector<int> out;
        for (int i = 0; i < 10; ++i)
            out.push_back(engine::random().integer(-99, 0));
        // The path is read from the runtime's own options, so the folder is removed while the
        // runtime still exists.
        std::filesystem::remove_all(rt.options().documents);
        return out;
    };
    auto first = draws(8);
    EXPECT_EQ(draws(8), first);
    EXPECT_NE(draws(9), first);
}

TEST(ServicesInARun, TheWorldStepsOncePerFrameAndDeliversContactsInTheFrame) {
    engine::PhysicsWorld reference({{0, 5}, 60, 8, 50}); // made before the run: stepped by hand only
    engine::Runtime rt(headless(1));
    auto world = std::make_unique<engine::PhysicsWorld>(engine::PhysicsSettings{{0, 5}, 60, 8, 50});
    auto piece = engine::newGroup();
    piece->y = 100;
    auto body = world->addBody(piece, engine::BodyType::Dynamic, {engine::Fixture::circle(40)});
    // Same settings, start and shape as the body above, so the two must fall alike if the frames
    // step the world exactly once each.
    auto same = reference.addBody(0, 100, engine::BodyType::Dynamic, {engine::Fixture::circle(40)});
    // The sensor's top edge is at 400 - 80 = 320, so the falling circle of radius 40 touches it
    // when its centre reaches 280. It starts from 100 and has not got there in the first second.
    auto sensor = world->addBody(0, 400, engine::BodyType::Static, {engine::Fixture::circle(80).asSensor()});
    double heardAt = -1;
    sensor->setContactListener([&](engine::Body&, engine::Body&, bool) { heardAt = rt.now(); });

    rt.advance(1000); // sixty frames
    for (int i = 0; i < 60; ++i)
        reference.step();
    EXPECT_EQ(rt.frameCount(), 60u);
    EXPECT_DOUBLE_EQ(piece->y, same->position().y); // one fixed 1/60 s step a frame, no more
    EXPECT_GT(piece->y, 100);

    rt.advance(2000);
    EXPECT_GT(heardAt, 1000);
    world->pause();
    double y = piece->y;
    rt.advance(100);
    EXPECT_EQ(piece->y, y);
    // Destroying the world must also detach it from the frame loop; the advance that follows would
    // otherwise step a world that is gone.
    world.reset(); // the level ends while the runtime goes on
    rt.advance(100);
    std::filesystem::remove_all(rt.options().documents);
}

TEST(ServicesInARun, AWorldOutlivingItsRuntimeIsHarmless) {
    auto rt = std::make_unique<engine::Runtime>(headless(1));
    // A copy of the path, since the options go away with the runtime while the folder still has to
    // be removed at the end.
    auto docs = rt->options().documents;
    engine::PhysicsWorld world;
    auto body = world.addBody(0, 0, engine::BodyType::Dynamic, {engine::Fixture::circle(10)});
    rt->advance(50);
    rt.reset();
    // Without a runtime the world can still be stepped by hand, and its body stays in place.
    world.step();
    EXPECT_FALSE(body->isRemoved());
    std::filesystem::remove_all(docs);
}

TEST(ServicesInARun, MusicFadesFollowTheFramesAndAreReported) {
    engine::Runtime rt(headless(1));
    auto& audio = engine::audio();
    // The music files are not there in this run: silence stands in and still fades.
    engine::SoundId menu = audio.load("audio/no-such-track.mp3");
    audio.setVolume(9, 0);
    audio.play(menu, 9, -1);
    audio.fade(9, 1, 300);
    // Half of the 300 ms fade, so the volume should be near 0.5. One frame moves it by 16.7 / 300,
    // about 0.056, and the tolerance allows for that much.
    rt.advance(150);
    EXPECT_NEAR(engine::musicVolumes()[9], 0.5, 0.06);
    // This takes the total to 350 ms, past the end of the fade: the volume must stop at exactly 1.
    rt.advance(200);
    EXPECT_EQ(engine::musicVolumes(), (engine::MusicVolumes{{9, 1.0}}));
    std::filesystem::remove_all(rt.options().documents);
}

TEST(ServicesInARun, AudioStartsEachRunQuiet) {
    {
        // The inner scope destroys this runtime before the next one is built. It leaves behind a
        // looping sound and a channel at 0.3, and neither may carry over.
        engine::Runtime rt(headless(1));
        engine::audio().play(engine::audio().load("audio/loop.mp3"), 10, -1);
        engine::audio().setVolume(10, 0.3);
        std::filesystem::remove_all(rt.options().documents);
    }
    engine::Runtime rt(headless(1));
    EXPECT_TRUE(engine::audio().loopingVolumes().empty());
    EXPECT_DOUBLE_EQ(engine::audio().volume(10), 1);
    std::filesystem::remove_all(rt.options().documents);
}

TEST(ServicesInARun, TheDocumentsFolderFollowsTheRun) {
    engine::Options o = headless(1);
    engine::Runtime rt(o);
    // The folder given in the options is the one the file service writes to, so the bare name
    // below must appear inside it.
    EXPECT_EQ(engine::files().documentsFolder(), std::filesystem::path(o.documents));
    ASSERT_TRUE(engine::files().write("open.txt", "true"));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(o.documents) / "open.txt"));
    std::filesystem::remove_all(o.documents);
}

} // namespace
