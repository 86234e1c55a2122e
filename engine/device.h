#pragma once
// What the game may ask of the device: its model, platform and preferred language, whether it runs in a
// desktop simulator, keeping the screen awake, a buzz, opening a web address, the analytics client, and
// quitting.
#include <string>
#include <string_view>

namespace engine {

std::string deviceModel();    // --model, else "Desktop"
std::string devicePlatform(); // --platform, else "Linux"
// --lang exactly as given (it may be any text, "Italiano (Italia)"), else the language code of the user's
// locale ("it", "en", ...), and "en" when the locale names none.
std::string preferredLanguage();
// A desktop build is the real game, never the phone simulator.
inline bool isSimulator() {
    return false;
}

// Opens an http or https address in the desktop's browser (headless: only reported). Anything else (another
// scheme, no host, spaces or control characters) is refused and answers false.
bool openUrl(const std::string& url);
bool isWebAddress(std::string_view url);

// Keeps the screen from dimming or locking while the game asks (a level running), and lets it again when it
// stops asking: the browser's wake lock where there is one, taken again when the tab shows after being
// hidden. A desktop's screen saver is off while the game runs already, so there it is only reported.
void keepScreenAwake(bool awake);
bool screenKeptAwake();
// A short buzz of the phone, where the device can (the browser's vibration); reported to the automation
// interface everywhere.
void vibrate(int ms);

// Ends the run: reported to the automation interface, and the runtime's loop stops after this frame.
void quit();

// The usage-statistics client. Events recorded after start() go, one JSON line each ({"time": milliseconds
// since 1970, "name": ...}), to "analytics.log" in the documents folder, and to the automation interface;
// with
// --analytics-endpoint the log is posted there from the frame loop. The key stays in memory: it is never
// written anywhere.
class Analytics {
  public:
    void start(std::string key);
    bool started() const { return started_; }
    const std::string& key() const { return key_; }
    void logEvent(const std::string& name);

  private:
    std::string key_;
    bool started_ = false;
};
Analytics& analytics();

} // namespace engine
