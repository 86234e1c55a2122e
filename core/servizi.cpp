#include "core/servizi.h"

#include <filesystem>
#include <iostream>
#include <optional>

#include "core/settings.h"
#include "engine/device.h"
#include "engine/files.h"
#include "engine/options.h"
#include "engine/video.h"

namespace velmi {

void avviaAnalytics() {
    engine::analytics().start(chiaveAnalytics(engine::devicePlatform()));
}

void analyticsFC(const std::string& evento) {
    // The event goes to the log in the documents folder; the console shows it when asked (--verbose).
    if (engine::options().verbose) std::clog << "analytics: " << evento << '\n';
    engine::analytics().logEvent(evento);
}

namespace {

// Videos that come with the game lie in video/ of its data folder.
std::optional<std::filesystem::path> videoDelGioco(const std::string& nome) {
    std::error_code errore;
    std::filesystem::path file = engine::assetPath("video/" + nome);
    if (!std::filesystem::is_regular_file(file, errore)) return std::nullopt;
    return file;
}

} // namespace

bool videoPresente(const std::string& nome) {
    if (!engine::Files::isPlainName(nome)) return false;
    return engine::files().isNonEmptyFile(nome) || videoDelGioco(nome).has_value();
}

bool avviaVideo(const std::string& nome, std::function<void()> allaFine) {
    if (engine::isSimulator() || !engine::Files::isPlainName(nome)) return false;
    // Once handed to the player, the end call comes, on a later frame when the file turns out unplayable.
    if (engine::files().exists(nome)) {
        engine::playVideo(nome, std::move(allaFine));
        return true;
    }
    if (auto file = videoDelGioco(nome)) {
        engine::playVideoFile(*file, std::move(allaFine));
        return true;
    }
    return false;
}

void avviaVideo(const std::string& nome) {
    avviaVideo(nome, {});
}

} // namespace velmi
