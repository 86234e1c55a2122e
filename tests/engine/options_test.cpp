// The command line: every flag with its value, and a clear line for anything wrong.
#include <gtest/gtest.h>

#include "engine/options.h"

namespace velmi::test {
namespace {

// Covers both spellings, "--seed 42" and "--assets=/tmp/a". The flags without a value must not
// swallow the word after them: --control follows --headless directly and still has to be set. The
// language holds a space and brackets and must come through whole, as one argument.
TEST(Options, EveryFlagWithItsValue) {
    const auto r = engine::parseOptions({"--headless",
                                         "--control",
                                         "--size",
                                         "800x600",
                                         "--seed",
                                         "42",
                                         "--documents",
                                         "/tmp/d",
                                         "--assets=/tmp/a",
                                         "--lang",
                                         "Italiano (Italia)",
                                         "--model",
                                         "iPad",
                                         "--platform",
                                         "Android",
                                         "--content-server",
                                         "http://127.0.0.1:8080",
                                         "--screenshot",
                                         "shot.png",
                                         "--run-ms",
                                         "1500.5",
                                         "--analytics-endpoint",
                                         "http://127.0.0.1:9/a"});
    ASSERT_EQ(r.error, "");
    const auto& o = r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.control);
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 600);
    // The seed is optional, and comparing it with a plain number is also false when it is empty,
    // so this checks presence and value together.
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.documents, "/tmp/d");
    EXPECT_EQ(o.assets, "/tmp/a");
    EXPECT_EQ(o.lang, "Italiano (Italia)");
    EXPECT_EQ(o.model, "iPad");
    EXPECT_EQ(o.platform, "Android");
    EXPECT_EQ(o.contentServer, "http://127.0.0.1:8080");
    EXPECT_EQ(o.screenshot, "shot.png");
    // 1500.5 has an exact binary form, so plain equality is enough.
    EXPECT_EQ(o.runMs, 1500.5);
    EXPECT_EQ(o.analyticsEndpoint, "http://127.0.0.1:9/a");
}

TEST(Options, DefaultsWithoutFlags) {
    const auto r = engine::parseOptions({});
    EXPECT_EQ(r.error, "");
    EXPECT_FALSE(r.help);
    EXPECT_FALSE(r.options.headless);
    EXPECT_EQ(r.options.width, 1280);
    EXPECT_EQ(r.options.height, 720);
    EXPECT_EQ(r.options.model, "Desktop");
    EXPECT_EQ(r.options.platform, "Linux");
    // No seed is a state of its own, distinct from a seed of 0.
    EXPECT_FALSE(r.options.seed.has_value());
    EXPECT_TRUE(engine::parseOptions({"--help"}).help);
}

TEST(Options, MistakesAnswerOneClearLine) {
    // Each case pairs the arguments with the start of the expected message. Some values look like
    // numbers but must be refused: a width of 0 or -5, twenty nines, which overflow even 64 bits,
    // and "nan", which the standard parsers accept as a floating-point value. "--documents=" gives
    // an empty value and "--lang" gives none at all, so their messages differ.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"-x"}, "unknown option \"-x\""},
        {{"--size"}, "missing value for --size"},
        {{"--size", "800"}, "--size wants WxH"},
        {{"--size", "0x600"}, "--size wants WxH"},
        {{"--size", "-5x600"}, "--size wants WxH"},
        {{"--size", "99999999999999999999x600"}, "--size wants WxH"},
        {{"--seed", "abc"}, "--seed wants a whole number"},
        {{"--seed", "-1"}, "--seed wants a whole number"},
        {{"--run-ms", "soon"}, "--run-ms wants a number"},
        {{"--run-ms", "-3"}, "--run-ms wants a number"},
        {{"--run-ms", "nan"}, "--run-ms wants a number"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--documents="}, "--documents wants a value"},
        {{"--lang"}, "missing value for --lang"},
    };
    for (const auto& [args, start] : cases) {
        const auto r = engine::parseOptions(args);
        // With position 0, rfind can match only at the very start: it returns 0 if the message
        // begins with the expected text and npos otherwise. A mistake that goes unnoticed leaves
        // the error empty, which gives npos and fails too. Text after the expected start is
        // allowed.
        EXPECT_EQ(r.error.rfind(start, 0), 0u) << args[0] << " -> " << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
}

} // namespace
} // namespace velmi::test
