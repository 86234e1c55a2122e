// HTTP's transfers in the browser: each attempt of a transfer is one of the page's fetch() calls, its body
// read as a stream. The page hands the head, every chunk and the end to the callbacks below as they come,
// between frames, on the one thread; they write the bytes and post what happened, and the client takes it in
// the network phase. The time-out, the stall guard, the minimum speed and the size cap are checked
// here; cancelling aborts the browser's request.
//
// What the browser keeps to itself: it checks certificates, follows a GET's redirects on its own (up to its
// own limit of 20, not our 5), so a redirect to another server is refused only when its answer arrives, by
// the address the answer came from; a POST's redirect cannot be read at all and is answered as an error. A
// cross-origin answer needs the other host's leave (CORS), and resuming a download needs it also for the
// Range and If-Range headers and to read ETag, Content-Range and Accept-Ranges; without it the download
// starts over.
#include <emscripten.h>
#include <unistd.h>

#include <deque>
#include <vector>

#include "engine/detail/download_part.h"
#include "engine/detail/http_answer.h"
#include "engine/detail/http_transfers.h"

namespace engine {
namespace fs = std::filesystem;
using namespace detail;

namespace {

// The minimum speed is measured over the last slowMs, from samples this far apart.
constexpr double speedSampleMs = 250;

double nowMs() {
    return emscripten_get_now();
}

void abortFetch(RequestId id) {
    EM_ASM({ Module.velmiHttp.abort($0); }, double(id));
}

struct Transfer {
    std::unique_ptr<HttpRequest> req;
    bool restarted = false;
    double startedMs = nowMs();
    std::uint64_t maxBytes = 0;

    // The answer being read; a restart reads a new one.
    long status = 0;
    AnswerHeaders answerHeaders;

    std::string body;
    DownloadPart part;
    std::uint64_t received = 0; // bytes of this answer's body taken in
    std::optional<std::uint64_t> total;
    bool fatal = false; // a failure that no resume can mend (too large, a refused answer, a full disk)

    double lastByteMs = nowMs();
    std::uint64_t reported = 0;
    // (time, bytes taken in) every speedSampleMs, the oldest no older than slowMs.
    std::deque<std::pair<double, std::uint64_t>> speed;
    std::uint64_t taken = 0; // every byte taken in, over restarts

    bool isDownload() const { return req->kind == HttpRequest::Kind::Download; }
    bool ok2xx() const { return status >= 200 && status < 300; }
    std::uint64_t fileBytes() const { return part.offset() + received; }
};

// The transfers in flight and what they posted for the client to take; the page's callbacks reach it through
// `current`.
class FetchTransfers final : public HttpTransfers {
  public:
    static inline FetchTransfers* current = nullptr;

    FetchTransfers() { current = this; }
    ~FetchTransfers() override {
        if (current == this) current = nullptr;
        // Nobody is left to finish or resume a part.
        for (auto& [id, t] : transfers) {
            abortFetch(id);
            t->part.leave(false, resumable);
        }
        transfers.clear();
        for (const auto& [part, info] : resumable)
            ::unlink(part.c_str());
    }

    void submit(std::unique_ptr<HttpRequest> r) override { start(std::move(r)); }
    void cancel(RequestId id) override { drop(id); }
    std::vector<HttpEvent> take() override {
        check();
        return outbox.take();
    }

    Transfer* find(RequestId id) {
        auto it = transfers.find(id);
        return it == transfers.end() ? nullptr : it->second.get();
    }

    void start(std::unique_ptr<HttpRequest> r) {
        auto t = std::make_unique<Transfer>();
        t->req = std::move(r);
        t->maxBytes = bodyCap(t->req->options, t->isDownload());
        Transfer& ref = *t;
        const RequestId id = ref.req->id;
        transfers[id] = std::move(t);
        if (!originOf(ref.req->url)) return finish(id, "only http and https addresses are fetched");
        if (ref.isDownload() &&
            !ref.part.open(ref.req->file, ref.req->url, ref.req->options.resume, resumable))
            return finish(id, "cannot write the file");
        attempt(ref);
    }

