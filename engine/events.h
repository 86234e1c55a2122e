#pragma once
// What the game played, logged, opened and started, kept for the automation interface's `state` and
// drained by it: each `state` reports what happened since the previous one.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {

void recordSound(int effect);
void recordAnalytics(std::string name);
void recordUrl(std::string url);
void recordVideo(std::string name);
void recordQuit();
void recordVibration(int ms);

// Music channel volumes now (channel number -> 0..1); the audio service provides them.
using MusicVolumes = std::map<int, double>;
void setMusicVolumesProvider(std::function<MusicVolumes()> provider);
MusicVolumes musicVolumes();

struct EventLog {
    std::vector<int> sounds;
    std::vector<std::string> analytics, urls, videos;
    std::vector<int> vibrations; // each buzz's length in ms
    bool quit = false;
};
// What was recorded since the last call, emptying the log (quit stays true once asked).
EventLog takeEvents();
// Forgets everything, for a fresh run.
void resetEvents();

} // namespace engine
