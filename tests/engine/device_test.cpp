/*
 * Checks the engine's device services from the caller's side: model and platform, language, web
 * addresses, starting programs, the analytics log and quitting. Each test runs headless in its own
 * temporary folder, with the locale variables cleared, and changes settings by editing the
 * fixture's options and handing them to setOptions again. Effects are read back from the events
 * the engine records, or from files left in that folder.
 */
#include "engine/device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/detail/url_opener.h"
#include "engine/events.h"
#include "engine/files.h"
#include "engine/options.h"

namespace fs = std::filesystem;

namespace {

// Options, events and environment variables belong to the whole process, so the fixture sets them
// up before each test and restores the environment and default options afterwards.
class DeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/device-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        options.headless = true;
        options.documents = (dir / "docs").string();
        engine::setOptions(options);
        engine::resetEvents();
        for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
            // The value is copied into a string before unsetenv, which may invalidate the pointer
            // getenv returned.
            if (const char* value = std::getenv(v)) savedLocale.emplace_back(v, value);
            unsetenv(v);
        }
    }
    void TearDown() override {
        // Clearing comes first: a variable a test set but the process never had is not in
        // savedLocale, and would otherwise leak into later tests.
        for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"})
            unsetenv(v);
        for (auto& [name, value] : savedLocale)
            setenv(name.c_str(), value.c_str(), 1);
        engine::setOptions({});
        // With an error code, a failed removal does not throw out of TearDown.
        std::error_code error;
        fs::remove_all(dir, error);
    }
    // Edits here take effect only once passed to setOptions.
    engine::Options options;
    fs::path dir;
    std::vector<std::pair<std::string, std::string>> savedLocale;
};

TEST_F(DeviceTest, ModelPlatformAndSimulatorFlag) {
    EXPECT_EQ(engine::deviceModel(), "Desktop");
    EXPECT_EQ(engine::devicePlatform(), "Linux");
    EXPECT_FALSE(engine::isSimulator());
    options.model = "iPad";
    options.platform = "Android";
    engine::setOptions(options);
    EXPECT_EQ(engine::deviceModel(), "iPad");
    EXPECT_EQ(engine::devicePlatform(), "Android");
}

TEST_F(DeviceTest, LanguageComesFromTheLocaleUnlessGiven) {
    struct Case {
        const char* variable;
        const char* locale;
        const char* override;
        const char* expected;
    };
    // A locale yields its language part, so it_IT.UTF-8 gives "it"; C, POSIX or no locale gives
    // "en". A given language wins and comes back whole, not shortened.
    const Case cases[] = {
        {"LANG", "it_IT.UTF-8", "", "it"},
        {"LANG", "ru_RU", "", "ru"},
        {"LC_ALL", "tr_TR.UTF-8", "", "tr"},
        {"LANG", "C", "", "en"},
        {"LANG", "POSIX", "", "en"},
        {nullptr, nullptr, "", "en"},
        {"LANG", "de_DE.UTF-8", "", "de"}, // the game itself decides what it does not speak
        {"LANG", "ru_RU", "Italiano (Italia)", "Italiano (Italia)"}, // given exactly as typed
        {"LANG", "ru_RU", "tr", "tr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale ? c.locale : "(none)") + " / " + c.override);
        // Rows must not inherit from each other: LC_ALL=tr_TR.UTF-8 from the third row would still
        // be set in the fourth and, by the usual precedence, outrank its LANG=C.
        for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"})
            unsetenv(v);
        if (c.variable) setenv(c.variable, c.locale, 1);
        options.lang = c.override;
        engine::setOptions(options);
        EXPECT_EQ(engine::preferredLanguage(), c.expected);
    }
}

TEST_F(DeviceTest, OnlyWebAddressesAreOpenedAndReported) {
    struct Case {
        const char* url;
        bool accepted;
    };
    const Case cases[] = {
        {"https://example.org/store?id=12&lang=it", true},
        {"http://127.0.0.1:8080/velmi", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/app", false},
        {"market://details?id=app", false},
        {"--help", false},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"http://example.org/a b", false},
        {"http://example.org/\n--version", false},
        {"", false},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        EXPECT_EQ(engine::isWebAddress(c.url), c.accepted) << c.url;
        EXPECT_EQ(engine::openUrl(c.url), c.accepted) << c.url;
        if (c.accepted) expected.push_back(c.url);
    }
    // Accepted addresses are reported in order and exactly as given, capitals included; refused
    // ones leave no event.
    EXPECT_EQ(engine::takeEvents().urls, expected);
}

TEST_F(DeviceTest, ProgramsAreStartedWithoutAShell) {
    // Shell syntax in an argument stays text: the file gets that literal name and nothing else runs.
    fs::path literal = dir / "a; touch injected";
    ASSERT_TRUE(engine::spawnDetached({"touch", literal.string()}));
    // The program runs on its own after spawnDetached returns, so the file is awaited for up to
    // 200 × 10 ms, two seconds.
    for (int i = 0; i < 200 && !fs::exists(literal); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fs::exists(literal));
    EXPECT_FALSE(fs::exists(fs::current_path() / "injected"));
    EXPECT_FALSE(fs::exists(dir / "injected"));
    // A program that cannot be found, or an empty command, is reported to the caller as false.
    EXPECT_FALSE(engine::spawnDetached({"no-such-program-anywhere"}));
    EXPECT_FALSE(engine::spawnDetached({}));
}

TEST_F(DeviceTest, AnalyticsAppendsOneJsonLinePerEventWithoutTheKey) {
    engine::Analytics client;
    client.logEvent("BRINELLE/APP/EARLY"); // not started: nothing is sent
    client.start("K3Y-S3CR3T");
    EXPECT_EQ(client.key(), "K3Y-S3CR3T");
    // The quotes and line break in the last name must be escaped in the log, or one event would
    // spread over two lines and fail to parse.
    const std::vector<std::string> names = {"BRINELLE/APP/FIRSTOPEN", "BRINELLE/DEVICE/Desktop",
                                            "odd \"name\"\nwith a line break"};
    for (const std::string& name : names)
        client.logEvent(name);

    // The client is still alive here, so each event must have reached the file by the time
    // logEvent returns.
    std::ifstream log(dir / "docs" / "analytics.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("K3Y-S3CR3T"), std::string::npos);
    std::istringstream lines(text);
    std::vector<std::string> logged;
    for (std::string line; std::getline(lines, line);) {
        auto event = nlohmann::json::parse(line);
        EXPECT_TRUE(event["time"].is_number_integer());
        // The bound tells units apart: a present-day time in seconds has ten digits and would
        // fail.
        EXPECT_GT(event["time"].get<long long>(), 1600000000000LL); // milliseconds since 1970
        logged.push_back(event["name"]);
    }
    EXPECT_EQ(logged, names);
    EXPECT_EQ(engine::takeEvents().analytics, names);
}

TEST_F(DeviceTest, QuitIsReported) {
    EXPECT_FALSE(engine::takeEvents().quit);
    // The call returns and leaves a flag among the events, which is why the test can go on to read
    // it.
    engine::quit();
    EXPECT_TRUE(engine::takeEvents().quit);
}

} // namespace
