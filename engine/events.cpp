/*
 * Gathers what the game did into one log, in call order within each list, until takeEvents() hands
 * it over. Music volumes are not logged but asked of the provider at each call.
 */
#include "engine/events.h"

namespace engine {

namespace {
EventLog pending;
bool quitAsked = false;
std::function<MusicVolumes()> volumes;
} // namespace

void recordSound(int effect) {
    pending.sounds.push_back(effect);
}
void recordAnalytics(std::string name) {
    pending.analytics.push_back(std::move(name));
}
void recordUrl(std::string url) {
    pending.urls.push_back(std::move(url));
}
void recordVideo(std::string name) {
    pending.videos.push_back(std::move(name));
}
void recordVibration(int ms) {
    pending.vibrations.push_back(ms);
}
void recordQuit() {
    quitAsked = true;
}

void setMusicVolumesProvider(std::function<MusicVolumes()> provider) {
    volumes = std::move(provider);
}
MusicVolumes musicVolumes() {
    return volumes ? volumes() : MusicVolumes{};
}

EventLog takeEvents() {
    EventLog out = std::move(pending);
    // A moved-from log has unspecified contents, so a new one replaces it; quitAsked stays outside
    // to outlast this.
    pending = EventLog{};
    out.quit = quitAsked;
    return out;
}

void resetEvents() {
    pending = EventLog{};
    quitAsked = false;
    volumes = nullptr;
}

} // namespace engine
