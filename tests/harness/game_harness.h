#pragma once
// Boots the whole game headless inside the test process, with a fresh documents folder that is removed
// afterwards, and drives it the way a player does: time, touches, keys, typing. The verbs are those of the
// automation interface.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/runtime.h"

namespace velmi::app {
class Game;
}

namespace velmi::test {

struct HarnessOptions {
    std::string lang; // empty: the default of the machine
    std::string model = "Desktop";
    std::string platform = "Linux";
    std::optional<std::uint64_t> seed = 1; // a fixed seed: tests repeat themselves
    int width = 1280, height = 720;
    std::string assets;              // empty: the generated assets of the build
    std::filesystem::path documents; // empty: a fresh temporary folder, removed afterwards
    bool window = false;             // a real window on the display DISPLAY names (the window tests' Xvfb)
};

class GameHarness {
  public:
    explicit GameHarness(HarnessOptions options = {});
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    void advance(double ms);
    void touch(engine::TouchEvent::Phase phase, double x, double y);
    void tap(double x, double y);
    void key(engine::Key key = engine::Key::Back);
    void system(engine::SystemEvent e);
    void tilt(double gravityX);
    void orientation(engine::Orientation o);
    void type(const std::string& utf8);
    void submit();
    // The window takes another size, as a player dragging its edge or pressing F11 would give it.
    void resize(int width, int height);
    // The automation interface's state; events are those since the previous call.
    nlohmann::json state();
    bool screenshot(const std::filesystem::path& file);
    // A command line of the text protocol, answered as the executable answers it.
    nlohmann::json command(const std::string& line);

    // The display list now, without touching the event log.
    nlohmann::json objects();
    // Every object showing this image (frame images: the frame shown) or this text, in drawing order.
    std::vector<nlohmann::json> findImages(const std::string& path);
    std::vector<nlohmann::json> findTexts(const std::string& text);
    // The top-most visible one, if any.
    std::optional<nlohmann::json> findImage(const std::string& path);
    std::optional<nlohmann::json> findText(const std::string& text);
    // Taps the centre of the top-most visible object showing the image; false when there is none.
    bool tapImage(const std::string& path);

    const std::filesystem::path& documents() const { return documents_; }
    engine::Runtime& runtime();
    int contractErrors() const;

  private:
    std::filesystem::path documents_;
    bool ownDocuments_ = false;
    std::unique_ptr<app::Game> game_;
};

} // namespace velmi::test
