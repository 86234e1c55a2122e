// A monkey plays the game: thousands of random taps (half of them on things that listen), drags, back
// presses, suspends and resumes, tilts, turns and typing, from a new profile in every language. Whatever it
// does, the game neither crashes nor breaks a rule of the engine, and it gets past the title screen.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "core/schermate.h"
#include "engine/display.h"
#include "tests/harness/game_harness.h"

namespace velmi::test {
namespace {

using Tocco = engine::TouchEvent;

struct Giro {
    std::uint64_t seme;
    const char* lingua;
};

class Scimmia : public ::testing::TestWithParam<Giro> {};

TEST_P(Scimmia, PlaysAtRandomWithoutBreakingAnything) {
    // One documents folder for the whole run: when the monkey says yes to leaving, the game opens again on
    // the same profiles, as a player would reopen it.
    std::string cartella = (std::filesystem::temp_directory_path() / "velmi-scimmia-XXXXXX").string();
    ASSERT_NE(mkdtemp(cartella.data()), nullptr);
    HarnessOptions o;
    o.lang = GetParam().lingua;
    o.seed = GetParam().seme;
    o.documents = cartella;
    std::optional<GameHarness> gioco;
    gioco.emplace(o);
    std::mt19937_64 caso(GetParam().seme);
    auto tra = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(caso); };
    std::set<std::string> visti;
    for (int i = 0; i < 6000; ++i) {
        if (gioco->runtime().quitRequested()) {
            gioco.reset();
            gioco.emplace(o);
        }
        GameHarness& h = *gioco;
        const double k = tra(0, 1);
        if (k < 0.25) {
            // Something that listens, found on the display list, or failing that anywhere.
            std::vector<engine::DisplayObject::Bounds> attivi;
            for (const auto& ob : h.runtime().displayList())
                if (ob->hasTouchListener() && ob->effectiveVisible()) attivi.push_back(ob->contentBounds());
            if (!attivi.empty()) {
                const auto& b = attivi[static_cast<std::size_t>(tra(0, static_cast<double>(attivi.size())))];
                h.tap(b.x + tra(-10, 10), b.y + tra(-10, 10));
            } else {
                h.tap(tra(0, 1190), tra(0, 640));
            }
            visti.insert(schermataAttuale());
        } else if (k < 0.45) {
            h.tap(tra(-40, 1230), tra(-40, 680));
        } else if (k < 0.58) {
            double x = tra(0, 1190), y = tra(0, 640);
            h.touch(Tocco::Began, x, y);
            for (int m = static_cast<int>(tra(1, 9)); m > 0; --m) {
                x += tra(-150, 150), y += tra(-150, 150);
                h.touch(Tocco::Moved, x, y);
            }
            h.touch(tra(0, 1) < 0.8 ? Tocco::Ended : Tocco::Cancelled, x, y);
        } else if (k < 0.61) {
            h.key(engine::Key::Back);
        } else if (k < 0.63) {
            h.system(tra(0, 1) < 0.5 ? engine::SystemEvent::Suspend : engine::SystemEvent::Resume);
        } else if (k < 0.66) {
            h.tilt(tra(-1, 1));
        } else if (k < 0.67) {
            h.orientation(tra(0, 1) < 0.5 ? engine::Orientation::LandscapeLeft
                                          : engine::Orientation::LandscapeRight);
        } else if (k < 0.69) {
            const char* testi[] = {"Zoë",     "",     "Анна",
                                   "../../x", "%s%n", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"};
            h.type(testi[static_cast<int>(tra(0, 6))]);
            h.submit();
        } else {
            const double passi[] = {16, 50, 200, 1000, 3000};
            h.advance(passi[static_cast<int>(tra(0, 5))]);
        }
        ASSERT_EQ(h.contractErrors(), 0) << "after step " << i;
    }
    gioco.reset();
    std::filesystem::remove_all(cartella);
    EXPECT_GT(visti.size(), 2u) << "the monkey should get past the title screen";
    std::string elenco;
    for (const auto& v : visti)
        elenco += v + " ";
    std::printf("screens the monkey saw: %s\n", elenco.c_str());
}

INSTANTIATE_TEST_SUITE_P(Giri, Scimmia,
                         ::testing::Values(Giro{1, "it"}, Giro{2, "en"}, Giro{3, "ru"}, Giro{4, "tr"}),
                         [](const auto& info) { return std::string(info.param.lingua); });

} // namespace
} // namespace velmi::test
