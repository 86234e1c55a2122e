/*
 * Answers the game's questions about the device and passes on its requests. Model, platform and
 * language come from the run's options first, then from a fixed name or the user's locale.
 * Vibrations and quitting are recorded before they are acted on, and the screen-awake wish is
 * remembered here.
 */
#include "engine/device.h"

#include <SDL.h>

#include <cctype>
#include <cstdlib>

#include "engine/detail/device_feedback.h"
#include "engine/events.h"
#include "engine/options.h"
#include "engine/runtime.h"

namespace engine {

namespace {

// "it_IT.UTF-8", "it-IT", "it" -> "it"; "C" and "POSIX" name no language.
std::string languageOf(const char* locale) {
    if (!locale) return {};
    std::string code;
    for (const char* c = locale; *c && std::isalpha(static_cast<unsigned char>(*c)); ++c)
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    // Only codes of two or three letters pass, so "fil_PH" gives "fil" while an empty or longer
    // word gives nothing.
    if (code == "c" || code == "posix" || code.size() < 2 || code.size() > 3) return {};
    return code;
}

std::string localeLanguage() {
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        // With no locales SDL's list starts at its null terminator, which languageOf() turns into
        // an empty code, so the environment is asked next.
        std::string code = languageOf(locales[0].language);
        SDL_free(locales);
        if (!code.empty()) return code;
    }
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return languageOf(value); // the first one set decides, as for the C library
    }
    return {};
}

} // namespace

std::string deviceModel() {
    return options().model.empty() ? "Desktop" : options().model;
}

std::string devicePlatform() {
    return options().platform.empty() ? "Linux" : options().platform;
}

std::string preferredLanguage() {
    if (!options().lang.empty()) return options().lang;
    std::string code = localeLanguage();
    return code.empty() ? "en" : code;
}

namespace {
bool awakeAsked = false;
} // namespace

void keepScreenAwake(bool awake) {
    // The platform hears only of changes; a repeated wish stops here.
    if (awake == awakeAsked) return;
    awakeAsked = awake;
    detail::platformKeepScreenAwake(awake);
}

bool screenKeptAwake() {
    return awakeAsked;
}

void vibrate(int ms) {
    if (ms <= 0) return;
    recordVibration(ms);
    detail::platformVibrate(ms);
}

void quit() {
    recordQuit();
    if (hasRuntime()) runtime().requestQuit();
}

} // namespace engine
