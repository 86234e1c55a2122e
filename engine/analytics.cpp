#include <chrono>
#include <nlohmann/json.hpp>

#include "engine/detail/analytics_upload.h"
#include "engine/device.h"
#include "engine/events.h"
#include "engine/files.h"

namespace engine {

void Analytics::start(std::string key) {
    key_ = std::move(key);
    started_ = true;
    startAnalyticsUpload(); // posts the log when the run names a collector
}

void Analytics::logEvent(const std::string& name) {
    if (!started_) return;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    // The JSON writer escapes quotes and line breaks, so one event stays one line whatever its name holds.
    nlohmann::json line = {{"time", ms}, {"name", name}};
    files().append("analytics.log",
                   line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    recordAnalytics(name);
}

Analytics& analytics() {
    static Analytics shared;
    return shared;
}

} // namespace engine
