/*
 * Picks the analytics key, the content server's address and the store pages from the platform's
 * name and the start options. One platform test decides both the key and the store page, so the
 * two always agree on which group a platform belongs to.
 */
#include "core/settings.h"

#include <algorithm>
#include <cctype>

#include "engine/options.h"

namespace velmi {

namespace {

constexpr const char* kChiaveAndroidWindows = "V7MQ2K9XR4TB8NWC3HJD";
constexpr const char* kChiaveAltre = "B5TL8QZ2MX6RC9PKW4NF";

constexpr const char* kStoreAndroidWindows[2] = {
    "https://play.google.com/store/apps/details?id=it.brinelle.velmi.puzzle",
    "https://play.google.com/store/apps/details?id=it.brinelle.velmi.colors",
};
constexpr const char* kStoreAltre[2] = {
    "https://apps.apple.com/app/velmi-puzzle/id1000000001",
    "https://apps.apple.com/app/velmi-colors/id1000000002",
};

std::string minuscolo(std::string s) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

} // namespace

bool piattaformaAndroidWindows(const std::string& piattaforma) {
    const std::string p = minuscolo(piattaforma);
    return p == "android" || p == "windows" || p == "winphone";
}

std::string chiaveAnalytics(const std::string& piattaforma) {
    return piattaformaAndroidWindows(piattaforma) ? kChiaveAndroidWindows : kChiaveAltre;
}

std::string indirizzoServer() {
    const std::string& dato = engine::options().contentServer;
    std::string indirizzo = dato.empty() ? VELMI_CONTENT_SERVER : dato;
    // The paths in settings.h start with their own slash, so trailing ones go here: "host//"
    // becomes "host", and an address of slashes alone becomes empty.
    while (!indirizzo.empty() && indirizzo.back() == '/')
        indirizzo.pop_back();
    return indirizzo;
}

std::string percorsoPacchettoVideo(int w) {
    return "/velmi_brinelle/video" + std::to_string(w) + ".tar";
}

std::string indirizzoStore(int app, const std::string& piattaforma) {
    // Every number but 2 selects the first app, which keeps the index inside the two-entry tables.
    const int i = app == 2 ? 1 : 0;
    return piattaformaAndroidWindows(piattaforma) ? kStoreAndroidWindows[i] : kStoreAltre[i];
}

} // namespace velmi
