// The automation interface, through the harness and through the real executable: a scripted session, its
// answers, the same states under the same seed, clear error lines, and a screenshot that is a real PNG.
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/display.h"
#include "engine/events.h"
#include "tests/app/processo.h"
#include "tests/harness/game_harness.h"

namespace velmi::test {
namespace {

// Width and height from a PNG's header, or 0 x 0 when the file is not a PNG.
std::pair<int, int> pngSize(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // The PNG layout fixes these 24 bytes: 8 of signature, 4 of chunk length, the chunk type IHDR
    // at 12, the width at 16 and the height at 20. A missing file or one shorter than that fails
    // the read and gives 0 x 0.
    std::array<unsigned char, 24> h{};
    if (!in.read(reinterpret_cast<char*>(h.data()), h.size())) return {0, 0};
    const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!std::equal(std::begin(signature), std::end(signature), h.begin()) ||
        std::string(&h[12], &h[16]) != "IHDR")
        return {0, 0};
    // PNG stores its numbers with the highest byte first. A height of 720 is the bytes 00 00 02
    // D0, so 2 << 8 | 208 gives 720 whatever the byte order of the machine.
    auto be = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
    return {be(16), be(20)};
}

TEST(Automation, StateHasEveryPartAndDrainsTheEventLog) {
    GameHarness game;
    game.advance(100);
    // One entry of each kind goes straight into the event log, so the test needs no screen that
    // would cause them.
    engine::recordSound(3);
    engine::recordAnalytics("PROVA");
    engine::recordUrl("https://example.org/");
    engine::recordVideo("video1.mp4");
    auto s = game.state();
    // The keys are checked with contains first, because operator[] on a json object that is not
    // const adds a missing key as null.
    for (const char* k : {"screen", "time", "globals", "events", "errors", "objects"})
        EXPECT_TRUE(s.contains(k)) << k;
    EXPECT_TRUE(s["screen"].is_string());
    EXPECT_TRUE(s["globals"].is_object());
    EXPECT_TRUE(s["objects"].is_array());
    // The clock may be off the requested 100 ms by up to one frame, 16.7 ms at 60 frames a second.
    EXPECT_NEAR(s["time"].get<double>(), 100, 1000.0 / 60);
    EXPECT_EQ(s["events"]["sounds"], nlohmann::json::array({3}));
    // Only the last analytics entry is compared, so entries logged earlier, during start-up, do
    // not matter here.
    EXPECT_EQ(s["events"]["analytics"].back(), "PROVA");
    EXPECT_EQ(s["events"]["urls"], nlohmann::json::array({"https://example.org/"}));
    EXPECT_EQ(s["events"]["videos"], nlohmann::json::array({"video1.mp4"}));
    EXPECT_EQ(s["events"]["quit"], false);

    // Recorded after the first state was taken, so the second one must show the quit and none of
    // the earlier sounds and analytics.
    engine::recordQuit();
    const auto again = game.state();
    EXPECT_TRUE(again["events"]["sounds"].empty()) << "only what happened since the last state";
    EXPECT_TRUE(again["events"]["analytics"].empty());
    EXPECT_EQ(again["events"]["quit"], true);
}

TEST(Automation, ObjectsAreListedInDrawingOrderInContentSpace) {
    GameHarness game;
    auto g = engine::newGroup();
    // The position, scale and alpha of the group all have to show up in what is reported for its
    // child further down.
    g->x = 100, g->y = 50, g->alpha = 0.5, g->xScale = 2;
    auto label = engine::newText(g.get(), "Ciao", 10, 0, 30);
    auto field = engine::newTextField(nullptr, 300, 300, 200, 40);
    field->setText("Anna");
    field->setTouchListener([](const engine::TouchEvent&) { return true; });
    // Made after the text field but inside the group. It must still be listed before the field,
    // which shows that the list follows the display tree and not the order of creation.
    auto hidden = engine::newRect(g.get(), 0, 0, 10, 10);
    hidden->isVisible = false;

    const auto objects = game.objects();
    std::vector<std::uint64_t> order;
    for (const auto& o : objects)
        order.push_back(o["id"]);
    const auto pos = [&](std::uint64_t id) {
        return std::find(order.begin(), order.end(), id) - order.begin();
    };
    EXPECT_LT(pos(g->id()), pos(label->id())) << "a group comes before its children";
    EXPECT_LT(pos(label->id()), pos(hidden->id()));
    EXPECT_LT(pos(hidden->id()), pos(field->id()));

    const auto t = game.findText("Ciao");
    ASSERT_TRUE(t);
    EXPECT_EQ((*t)["kind"], "text");
    EXPECT_EQ((*t)["parent"], g->id());
    // In content space the label's x is 100 + 10 * 2 = 120, its own offset stretched by the
    // group's xScale. The y stays 50 + 0, the width doubles, and the alpha is the group's 0.5
    // times the label's own.
    EXPECT_DOUBLE_EQ((*t)["x"].get<double>(), 120);
    EXPECT_DOUBLE_EQ((*t)["y"].get<double>(), 50);
    EXPECT_NEAR((*t)["width"].get<double>(), 2 * label->width(), 1e-3);
    EXPECT_DOUBLE_EQ((*t)["alpha"].get<double>(), 0.5);
    EXPECT_EQ((*t)["touch"], false);

    // A text field is found by what has been typed in it, just like a text object, and its
    // listener makes it report touch as true.
    const auto f = game.findText("Anna");
    ASSERT_TRUE(f);
    EXPECT_EQ((*f)["kind"], "textfield");
    EXPECT_EQ((*f)["touch"], true);
    const auto h =
        std::find_if(objects.begin(), objects.end(), [&](auto& o) { return o["id"] == hidden->id(); });
    EXPECT_EQ((*h)["visible"], false);
}

TEST(Automation, CommandsAnswerOneJsonObjectAndMistakesAnErrorLine) {
    GameHarness game;
    // Each line is paired with the expected value of ok. All of them run in one game from top to
    // bottom, so the order counts: a touch begins before it moves and ends, and the suspend is
    // followed by its resume. The refused lines include missing and surplus arguments, unknown
    // words, and values such as nan, -5 and 1e12 that read as numbers but are not accepted.
    const std::pair<const char*, bool> cases[] = {
        {"advance 250", true},
        {"tap 595 320", true},
        {"touch began 10 10", true},
        {"touch moved 20 20", true},
        {"touch ended 20 20", true},
        {"touch cancelled 20 20", true},
        {"key back", true},
        {"system suspend", true},
        {"system resume", true},
        {"tilt -0.25", true},
        {"orientation landscapeLeft", true},
        {"orientation landscapeRight", true},
        {"type Ciao a tutti", true},
        {"submit", true},
        {"", false},
        {"dance", false},
        {"advance", false},
        {"advance -5", false},
        {"advance soon", false},
        {"advance 1e12", false},
        {"tap 10", false},
        {"tap ten 10", false},
        {"touch pressed 1 1", false},
        {"touch began 1 1 1", false},
        {"key home", false},
        {"system sleep", false},
        {"tilt", false},
        {"tilt nan", false},
        {"orientation portrait", false},
        {"type", false},
        {"state now", false},
        {"screenshot", false},
    };
    for (const auto& [line, good] : cases) {
        const auto answer = game.command(line);
        ASSERT_TRUE(answer.is_object()) << line;
        EXPECT_EQ(answer["ok"], good) << line << " -> " << answer.dump();
        if (!good) {
            EXPECT_FALSE(answer["error"].get<std::string>().empty()) << line;
        }
    }
    // The state command is checked apart from the table because its answer is the state itself,
    // known by its parts.
    EXPECT_TRUE(game.command("state").contains("objects"));
}

TEST(Automation, TapIsBeganThenEightyMillisecondsThenEndedAtOnePoint) {
    GameHarness game;
    std::vector<std::pair<engine::TouchEvent, double>> seen;
    // The listener notes each event with the game's clock, not the machine's, so the delay
    // measured below does not depend on how fast the test runs.
    game.runtime().addTouchListener([&](const engine::TouchEvent& e) {
        seen.emplace_back(e, game.runtime().now());
        return false;
    });
    game.tap(400, 200);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first.phase, engine::TouchEvent::Began);
    EXPECT_EQ(seen[1].first.phase, engine::TouchEvent::Ended);
    EXPECT_EQ(seen[1].first.x, 400);
    EXPECT_EQ(seen[1].first.y, 200);
    EXPECT_GE(seen[1].second - seen[0].second, 80);
    // The end of the tap falls on a frame, so it may come up to two frames late: 80 + 33.3, just
    // over 113 ms.
    EXPECT_LT(seen[1].second - seen[0].second, 80 + 2 * 1000.0 / 60);
}

