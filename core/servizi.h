#pragma once
// The two outside services every screen may call: analytics events and the story videos.
#include <string>

namespace velmi {

// Starts the analytics service with the key of this platform (start-up).
void avviaAnalytics();

// Records one analytics event ("BRINELLE/APP/REOPEN", ...) and writes its name to the console.
void analyticsFC(const std::string& evento);

// Plays a story video ("video3.mp4") from the documents folder, full screen and without controls, when the
// file is there; otherwise nothing happens. Nothing is reported back: the calling screen simply remains.
void avviaVideo(const std::string& nome);

} // namespace velmi
