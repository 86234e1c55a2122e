#include "tools/content-server/content_server.h"

#include <httplib.h>

#include <cstdio>
#include <fstream>
#include <memory>

namespace velmi::content {

namespace {

constexpr const char* kOnlinePage =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Velmi</title></head>"
    "<body><p>The World of Velmi content server is online.</p></body></html>\n";

// Request paths come from the network: keep the log one line a request whatever bytes they hold.
std::string printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        }
    }
    return out;
}

// Turns the parsed Range header into absolute, in-file spans. The library takes a requested end as given,
// so an end past the file would announce more bytes than are sent; spans starting past the end are dropped.
// Returns false when no span is left (416).
bool clampRanges(httplib::Ranges& ranges, size_t size) {
    httplib::Ranges kept;
    auto last = static_cast<ssize_t>(size) - 1;
    for (auto [first, end] : ranges) {
        if (first == -1) { // "-N": the last N bytes
            if (end <= 0 || size == 0) continue;
            first = std::max<ssize_t>(0, static_cast<ssize_t>(size) - end);
            end = last;
        }
        if (end == -1 || end > last) end = last;
        if (first > last || first > end) continue;
        kept.emplace_back(first, end);
    }
    ranges = std::move(kept);
    return !ranges.empty();
}

// The request object is the library's own, passed as const only by convention; its ranges are what the
// library slices the answer by.
httplib::Ranges& rangesOf(const httplib::Request& req) {
    return const_cast<httplib::Request&>(req).ranges;
}

// A missing file is missing whatever part of it was asked for: no range applies to the error page.
void answerNotFound(const httplib::Request& req, httplib::Response& res) {
    rangesOf(req).clear();
    res.status = 404;
    res.set_content("Not found\n", "text/plain; charset=utf-8");
}

} // namespace

ContentServer::ContentServer(ContentRoot root, std::ostream& log)
    : root_(std::move(root)), log_(log), http_(std::make_unique<httplib::Server>()) {
    // Nothing here takes an upload: a request body is never needed, so a large one is refused early.
    http_->set_payload_max_length(64 * 1024);
    // Anything but reading is refused. Registered as handlers (not answered before routing) so the library
    // reads or refuses the request body first, and its bytes are never taken for a next request.
    auto refuse = [](const httplib::Request& req, httplib::Response& res) {
        rangesOf(req).clear();
        res.status = 405;
        res.set_header("Allow", "GET, HEAD");
        res.set_content("Method not allowed\n", "text/plain; charset=utf-8");
    };
    http_->Post(".*", refuse);
    http_->Put(".*", refuse);
    http_->Patch(".*", refuse);
    http_->Delete(".*", refuse);
    http_->Options(".*", refuse);

    // One handler for every path; HEAD reaches it too and the library drops the body.
    http_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        auto file = root_.resolve(req.path);
        if (!file) {
            if (req.path == kOnlineCheckPath) {
                res.set_content(kOnlinePage, "text/html; charset=utf-8");
                return;
            }
            answerNotFound(req, res);
            return;
        }
        std::error_code ec;
        auto size = std::filesystem::file_size(*file, ec);
        auto stream = std::make_shared<std::ifstream>(*file, std::ios::binary);
        if (ec || !*stream) {
            answerNotFound(req, res);
            return;
        }
        res.set_header("Accept-Ranges", "bytes");
        if (!req.ranges.empty()) {
            auto& ranges = rangesOf(req);
            if (!clampRanges(ranges, static_cast<size_t>(size))) {
                res.status = 416;
                res.set_header("Content-Range", "bytes */" + std::to_string(size));
                return;
            }
        }
        // The provider is asked for slices (ranges ask for their own offsets); reading on demand keeps
        // large packs out of memory.
        res.set_content_provider(static_cast<size_t>(size), contentTypeFor(*file),
                                 [stream](size_t offset, size_t length, httplib::DataSink& sink) {
                                     char buffer[64 * 1024];
                                     stream->clear();
                                     stream->seekg(static_cast<std::streamoff>(offset));
                                     size_t left = length;
                                     while (left > 0) {
                                         size_t chunk = std::min(left, sizeof buffer);
                                         stream->read(buffer, static_cast<std::streamsize>(chunk));
                                         auto got = static_cast<size_t>(stream->gcount());
                                         if (got == 0) return false;
                                         if (!sink.write(buffer, got)) return false;
                                         left -= got;
                                     }
                                     return true;
                                 });
    });

    // Everything here is public: a game served from another host (the browser version) may read the packs
    // and the online page too.
    http_->set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
        res.set_header("Access-Control-Allow-Origin", "*");
    });

    http_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        size_t bytes = res.content_length_ ? res.content_length_ : res.body.size();
        logRequest(req.method, req.target.empty() ? req.path : req.target, res.status, bytes);
    });
}

ContentServer::~ContentServer() = default;

int ContentServer::bind(const std::string& host, int port) {
    if (port == 0) return http_->bind_to_any_port(host);
    return http_->bind_to_port(host, port) ? port : -1;
}

bool ContentServer::run() {
    return http_->listen_after_bind();
}

void ContentServer::stop() {
    http_->stop();
}

void ContentServer::logRequest(const std::string& method, const std::string& path, int status, size_t bytes) {
    std::lock_guard lock(logMutex_);
    log_ << printable(method) << ' ' << printable(path) << ' ' << status << ' ' << bytes << std::endl;
}

} // namespace velmi::content
