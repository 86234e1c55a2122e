/*
 * Sends the analytics log to a collector in batches and remembers in a second file how many bytes
 * of it have been delivered. `update` counts down the wait and calls `postNextBatch`, which reads
 * complete lines from the saved offset on and posts them. The offset moves past a posted batch
 * only when the answer is a success, so a failed batch is read and sent again. One request is
 * under way at a time.
 */
#include "engine/detail/analytics_upload.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/files.h"
#include "engine/options.h"
#include "engine/runtime.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// A batch never reads more of the log than this at once.
constexpr std::size_t maxBatchBytes = 256 * 1024;

} // namespace

AnalyticsUpload::AnalyticsUpload(Http& http, std::string endpoint, fs::path documents,
                                 AnalyticsUploadSettings settings)
    : http_(http), endpoint_(std::move(endpoint)), logFile_(documents / "analytics.log"),
      sentFile_(documents / "analytics.sent"), settings_(settings), retryMs_(settings.intervalMs) {}

// The answer's callback uses `this`, so it must not arrive after the object is gone.
AnalyticsUpload::~AnalyticsUpload() {
    if (request_) http_.cancel(request_);
}

std::size_t AnalyticsUpload::sentOffset() const {
    std::ifstream in(sentFile_);
    unsigned long long offset = 0;
    if (!(in >> offset)) return 0; // missing or damaged: everything is still to send
    return std::size_t(offset);
}

// Written beside it under the name every temporary file of the documents folder has, so the start-up clean-up
// takes one an interrupted run left, and renamed over it.
void AnalyticsUpload::saveOffset(std::size_t offset) const {
    // In the same folder as the target, so the rename stays on one file system and a reader finds
    // either the old offset or the new one, never half a number.
    std::string temp =
        (sentFile_.parent_path() / ("." + sentFile_.filename().string() + ".partial-XXXXXX")).string();
    // Replaces the X's inside `temp`, which from here on holds the real file name.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return;
    const std::string text = std::to_string(offset) + "\n";
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    const bool closed = ::close(fd) == 0;
    std::error_code ec;
    if (written && closed) fs::rename(temp, sentFile_, ec);
    if (!written || !closed || ec) fs::remove(temp, ec);
}

void AnalyticsUpload::update(double dtMs) {
    // The wait stands still during a request; the callback sets the next one.
    if (request_) return;
    waitMs_ -= dtMs;
    if (waitMs_ > 0) return;
    waitMs_ = settings_.intervalMs;
    postNextBatch();
}

void AnalyticsUpload::postNextBatch() {
    std::error_code ec;
    const auto size = fs::file_size(logFile_, ec);
    if (ec) return;
    std::size_t offset = sentOffset();
    if (offset > size) offset = 0; // the log was started afresh
    if (offset == size) return;

    std::ifstream in(logFile_, std::ios::binary);
    in.seekg(std::streamoff(offset));
    std::string chunk(std::min<std::size_t>(size - offset, maxBatchBytes), '\0');
    in.read(chunk.data(), std::streamsize(chunk.size()));
    // Fewer bytes than asked for may have come; without this the tail would be zero bytes.
    chunk.resize(std::size_t(in.gcount()));

    nlohmann::json events = nlohmann::json::array();
    // Bytes consumed, line breaks and damaged lines included. From offset 100, two complete
    // 50-byte lines and half of a third give 100, so the next batch starts at 200.
    std::size_t used = 0;
    while (events.size() < settings_.batchSize) {
        const auto end = chunk.find('\n', used);
        if (end == std::string::npos) break; // a line still being written waits for the next look
        // The final false makes a parse error return a discarded value instead of throwing; the
        // object check below then skips it.
        auto line = nlohmann::json::parse(chunk.begin() + std::ptrdiff_t(used),
                                          chunk.begin() + std::ptrdiff_t(end), nullptr, false);
        used = end + 1;
        if (!line.is_object() || !line.contains("name") || !line["name"].is_string())
            continue; // damaged line
        nlohmann::json event{{"name", line["name"]}};
        if (line.contains("time") && line["time"].is_number()) event["time"] = line["time"];
        events.push_back(std::move(event));
    }
    if (used == 0) return;
    if (events.empty()) {
        saveOffset(offset + used); // only damaged lines: nothing to tell anyone
        return;
    }

    // Fixed before posting: lines appended while the request runs lie beyond `next` and go out
    // with a later batch.
    const std::size_t next = offset + used;
    const std::string body = nlohmann::json{{"events", events}}.dump();
    request_ = http_.post(
        endpoint_, body, "application/json",
        [this, next](const HttpResponse& r) {
            request_ = 0;
            if (!r.isError && r.status >= 200 && r.status < 300) {
                saveOffset(next);
                retryMs_ = settings_.intervalMs;
                waitMs_ = 0; // more may be waiting
            } else {
                // Waits this long, then doubles the following wait up to the limit: with an
                // interval of 1000 and a maximum of 3000, repeated failures wait 1000, 2000, 3000,
                // 3000.
                waitMs_ = retryMs_;
                retryMs_ = std::min(retryMs_ * 2, settings_.maxRetryMs);
            }
        },
        settings_.http);
}

// Does nothing without an endpoint or a runtime, or when this runtime already has its upload, so
// repeated calls are harmless.
void startAnalyticsUpload() {
    static Runtime* startedFor = nullptr;
    const std::string& endpoint = options().analyticsEndpoint;
    if (endpoint.empty() || !hasRuntime() || startedFor == &runtime()) return;
    Runtime& rt = runtime();
    startedFor = &rt;
    auto upload = std::make_shared<AnalyticsUpload>(http(), endpoint, files().documentsFolder());
    // The hook's copy of the pointer keeps the upload alive after this function returns.
    const ListenerId hook = rt.addPhaseHook(Phase::Network, [upload](double dt) { upload->update(dt); });
    rt.addShutdownHook([hook] {
        runtime().removePhaseHook(hook);
        // A later runtime could sit at the same address and would otherwise be taken for one
        // already served.
        startedFor = nullptr;
    });
}

} // namespace engine
