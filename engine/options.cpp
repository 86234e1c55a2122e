/*
 * Turns command-line arguments and the text of the player's settings file into one Options value,
 * holds that value for the rest of the engine, and finds the assets folder. playerSettings
 * rewrites the file's lines as "--name=value" arguments, the same form parseOptions reads, so both
 * sources can go through one parser. parseOptions only returns its result: nothing reaches
 * options() until setOptions is called with it. assetsDir and assetPath read that stored value, so
 * they need setOptions first if an assets folder was given.
 */
#include "engine/options.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <SDL.h>

namespace engine {

namespace {
Options current;

// Succeeds only if the whole string is digits that fit 64 bits: "12a" stops at the "a", "-1" has
// no unsigned reading, and a number too large sets ec. On "12a" out already holds 12, so callers
// must go by the result.
bool parseUnsigned(const std::string& s, std::uint64_t& out) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// Splits at the first "x": "1280x720" gives 1280 and 720, while "1280x720x2" fails because "720x2"
// is not a number. w and h are written only once both halves pass, so a refused size leaves them
// as they were.
bool parseSize(const std::string& s, int& w, int& h) {
    const auto x = s.find('x');
    std::uint64_t a = 0, b = 0;
    if (x == std::string::npos || !parseUnsigned(s.substr(0, x), a) || !parseUnsigned(s.substr(x + 1), b))
        return false;
    // Anything smaller than a thumbnail or larger than any screen is a typing error.
    if (a < 16 || b < 16 || a > 16384 || b > 16384) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

// Plain decimal or exponent notation, as std::from_chars reads it (no space, no "+" in front, no hex),
// through strtod: the browser build's C++ library has no floating-point from_chars. The game keeps the "C"
// locale.
bool parseMs(const std::string& s, double& out) {
    // The character list also shuts out "inf" and "nan", which strtod would accept.
    if (s.empty() || s[0] == '+' || s.find_first_not_of("0123456789.eE+-") != std::string::npos) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // The end check refuses leftovers such as "1e5e", isfinite refuses an overflow such as
    // "1e999", and the last test refuses "-5", whose minus sign the character list lets through.
    return end == s.c_str() + s.size() && std::isfinite(out) && out >= 0;
}
} // namespace

// The defaults quoted here are typed by hand and repeat the initial values in Options, as the
// settings names repeat the list in playerSettings; change them together.
std::string optionsHelp() {
    return "Usage: velmi [options]\n"
           "The World of Velmi, a chain-matching puzzle: link touching pieces of one shape into chains "
           "across\n"
           "seven underwater worlds. Escape is back, F11 or Alt+Enter full screen.\n"
           "\n"
           "Options:\n"
           "  --headless              run without a window; time is simulated, 1000/60 ms a frame\n"
           "  --control               read one command a line on standard input, answer each with one JSON "
           "line\n"
           "  --size WxH              window or headless size in pixels (default 1280x720)\n"
           "  --seed N                seed of the random generator (default: from the clock)\n"
           "  --documents DIR         documents folder (default: the per-user folder)\n"
           "  --assets DIR            assets folder (default: \"assets\" beside the executable, or\n"
           "                          ../share/<program name> from it once installed)\n"
           "  --lang CODE             language, or a locale name (default: from the system)\n"
           "  --model NAME            device model (default Desktop)\n"
           "  --platform NAME         platform name (default Linux)\n"
           "  --content-server URL    address of the video pack server\n"
           "  --analytics-endpoint URL  where analytics events are sent\n"
           "  --screenshot FILE       write a PNG after --run-ms of game time, then exit\n"
           "  --run-ms MS             game time before the screenshot (default 0)\n"
           "  --verbose               also write the analytics events on standard error\n"
           "  --version               the version of the game\n"
           "  --help                  this text\n"
           "\n"
           "Commands with --control:\n"
           "  advance MS, touch began|moved|ended|cancelled X Y, tap X Y, key back, system\n"
           "  suspend|resume|focuslost, tilt G, orientation landscapeRight|landscapeLeft, type TEXT, "
           "submit,\n"
           "  state, screenshot FILE, quit\n"
           "\n"
           "Files:\n"
           "  ~/.local/share/velmi/   saves, downloaded videos, analytics.log and window.txt (the window's\n"
           "                          size, place and full screen), unless --documents names another folder\n"
           "  ~/.config/velmi/velmi.conf\n"
           "                          settings for every start, one \"name = value\" a line: content-server\n"
           "                          (the video packs' host), lang\n";
}

// Stops at the first mistake with error set, leaving options filled only up to that point, so
// error has to be checked before the rest is used. --help and --version do not stop the loop. A
// repeated option overwrites the earlier one, so the order of args decides which wins.
ParsedOptions parseOptions(const std::vector<std::string>& args) {
    ParsedOptions r;
    Options& o = r.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i], value;
        bool inlineValue = false;
        // Only the first "=" splits, so "--lang=a=b" gives the value "a=b". An argument without
        // the two dashes is left whole.
        if (auto eq = flag.find('='); flag.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = flag.substr(eq + 1);
            flag = flag.substr(0, eq);
            inlineValue = true;
        }
        // Captures i by reference: taking the next argument advances the loop past it. That
        // argument is taken as it stands, even if it starts with dashes.
        auto takeValue = [&]() -> bool {
            if (inlineValue) return true;
            if (i + 1 >= args.size()) {
                r.error = "missing value for " + flag;
                return false;
            }
            value = args[++i];
            return true;
        };
        // Tests inlineValue and not value, so "--headless=" is refused too.
        auto noValue = [&]() -> bool {
            if (inlineValue) r.error = flag + " takes no value";
            return !inlineValue;
        };
        if (flag == "--help" || flag == "-h") {
            if (!noValue()) return r;
            r.help = true;
        } else if (flag == "--version") {
            if (!noValue()) return r;
            r.version = true;
        } else if (flag == "--headless") {
            if (!noValue()) return r;
            o.headless = true;
        } else if (flag == "--control") {
            if (!noValue()) return r;
            o.control = true;
        } else if (flag == "--verbose") {
            if (!noValue()) return r;
            o.verbose = true;
        } else if (flag == "--size") {
            if (!takeValue()) return r;
            if (!parseSize(value, o.width, o.height)) {
                r.error = "--size wants WxH in pixels, e.g. 1280x720, not \"" + value + "\"";
                return r;
            }
            o.sizeGiven = true;
        } else if (flag == "--seed") {
            if (!takeValue()) return r;
            std::uint64_t seed = 0;
            if (!parseUnsigned(value, seed)) {
                r.error = "--seed wants a whole number, not \"" + value + "\"";
                return r;
            }
            // An optional, so that "--seed 0" counts as a given seed; the shared generator falls
            // back to the clock only when none is set.
            o.seed = seed;
        } else if (flag == "--run-ms") {
            if (!takeValue()) return r;
            if (!parseMs(value, o.runMs)) {
                r.error = "--run-ms wants a number of milliseconds, not \"" + value + "\"";
                return r;
            }
        } else {
            std::string* target = flag == "--documents"            ? &o.documents
                                  : flag == "--assets"             ? &o.assets
                                  : flag == "--lang"               ? &o.lang
                                  : flag == "--model"              ? &o.model
                                  : flag == "--platform"           ? &o.platform
                                  : flag == "--content-server"     ? &o.contentServer
                                  : flag == "--screenshot"         ? &o.screenshot
                                  : flag == "--analytics-endpoint" ? &o.analyticsEndpoint
                                                                   : nullptr;
            // Checked before a value is taken, so an unknown option at the end of the line is
            // reported as unknown and not as missing its value.
            if (!target) {
                r.error = "unknown option \"" + flag + "\" (try --help)";
                return r;
            }
            if (!takeValue()) return r;
            // An empty string in several of these fields means "use the default", so "--lang=" is
            // refused.
            if (value.empty()) {
                r.error = flag + " wants a value";
                return r;
            }
            *target = value;
        }
    }
    return r;
}