    // Sends the request (again, after a restart) as a new fetch.
    void attempt(Transfer& t) {
        t.status = 0;
        t.received = 0;
        t.body.clear();
        t.answerHeaders = {};
        t.lastByteMs = nowMs();
        std::string range, ifRange;
        if (t.isDownload() && t.part.resuming()) {
            const ResumeInfo& info = resumable[t.part.path()];
            range = "bytes=" + std::to_string(t.part.offset()) + "-";
            // The server sends the rest only if the file is still the one it was, else the whole.
            ifRange = ifRangeFor(info);
        }
        const HttpRequest& r = *t.req;
        EM_ASM(
            {
                Module.velmiHttp.start($0, UTF8ToString($1), $2 ? 'POST' : 'GET', $3, $4, UTF8ToString($5),
                                       UTF8ToString($6), UTF8ToString($7));
            },
            double(r.id), r.url.c_str(), r.isPost, r.postBody.data(), int(r.postBody.size()),
            r.contentType.c_str(), range.c_str(), ifRange.c_str());
    }

    // The head of an answer is in: decide what its body is. False ends the attempt (restarting it when the
    // part turned out to be no part of the file).
    bool headersDone(Transfer& t, bool& restartWhole, std::string& why) {
        auto refuse = [&](std::string reason) {
            why = std::move(reason);
            t.fatal = true;
            return false;
        };
        if (!t.isDownload()) {
            const HeadVerdict v = judgeAnswerHead(t.answerHeaders, t.maxBytes);
            return v.body == HeadVerdict::Body::Take || refuse(v.why);
        }
        const HeadVerdict v =
            judgeDownloadHead(t.status, t.answerHeaders, t.req->url, t.maxBytes,
                              t.part.resuming() ? &resumable[t.part.path()] : nullptr, t.part.offset());
        if (v.emptyPart && !t.part.clear()) return refuse("cannot write the file");
        t.total = v.total;
        if (v.body == HeadVerdict::Body::StartOver) {
            restartWhole = true;
            return false;
        }
        if (v.body == HeadVerdict::Body::Refuse) return refuse(v.why);
        rememberPart(resumable, t.part.path(), v);
        return true;
    }

    void onHead(RequestId id, int status, std::string_view finalUrl, const AnswerHeaders& headers) {
        Transfer* t = find(id);
        if (!t) return;
        t->lastByteMs = nowMs();
        if (t->req->isPost && status == 0) // the browser's opaque answer to a redirect
            return end(*t, "the server answered with a redirect, which is not followed");
        if (auto why = redirectRefused(t->req->url, finalUrl)) return end(*t, *why);
        t->status = status;
        t->answerHeaders = headers;
        bool restartWhole = false;
        std::string why;
        if (headersDone(*t, restartWhole, why)) return;
        abortFetch(id);
        if (restartWhole) return restart(*t);
        finish(id, why);
    }

    void onData(RequestId id, const std::uint8_t* data, std::size_t n) {
        Transfer* t = find(id);
        if (!t || t->status == 0) return;
        t->lastByteMs = nowMs();
        t->taken += n;
        if (!t->isDownload()) {
            if (auto why = overCap(t->body.size(), n, t->maxBytes, false)) return end(*t, *why, true);
            t->body.append(reinterpret_cast<const char*>(data), n);
            t->received += n;
            return;
        }
        if (auto why = overCap(t->fileBytes(), n, t->maxBytes, true)) return end(*t, *why, true);
        if (!t->part.write(reinterpret_cast<const char*>(data), n))
            return end(*t, "cannot write the file", true);
        t->received += n;
    }

    // The page's end of an attempt: `error` empty when the whole body arrived.
    void onEnd(RequestId id, const std::string& error) {
        Transfer* t = find(id);
        if (!t) return;
        std::string why = error;
        if (why.empty() && t->isDownload()) why = downloadEndRefused(t->status, t->total, t->fileBytes());
        finish(id, why);
    }

    void restart(Transfer& t) {
        const RequestId id = t.req->id;
        if (t.restarted) return finish(id, "the file changed while it was fetched");
        t.restarted = true;
        resumable.erase(t.part.path());
        if (!t.part.clear()) return finish(id, "cannot write the file");
        attempt(t);
    }

    // Ends a transfer from our side: the browser's request is aborted.
    void end(Transfer& t, std::string why, bool fatal = false) {
        t.fatal = t.fatal || fatal;
        const RequestId id = t.req->id;
        abortFetch(id);
        finish(id, why);
    }