TEST(Automation, TheSameSeedAndCommandsGiveTheSameStates) {
    const std::vector<std::string> script = {"advance 700", "tap 595 320", "advance 1500", "key back",
                                             "advance 400", "tap 300 500", "advance 2000"};
    // Each call plays the whole script in a new game with the same seed. A state is taken after
    // every command, and since taking one empties the event log, each holds the events of its own
    // command and a difference points at the command that caused it.
    auto play = [&] {
        HarnessOptions o;
        o.seed = 77;
        GameHarness game(o);
        std::vector<nlohmann::json> states;
        for (const auto& line : script) {
            game.command(line);
            states.push_back(game.state());
        }
        return states;
    };
    const auto first = play();
    const auto second = play();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i], second[i]) << "after " << script[i];
}

TEST(Automation, ScreenshotIsARealPngAtTheWindowSize) {
    // One wide and one 4:3 window, so a picture with a fixed size or shape would fail at least one
    // of them.
    const std::pair<int, int> sizes[] = {{1280, 720}, {640, 480}};
    for (const auto& [w, h] : sizes) {
        HarnessOptions o;
        o.width = w;
        o.height = h;
        GameHarness game(o);
        game.advance(200);
        const auto file = game.documents() / "shot.png";
        EXPECT_EQ(game.command("screenshot " + file.string())["ok"], true);
        EXPECT_EQ(pngSize(file), std::make_pair(w, h));
    }
    // A folder that does not exist must give an answer with ok false, and the game has to survive
    // to give it.
    GameHarness game;
    EXPECT_EQ(game.command("screenshot /nonexistent-folder/x.png")["ok"], false);
}