// Only absolute folders count; an unset, empty or relative variable falls through to the next
// choice. With neither usable the path is empty, which callers must expect.
std::filesystem::path playerSettingsFile() {
    namespace fs = std::filesystem;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config == '/') return fs::path(config) / "velmi" / "velmi.conf";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return fs::path(home) / ".config" / "velmi" / "velmi.conf";
    return {};
}

// " lang = it " becomes "--lang=it". Refused lines are appended to skipped, trimmed, without
// clearing what it held.
std::vector<std::string> playerSettings(const std::string& text, std::vector<std::string>& skipped) {
    // Limits what the file can set: a line such as "control = 1" goes to skipped.
    static const char* const allowed[] = {"content-server", "lang"};
    // Trimming "\r" lets files with Windows line endings read the same.
    auto trim = [](std::string s) {
        const auto a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
        return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
    };
    std::vector<std::string> args;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = trim(text.substr(start, end - start));
        // After a last line with no newline this passes text.size(), which ends the loop.
        start = end + 1;
        // "#" marks a comment only at the start of a line; later in the line it stays part of the
        // value.
        if (line.empty() || line[0] == '#') continue;
        const auto eq = line.find('=');
        // A line without "=" is all name with an empty value, so even a bare "lang" ends up in
        // skipped.
        const std::string name = eq == std::string::npos ? line : trim(line.substr(0, eq));
        const std::string value = eq == std::string::npos ? std::string() : trim(line.substr(eq + 1));
        const bool known = std::find(std::begin(allowed), std::end(allowed), name) != std::end(allowed);
        if (!known || value.empty()) {
            skipped.push_back(line);
            continue;
        }
        args.push_back("--" + name + "=" + value);
    }
    return args;
}

// The reference is to the stored object itself, so one kept across setOptions shows the new
// values.
const Options& options() {
    return current;
}
void setOptions(Options o) {
    current = std::move(o);
}

// A folder given in the options is looked up on each call, but the search below runs once and its
// answer is kept for the life of the process.
std::string assetsDir() {
    if (!current.assets.empty()) return current.assets;
    // A build keeps the assets in "assets" beside the executable; an installed game keeps them where Linux
    // keeps a program's data, ../share/<program name> from its bin/ folder. Found from the executable's
    // place, so an installed copy runs from anywhere it was unpacked.
    static const std::string found = [] {
        namespace fs = std::filesystem;
        fs::path base;
        // SDL may return null, which leaves base empty and the paths relative to the working
        // directory. The string belongs to the caller and goes back through SDL_free.
        if (char* path = SDL_GetBasePath()) {
            base = path;
            SDL_free(path);
        }
        std::error_code error;
        fs::path beside = base / "assets";
        // From /opt/velmi/bin/ and a program called velmi this gives /opt/velmi/share/velmi. The
        // name is the one the program was started by, so renaming the executable changes the
        // folder looked for.
        fs::path installed = (base / ".." / "share" / program_invocation_short_name).lexically_normal();
        // The error argument makes a failed lookup count as "no" instead of throwing. The folder
        // beside the executable wins if both exist, and is also the answer if neither does.
        if (!fs::is_directory(beside, error) && fs::is_directory(installed, error)) return installed.string();
        return beside.string();
    }();
    return found;
}

std::string assetPath(const std::string& relative) {
    std::string dir = assetsDir();
    // Lets "--assets data" and "--assets data/" give the same path.
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir + relative;
}

} // namespace engine
