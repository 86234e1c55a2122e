// The text table loader: the three forms of value, the fallback for a missing key, and damaged files.
#include "toolkit/base/testi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/random.h"
#include "tests/toolkit/headless.h"

namespace velmi {
namespace {

// Six entries covering the three forms of value: plain text, a script of steps, and a line as
// number, pair and text. The line [2, [1, 3], "Where are we?"] must read back flattened as {2, 1,
// 3, "Where are we?"}.
constexpr const char* kTabella = R"({
  "testo0001": "What is your Velmi Nickname?",
  "testo_help_0003": "Bombs",
  "testo0058": "",
  "dialogo_1_1": [["testo", 1], ["testo", 2], ["trans", 1]],
  "testo_dialogo_1_1_1": [2, [1, 3], "Where are we?"],
  "testo_dialogo_1_1_2": [1, [0, 3], "Ещё немного…"]
})";

class TestiTest : public test::Headless {
  protected:
    // A test that provokes reports sets erroriAttesi to their exact number. The others leave it at
    // 0, so an unexpected report fails them even when their own checks pass.
    void TearDown() override { EXPECT_EQ(engine::contractErrors(), erroriAttesi); }
    int erroriAttesi = 0;
};

TEST_F(TestiTest, ReadsTextsScriptsAndLinesAsTyped) {
    TabellaTesti t;
    ASSERT_TRUE(t.caricaDaJson(kTabella));
    EXPECT_EQ(t.size(), 6u);
    EXPECT_EQ(t["testo0001"], "What is your Velmi Nickname?");
    EXPECT_EQ(t.numerato("testo_help_", 3), "Bombs");
    // An entry holding "" and a missing key read the same through [], and only contiene tells them
    // apart.
    EXPECT_TRUE(t.contiene("testo0058"));
    EXPECT_EQ(t["testo0058"], "");
    EXPECT_EQ(t.dialogo(1, 1), (std::vector<PassoDialogo>{{"testo", 1}, {"testo", 2}, {"trans", 1}}));
    EXPECT_EQ(t.rigaDialogo(1, 1, 1), (RigaDialogo{2, 1, 3, "Where are we?"}));
    EXPECT_EQ(t.rigaDialogo(1, 1, 2), (RigaDialogo{1, 0, 3, "Ещё немного…"}));
}

TEST_F(TestiTest, MissingKeysReadEmptyAndAreReported) {
    TabellaTesti t;
    ASSERT_TRUE(t.caricaDaJson(kTabella));
    EXPECT_EQ(t["testo0017"], "");
    EXPECT_EQ(t["dialogo_1_1"], ""); // a script is no text
    EXPECT_TRUE(t.dialogo(7, 3).empty());
    EXPECT_FALSE(t.rigaDialogo(1, 1, 9).has_value());
    // One report for each of the four reads above: an absent text, a script read as text, an
    // absent script and an absent line.
    erroriAttesi = 4;
}

TEST_F(TestiTest, DamagedTablesLeaveAnEmptyTableAndOddEntriesAreLeftOut) {
    const char* danneggiate[] = {"", "{", "[1, 2]", "\"testo\"", "{\"testo0001\": \"a\",", "\xFF\xFE{}"};
    for (const char* json : danneggiate) {
        TabellaTesti t;
        // Filled first, so the checks below prove that a failed load also drops what an earlier
        // load had put in.
        ASSERT_TRUE(t.caricaDaJson(kTabella));
        EXPECT_FALSE(t.caricaDaJson(json)) << json;
        EXPECT_TRUE(t.empty()) << json;
    }
    TabellaTesti t;
    // Four of the five entries have the wrong shape: a number, a step without its number, a pair
    // of one, and a null. The load still succeeds and keeps testo0001 alone.
    ASSERT_TRUE(t.caricaDaJson(R"({"testo0001": "ok", "testo0002": 5, "dialogo_1_1": [["testo"]],
                                   "testo_dialogo_1_1_1": [2, [1], "x"], "testo0003": null})"));
    EXPECT_EQ(t.size(), 1u);
    EXPECT_EQ(t["testo0001"], "ok");
}

// A table damaged byte by byte loads what it still can, or nothing, and never more than it held.
TEST_F(TestiTest, MutatedTablesNeverBreakTheLoader) {
    // The fixed seed repeats the same damage on every run, so a failing round can be reproduced.
    engine::Random casuale(7);
    const std::string originale = kTabella;
    for (int prova = 0; prova < 1000; ++prova) {
        std::string json = originale;
        for (int colpi = casuale.integer(1, 6); colpi > 0; --colpi) {
            const auto dove = static_cast<std::size_t>(casuale.integer(0, static_cast<int>(json.size()) - 1));
            switch (casuale.integer(0, 2)) {
            case 0:
                json[dove] = static_cast<char>(casuale.integer(0, 255));
                break;
            case 1:
                json.erase(dove, 1);
                break;
            default:
                json.resize(dove);
                break;
            }
            // Leaves the loop of hits, since an empty string has no position for the next one to
            // strike: the upper bound above would be -1.
            if (json.empty()) break;
        }
        TabellaTesti t;
        const bool letta = t.caricaDaJson(json);
        EXPECT_LE(t.size(), 7u);
        if (!letta) {
            EXPECT_TRUE(t.empty());
        }
    }
}

TEST_F(TestiTest, LoadsTheTableOfTheLanguageFromTheAssetsFolder) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto cartella =
        std::filesystem::temp_directory_path() / ("velmi_testi_" + std::to_string(::getpid()));
    std::filesystem::create_directories(cartella);
    // Each stream is a temporary, closed at the end of its statement, so the files are complete
    // before any table is loaded.
    std::ofstream(cartella / "testi_velmi_en.json") << R"({"testo0002": "New"})";
    std::ofstream(cartella / "testi_velmi_ru.json") << R"({"testo0002": "Новый"})";
    std::ofstream(cartella / "testi_velmi_tr.json") << R"({"testo0002": )"; // cut short
    auto opzioni = test::opzioniHeadless();
    opzioni.assets = cartella.string();
    // Destroys the fixture's runtime before the next is built. Assigning directly would have both
    // alive for a moment.
    rt.reset();
    rt = std::make_unique<engine::Runtime>(opzioni);

    // Neither "de" nor "it" has a file here, yet only "de" falls back to English. The damaged "tr"
    // fails as well instead of falling back.
    const struct {
        const char* lingua;
        bool letta;
        const char* testo;
    } casi[] = {{"ru", true, "Новый"},  {"en", true, "New"}, {"de", true, "New"},
                {"../en", true, "New"}, {"tr", false, ""},   {"it", false, ""}};
    for (const auto& c : casi) {
        TabellaTesti t;
        EXPECT_EQ(t.carica(c.lingua), c.letta) << c.lingua;
        // Asks contiene first because reading a missing key is reported, and this test expects no
        // reports.
        EXPECT_EQ(t.contiene("testo0002") ? t["testo0002"] : "", c.testo) << c.lingua;
    }
    std::filesystem::remove_all(cartella);
}

} // namespace
} // namespace velmi
