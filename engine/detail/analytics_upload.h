#pragma once
// Posts the analytics events kept in the documents folder's "analytics.log" (one JSON line an event) to an
// endpoint, a batch at a time, in the background of the frame loop. How far the log has been posted is kept
// in "analytics.sent", so a post that fails, or a run that ends first, leaves the rest for later.
//
// Only each event's time and name are sent.
#include <cstddef>
#include <filesystem>
#include <string>

#include "engine/http.h"

namespace engine {

struct AnalyticsUploadSettings {
    std::size_t batchSize = 50;
    double intervalMs = 10000;  // between looks at the log
    double maxRetryMs = 300000; // the wait after failures doubles up to this
    HttpOptions http{30000, 60000};
};

class AnalyticsUpload {
  public:
    AnalyticsUpload(Http& http, std::string endpoint, std::filesystem::path documents,
                    AnalyticsUploadSettings settings = {});
    ~AnalyticsUpload();
    AnalyticsUpload(const AnalyticsUpload&) = delete;
    AnalyticsUpload& operator=(const AnalyticsUpload&) = delete;

    // Moves the clock on by dtMs and starts a post when one is due and none is in flight.
    void update(double dtMs);
    bool posting() const { return request_ != 0; }

  private:
    std::size_t sentOffset() const;
    void saveOffset(std::size_t offset) const;
    void postNextBatch();

    Http& http_;
    std::string endpoint_;
    std::filesystem::path logFile_, sentFile_;
    AnalyticsUploadSettings settings_;
    RequestId request_ = 0;
    double waitMs_ = 0; // until the next look; 0 at the start, so a run posts what an earlier one left
    double retryMs_;
};

// With --analytics-endpoint set, posts the running game's events through the network phase of the current
// runtime until it ends. Nothing without an endpoint or a runtime; a second call changes nothing.
void startAnalyticsUpload();

} // namespace engine