TEST(Automation, EachGameGetsAFreshDocumentsFolderRemovedAfterwards) {
    std::filesystem::path first;
    {
        GameHarness game;
        first = game.documents();
        EXPECT_TRUE(std::filesystem::is_directory(first));
        // The file left here shows that a folder with something in it is removed too, when the
        // game goes out of scope at the end of this block.
        std::ofstream(first / "traccia.txt") << "x";
    }
    EXPECT_FALSE(std::filesystem::exists(first));
    GameHarness next;
    EXPECT_NE(next.documents(), first);
    EXPECT_FALSE(std::filesystem::exists(next.documents() / "traccia.txt"));
}

// The executable itself: flags, errors and a piped session.
std::string velmiPath() {
    return std::string(VELMI_BINARY_DIR) + "/velmi";
}

// The status is the raw value from pclose, not the exit code: 0 means a normal exit with code 0,
// while an exit code of 1 shows as 256 on Linux. Compare it with 0 only. It stays -1 when the
// command could not be started.
struct Run {
    int status;
    std::string out;
};
Run run(const std::string& args, const std::string& input = "") {
    // popen gives a pipe in one direction only, so the input goes through a file. The process id
    // in its name keeps test processes running side by side apart; within one process the calls
    // follow one another and reuse the name.
    const auto inFile =
        std::filesystem::temp_directory_path() / ("velmi-input-" + std::to_string(::getpid()));
    std::ofstream(inFile) << input;
    // Error output is merged into standard output, so callers see both in r.out and have to pick
    // out the lines they want.
    const std::string cmd = velmiPath() + " " + args + " < " + inFile.string() + " 2>&1";
    Run r{-1, {}};
    if (FILE* p = popen(cmd.c_str(), "r")) {
        std::array<char, 4096> buf{};
        while (std::size_t n = fread(buf.data(), 1, buf.size(), p))
            r.out.append(buf.data(), n);
        r.status = pclose(p);
    }
    std::filesystem::remove(inFile);
    return r;
}

