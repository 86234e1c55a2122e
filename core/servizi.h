#pragma once
// The two outside services every screen may call: analytics events and the story videos.
#include <functional>
#include <string>

namespace velmi {

// Starts the analytics service with the key of this platform (start-up).
void avviaAnalytics();

// Records one analytics event ("BRINELLE/APP/REOPEN", ...) and writes its name to the console.
void analyticsFC(const std::string& evento);

// Plays a story video ("video3.mp4") full screen and without controls: the one downloaded into the
// documents folder, else the one that came with the game (video/ in its data folder). Without either
// nothing happens. Nothing is reported back: the calling screen simply remains.
void avviaVideo(const std::string& nome);
// The same with a call once it ends (or turns out unplayable); false, and no call, when there is no such
// video.
bool avviaVideo(const std::string& nome, std::function<void()> allaFine);
// Whether that video is on the device, downloaded or come with the game.
bool videoPresente(const std::string& nome);

} // namespace velmi
