#pragma once
// The game's build-time settings that name places outside it: the analytics keys, the content server and its
// online-check page, and the store pages of the two promoted apps. Screens read them from here only.
#include <string>

namespace velmi {

// Android and Windows builds use one analytics key, every other platform the other.
bool piattaformaAndroidWindows(const std::string& piattaforma);
std::string chiaveAnalytics(const std::string& piattaforma);

// The content server's address: --content-server (or the player's settings file, app/), else the one the
// build was given (-DVELMI_CONTENT_SERVER=URL), else none: nothing is downloaded, and the story videos are
// the ones that came with the game.
std::string indirizzoServer();
// The page the world map asks for to learn whether the server answers.
inline constexpr const char* kPaginaTestOnline = "/velmi_brinelle/online.html";
// The video pack of world w (1..6).
std::string percorsoPacchettoVideo(int w);
// The SHA-256 of every pack, published beside them.
inline constexpr const char* kListaDigest = "/velmi_brinelle/SHA256SUMS";

// The store page of promoted app 1 or 2 on this platform.
std::string indirizzoStore(int app, const std::string& piattaforma);

} // namespace velmi
