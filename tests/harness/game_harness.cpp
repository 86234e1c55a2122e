/*
 * Runs a whole game inside a test: the harness options become engine options, an app::Game is
 * built from them, and input, time and queries then all go to that game's one runtime. Input
 * mostly passes through the app functions of app/automation.h, while time, tilt and screenshots go
 * to the runtime directly. The find methods search a new JSON list of the objects at each call, so
 * what they return is a copy that does not follow later changes.
 */
#include "tests/harness/game_harness.h"

#include <cstdlib>
#include <system_error>

#include "app/automation.h"
#include "app/game.h"

namespace velmi::test {

namespace {
// mkdtemp writes the real name over the six X's, so the pattern must be a writable string and is
// itself the result.
std::filesystem::path freshFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmi-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
    return pattern;
}

// Searches from the back, so of several matches the last listed wins; hidden ones and those with
// alpha 0 are passed over.
std::optional<nlohmann::json> topMostVisible(const std::vector<nlohmann::json>& found) {
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        if ((*it)["visible"].get<bool>() && (*it)["alpha"].get<double>() > 0) return *it;
    return std::nullopt;
}
} // namespace

GameHarness::GameHarness(HarnessOptions o) {
    if (o.documents.empty()) {
        documents_ = freshFolder();
        // Only a folder made here is deleted at the end; one given by the test outlives the
        // harness.
        ownDocuments_ = true;
    } else {
        documents_ = o.documents;
    }
    engine::Options eo;
    eo.headless = !o.window;
    eo.width = o.width;
    eo.height = o.height;
    eo.seed = o.seed;
    eo.documents = documents_.string();
#ifdef VELMI_TEST_ASSETS_DIR
    eo.assets = o.assets.empty() ? std::string(VELMI_TEST_ASSETS_DIR) : o.assets;
#else
    eo.assets = o.assets;
#endif
    eo.lang = o.lang;
    eo.model = o.model;
    eo.platform = o.platform;
    game_ = std::make_unique<app::Game>(std::move(eo));
}

GameHarness::~GameHarness() {
    // The game is destroyed before its documents folder is removed.
    game_.reset();
    if (ownDocuments_) {
        // With an error code remove_all reports failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        std::filesystem::remove_all(documents_, ec);
    }
}

engine::Runtime& GameHarness::runtime() {
    return game_->runtime();
}
int GameHarness::contractErrors() const {
    return engine::contractErrors();
}

void GameHarness::advance(double ms) {
    runtime().advance(ms);
}
void GameHarness::touch(engine::TouchEvent::Phase phase, double x, double y) {
    app::touch(runtime(), phase, x, y);
}
void GameHarness::tap(double x, double y) {
    app::tap(runtime(), x, y);
}
void GameHarness::key(engine::Key k) {
    app::key(runtime(), k);
}
void GameHarness::system(engine::SystemEvent e) {
    app::systemEvent(runtime(), e);
}
void GameHarness::tilt(double g) {
    runtime().setTilt(g);
}
void GameHarness::orientation(engine::Orientation o) {
    app::orientation(runtime(), o);
}
void GameHarness::type(const std::string& utf8) {
    app::type(runtime(), utf8);
}
void GameHarness::submit() {
    app::submit(runtime());
}
nlohmann::json GameHarness::state() {
    return app::stateJson(runtime());
}
void GameHarness::resize(int width, int height) {
    command("resize " + std::to_string(width) + " " + std::to_string(height));
}

bool GameHarness::screenshot(const std::filesystem::path& file) {
    return runtime().screenshot(file.string());
}
nlohmann::json GameHarness::command(const std::string& line) {
    return app::runCommand(runtime(), line).answer;
}
nlohmann::json GameHarness::objects() {
    return app::objectsJson(runtime());
}

std::vector<nlohmann::json> GameHarness::findImages(const std::string& path) {
    std::vector<nlohmann::json> out;
    for (const auto& o : objects())
        if (o["image"] == path) out.push_back(o);
    return out;
}

std::vector<nlohmann::json> GameHarness::findTexts(const std::string& text) {
    std::vector<nlohmann::json> out;
    // The kind is tested first because reading a missing key from a const JSON object is
    // undefined.
    for (const auto& o : objects())
        if ((o["kind"] == "text" || o["kind"] == "textfield") && o["text"] == text) out.push_back(o);
    return out;
}

std::optional<nlohmann::json> GameHarness::findImage(const std::string& path) {
    return topMostVisible(findImages(path));
}

std::optional<nlohmann::json> GameHarness::findText(const std::string& text) {
    return topMostVisible(findTexts(text));
}

// True means the image was found and its position tapped, not that the object reacted.
bool GameHarness::tapImage(const std::string& path) {
    const auto o = findImage(path);
    if (!o) return false;
    tap((*o)["x"].get<double>(), (*o)["y"].get<double>());
    return true;
}

} // namespace velmi::test