TEST(Executable, HelpAndBadFlags) {
    ASSERT_TRUE(std::filesystem::exists(velmiPath())) << "the velmi executable is built beside the tests";
    const auto help = run("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* flag :
         {"--headless", "--control", "--size", "--seed", "--documents", "--assets", "--lang", "--model",
          "--platform", "--content-server", "--screenshot", "--run-ms"})
        EXPECT_NE(help.out.find(flag), std::string::npos) << flag;

    // An unknown flag, a size without its height, a seed that is not a number and a flag without
    // its value. Each must end the program with a failure and a single line that starts with its
    // name.
    for (const char* bad : {"--bogus", "--size 12", "--seed x", "--run-ms"}) {
        const auto r = run(bad);
        EXPECT_NE(r.status, 0) << bad;
        EXPECT_EQ(r.out.rfind("velmi: ", 0), 0u) << bad << ": " << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << bad << ": " << r.out;
    }
}

TEST(Executable, HeadlessControlSessionAndScreenshot) {
    const auto docs = std::filesystem::temp_directory_path() / ("velmi-exe-" + std::to_string(::getpid()));
    std::filesystem::create_directories(docs);
    // The assets folder is joined to the text before it by the compiler, so the macro has to be a
    // string literal.
    const std::string common = "--headless --documents " + docs.string() + " --assets " VELMI_TEST_ASSETS_DIR;
    // Five commands are sent but four answers are expected: the mistake in the second must not end
    // the session, and the advance after quit must not be answered.
    const auto r = run(common + " --control --seed 5", "advance 100\nbogus\nstate\nquit\nadvance 5\n");
    EXPECT_EQ(r.status, 0);
    std::vector<nlohmann::json> answers;
    std::istringstream lines(r.out);
    // The output also carries whatever was written as errors, so only lines that open a JSON
    // object are parsed.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] == '{') answers.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(answers.size(), 4u) << r.out << " (nothing after quit)";
    EXPECT_EQ(answers[0]["ok"], true);
    EXPECT_EQ(answers[1]["ok"], false);
    EXPECT_TRUE(answers[2].contains("objects"));
    EXPECT_EQ(answers[3]["ok"], true);

    const auto shot = docs / "exe.png";
    // No commands are sent this time: the run has to end by itself after its 300 ms and leave the
    // picture behind.
    const auto s = run(common + " --size 800x450 --screenshot " + shot.string() + " --run-ms 300");
    EXPECT_EQ(s.status, 0) << s.out;
    EXPECT_EQ(pngSize(shot), std::make_pair(800, 450));
    std::filesystem::remove_all(docs);
}

// The network and video libraries come with the first request and the first video, so the title screen's
// start-up maps none of them.
TEST(Executable, TheTitleScreenLoadsNeitherTheNetworkNorTheVideoLibraries) {
    const auto docs = std::filesystem::temp_directory_path() / ("velmi-maps-" + std::to_string(::getpid()));
    std::filesystem::create_directories(docs);
    Processo gioco({eseguibileVelmi(), "--headless", "--control", "--documents", docs.string(), "--assets",
                    cartellaAssets()});
    ASSERT_TRUE(gioco.avviato());
    ASSERT_TRUE(gioco.comando("advance 4000"));
    // Linux lists here every file mapped into a running process. It has to be read before quit is
    // sent, since the list is gone once the process has ended.
    std::ifstream maps("/proc/" + std::to_string(gioco.pid()) + "/maps");
    const std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    // Guards the checks below: if the list could not be read, the text would be empty and every
    // library would seem absent.
    ASSERT_NE(mapped.find("libSDL2"), std::string::npos) << "the maps of the game itself";
    for (const char* library : {"libcurl", "libvelmi_http", "libavcodec", "libvelmi_video"})
        EXPECT_EQ(mapped.find(library), std::string::npos) << library << " is loaded";
    gioco.comando("quit");
    EXPECT_EQ(gioco.aspetta(), 0);
    std::filesystem::remove_all(docs);
}

} // namespace
} // namespace velmi::test
