// The `velmi` executable: a window by default; headless for scripts and tests, with the automation commands
// on standard input, or a screenshot after some game time.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/automation.h"
#include "app/game.h"
#include "engine/external_commands.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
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
    const engine::Options& o = parsed.options;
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
