// The `velmi` executable: a window by default; headless for scripts and tests, with the automation commands
// on standard input, or a screenshot after some game time.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "app/automation.h"
#include "app/game.h"
#include "engine/external_commands.h"

namespace {

// The player's settings file, read whole (it is a few lines): its options come before the command line's.
std::vector<std::string> settingsOfThePlayer() {
    const std::filesystem::path file = engine::playerSettingsFile();
    std::error_code error;
    if (file.empty() || !std::filesystem::is_regular_file(file, error) ||
        std::filesystem::file_size(file, error) > 64 * 1024)
        return {};
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string> skipped;
    auto args = engine::playerSettings(text, skipped);
    for (const auto& line : skipped)
        std::fprintf(stderr, "velmi: %s: skipped \"%s\" (settings: content-server, lang)\n", file.c_str(),
                     line.c_str());
    return args;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args = settingsOfThePlayer();
    args.insert(args.end(), argv + 1, argv + argc);
    const engine::ParsedOptions parsed = engine::parseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "velmi: %s\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.help) {
        std::fputs(engine::optionsHelp().c_str(), stdout);
        return 0;
    }
    if (parsed.version) {
        std::puts("velmi " VELMI_VERSION);
        return 0;
    }
    engine::Options o = parsed.options;
    o.rememberWindow = true;
    try {
        velmi::app::Game game(o);
        engine::Runtime& rt = game.runtime();
        // The same commands for a driver outside the program (a test driving the browser's page).
        engine::setCommandHandler(
            [&rt](const std::string& line) { return velmi::app::runCommand(rt, line).answer.dump(); });
        struct ForgetHandler {
            ~ForgetHandler() { engine::setCommandHandler({}); }
        } forget;
        if (!o.screenshot.empty()) {
            if (o.headless) {
                rt.advance(o.runMs);
            } else {
                rt.frame();
                while (rt.now() < o.runMs && !rt.quitRequested())
                    rt.frame();
            }
            if (!rt.screenshot(o.screenshot)) {
                std::fprintf(stderr, "velmi: cannot write the screenshot to \"%s\"\n", o.screenshot.c_str());
                return 1;
            }
            return 0;
        }
        if (o.control) {
            // Answers go out a line at a time, flushed, so a script can wait for each.
            std::string line;
            while (std::getline(std::cin, line)) {
                const auto result = velmi::app::runCommand(rt, line);
                std::cout << result.answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                          << std::endl;
                if (result.quit) break;
            }
            return 0;
        }
        if (o.headless) {
            // Without commands a headless run just plays for the time asked, or one frame.
            rt.advance(o.runMs > 0 ? o.runMs : engine::Runtime::frameMs);
            return 0;
        }
        rt.run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmi: %s\n", e.what());
        return 1;
    }
    return 0;
}