    // The time-out, the stall guard and the minimum speed, once a frame; then the progress of downloads.
    void check() {
        const double now = nowMs();
        std::vector<std::pair<RequestId, std::string>> ended;
        for (auto& [id, t] : transfers) {
            const HttpOptions& o = t->req->options;
            if (o.timeoutMs > 0 && now - t->startedMs > o.timeoutMs) {
                ended.emplace_back(id, "timed out");
                continue;
            }
            if (o.stallMs > 0 && now - t->lastByteMs > o.stallMs) {
                ended.emplace_back(id, "no data for too long");
                continue;
            }
            if (o.minBytesPerSecond > 0 && o.slowMs > 0) {
                auto& s = t->speed;
                if (s.empty()) s.emplace_back(t->startedMs, 0);
                if (now - s.back().first >= speedSampleMs) s.emplace_back(now, t->taken);
                while (s.size() > 2 && now - s[1].first >= o.slowMs)
                    s.pop_front();
                const double spanMs = now - s.front().first;
                if (spanMs >= o.slowMs &&
                    double(t->taken - s.front().second) * 1000 < double(o.minBytesPerSecond) * spanMs) {
                    ended.emplace_back(id, "too slow");
                    continue;
                }
            }
            if (t->isDownload() && t->fileBytes() != t->reported) progress(*t);
        }
        for (auto& [id, why] : ended)
            if (Transfer* t = find(id)) end(*t, why);
    }

    void progress(Transfer& t) {
        if (t.fileBytes() == t.reported) return;
        t.reported = t.fileBytes();
        outbox.post(HttpEvent::ofDownload(
            t.req->id, {DownloadEvent::Phase::Progress, t.fileBytes(), t.total, t.status, {}}));
    }

    // Tells the end of a transfer and forgets it.
    void finish(RequestId id, const std::string& why) {
        auto it = transfers.find(id);
        if (it == transfers.end()) return;
        std::unique_ptr<Transfer> t = std::move(it->second);
        transfers.erase(it);
        if (!t->isDownload())
            return outbox.post(HttpEvent::answerEnd(id, t->status, why, std::move(t->body)));
        if (t->part.isOpen()) progress(*t);
        DownloadEvent end{DownloadEvent::Phase::Failed, t->fileBytes(), t->total, t->status, why};
        if (why.empty()) {
            if (t->part.place(t->req->file, resumable))
                end.phase = DownloadEvent::Phase::Ended;
            else
                end.error = "cannot write the file";
        } else {
            leavePart(*t);
        }
        outbox.post(HttpEvent::ofDownload(id, std::move(end)));
    }

    // A part that a later try can carry on stays; any other goes.
    void leavePart(Transfer& t) {
        t.part.leave(t.req->options.resume && !t.fatal && t.fileBytes() > 0, resumable);
    }

    void drop(RequestId id) {
        auto it = transfers.find(id);
        if (it == transfers.end()) return;
        abortFetch(id);
        leavePart(*it->second);
        transfers.erase(it);
    }

    HttpOutbox outbox;
    std::map<RequestId, std::unique_ptr<Transfer>> transfers;
    std::map<fs::path, ResumeInfo> resumable;
};

} // namespace

std::unique_ptr<HttpTransfers> detail::startHttpTransfers() {
    return std::make_unique<FetchTransfers>();
}

} // namespace engine

// The page's side of an attempt. An id the client no longer knows (cancelled, ended) is ignored.
extern "C" {

// The headers' values as the browser gives them: empty when the header is absent or hidden from the game.
EMSCRIPTEN_KEEPALIVE void velmi_web_http_head(double id, int status, const char* finalUrl, const char* length,
                                              const char* etag, const char* lastModified,
                                              const char* contentRange, const char* acceptRanges) {
    auto* w = engine::FetchTransfers::current;
    if (!w) return;
    engine::detail::AnswerHeaders headers;
    headers.read("content-length", length);
    headers.read("etag", etag);
    headers.read("last-modified", lastModified);
    headers.read("content-range", contentRange);
    headers.read("accept-ranges", acceptRanges);
    w->onHead(engine::RequestId(id), status, finalUrl, headers);
}

EMSCRIPTEN_KEEPALIVE void velmi_web_http_data(double id, const std::uint8_t* data, int n) {
    auto* w = engine::FetchTransfers::current;
    if (w && n > 0) w->onData(engine::RequestId(id), data, std::size_t(n));
}

// `error` is empty when the whole body arrived.
EMSCRIPTEN_KEEPALIVE void velmi_web_http_end(double id, const char* error) {
    auto* w = engine::FetchTransfers::current;
    if (w) w->onEnd(engine::RequestId(id), error);
}
}
