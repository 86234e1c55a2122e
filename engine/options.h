#pragma once
// The command-line options of the executable, reachable by every engine service.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct Options {
    bool headless = false;
    bool control = false; // automation commands on standard input
    int width = 1280, height = 720;
    std::optional<std::uint64_t> seed;
    std::string documents; // empty: the per-user folder
    std::string assets;    // empty: "assets" beside the executable, or ../share/<program name> from it
    std::string lang;      // empty: from the locale
    std::string model = "Desktop";
    std::string platform = "Linux";
    std::string contentServer; // empty: the built-in address
    std::string screenshot;    // write this PNG after runMs of game time, then exit
    double runMs = 0;
    std::string analyticsEndpoint;
    // Headless, the network keeps step with the simulated clock (engine/http.h). A test that holds a
    // server's answer to look at the game meanwhile lets it run in real time beside the clock instead.
    bool networkInRealTime = false;
};

struct ParsedOptions {
    Options options;
    bool help = false;
    bool version = false;
    std::string error; // one clear line when the command line is wrong
};
ParsedOptions parseOptions(const std::vector<std::string>& args); // without the program name
std::string optionsHelp();

// The options of the running game (defaults before any are set).
const Options& options();
void setOptions(Options options);

// The assets folder, and a path under it: assetPath("image/home/bolla.png").
std::string assetsDir();
std::string assetPath(const std::string& relative);

} // namespace engine
