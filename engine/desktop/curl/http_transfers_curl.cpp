// The HTTP transfers on libcurl, a module of their own (libvelmi_http.so) that the engine loads with the
// first request: one worker thread drives a curl multi handle for every transfer and posts what happens for
// the frame to take.
#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/detail/download_part.h"
#include "engine/detail/http_answer.h"
#include "engine/detail/http_transfers.h"

namespace engine::detail {
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The body of a redirect or of an error answer to a download is read and dropped, up to this much.
constexpr std::uint64_t maxDroppedBytes = 64 * 1024;
constexpr int maxRedirects = 5;
// A download's bytes go to its file in writes of this size: curl hands them over 16 KB at a time, and a
// system call for each was a good part of a local transfer's time.
constexpr std::size_t partWriteBytes = 512 * 1024;

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

class CurlTransfers;

struct Transfer {
    CurlTransfers* worker = nullptr;
    std::unique_ptr<HttpRequest> req;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string url; // the address of this attempt, after redirects
    int redirects = 0;
    bool restarted = false;
    std::optional<Clock::time_point> deadline;
    std::uint64_t maxBytes = 0;

    // The answer being read; a redirect or a restart reads a new one.
    long status = 0;
    AnswerHeaders answerHeaders;
    std::uint64_t dropped = 0;

    std::string body;
    DownloadPart part;
    std::vector<char> unwritten; // received bytes not yet in the part file
    std::uint64_t received = 0;  // bytes of this answer's body taken (in the part or held back for it)
    std::optional<std::uint64_t> total;
    bool restartWhole = false;
    bool fatal = false; // a failure that no resume can mend (too large, a refused answer, a full disk)

    std::string error; // a reason set by a callback that ended the transfer
    Clock::time_point lastByte = Clock::now();
    std::uint64_t reported = 0;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    bool isDownload() const { return req->kind == HttpRequest::Kind::Download; }
    bool ok2xx() const { return status >= 200 && status < 300; }
    bool redirect() const { return status >= 300 && status < 400; }
    std::uint64_t fileBytes() const { return part.offset() + received; }

    ~Transfer() {
        if (headers) curl_slist_free_all(headers);
        if (easy) curl_easy_cleanup(easy);
    }
};

// Owns the curl multi handle and every transfer; only the frame's take() reads what it posts.
class CurlTransfers final : public HttpTransfers {
  public:
    CurlTransfers() {
        initCurlOnce();
        multi = curl_multi_init();
        thread = std::thread([this] { run(); });
    }
    ~CurlTransfers() override {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        curl_multi_wakeup(multi);
        thread.join();
        // Nobody is left to finish or resume a part.
        for (auto& [id, t] : transfers) {
            if (t->easy) curl_multi_remove_handle(multi, t->easy);
            t->part.leave(false, resumable);
        }
        transfers.clear();
        for (const auto& [part, info] : resumable)
            ::unlink(part.c_str());
        curl_multi_cleanup(multi);
    }

    void submit(std::unique_ptr<HttpRequest> r) override {
        {
            std::lock_guard lock(mutex);
            inbox.push_back(std::move(r));
        }
        curl_multi_wakeup(multi);
    }
    void cancel(RequestId id) override {
        {
            std::lock_guard lock(mutex);
            cancels.push_back(id);
        }
        curl_multi_wakeup(multi);
    }
    std::vector<HttpEvent> take() override { return outbox.take(); }
    bool waitForNews(Clock::time_point until) override { return outbox.waitForNews(until); }

  private:
    void run() {
        for (;;) {
            std::vector<std::unique_ptr<HttpRequest>> starts;
            std::vector<RequestId> ends;
            {
                std::lock_guard lock(mutex);
                if (stopping) return;
                starts.swap(inbox);
                ends.swap(cancels);
            }
            for (auto& r : starts)
                start(std::move(r));
            for (RequestId id : ends)
                drop(id);
            int running = 0;
            curl_multi_perform(multi, &running);
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
                if (msg->msg != CURLMSG_DONE) continue;
                Transfer* t = nullptr;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
                if (t) complete(*t, msg->data.result);
            }
            for (auto& [id, t] : transfers)
                if (t->isDownload()) progress(*t);
            curl_multi_poll(multi, nullptr, 0, 200, nullptr);
        }
    }

    void start(std::unique_ptr<HttpRequest> r) {
        auto t = std::make_unique<Transfer>();
        t->worker = this;
        t->url = r->url;
        const auto& o = r->options;
        if (o.timeoutMs > 0)
            t->deadline = Clock::now() + std::chrono::microseconds(std::int64_t(o.timeoutMs * 1000));
        t->req = std::move(r);
        t->maxBytes = bodyCap(o, t->isDownload());
        Transfer& ref = *t;
        const RequestId id = ref.req->id;
        transfers[id] = std::move(t);
        if (ref.isDownload() && !ref.part.open(ref.req->file, ref.url, ref.req->options.resume, resumable)) {
            finish(id, "cannot write the file");
            return;
        }
        attempt(ref);
    }

    // Writes what is held back to the part file; false when the disk refused it.
    static bool flushPart(Transfer& t) {
        const bool written = t.part.write(t.unwritten.data(), t.unwritten.size());
        t.unwritten.clear();
        return written;
    }

    static bool emptyPart(Transfer& t) {
        t.unwritten.clear();
        return t.part.clear();
    }

    // Sends the request (again, after a redirect or a restart) with a fresh handle.
    void attempt(Transfer& t) {
        const RequestId id = t.req->id;
        if (t.easy) {
            curl_multi_remove_handle(multi, t.easy);
            curl_easy_cleanup(t.easy);
            t.easy = nullptr;
        }
        if (t.headers) curl_slist_free_all(t.headers);
        t.headers = nullptr;
        t.status = 0;
        t.received = 0;
        t.dropped = 0;
        t.body.clear();
        t.error.clear();
        long remainingMs = 0;
        if (t.deadline) {
            remainingMs = long(
                std::chrono::duration_cast<std::chrono::milliseconds>(*t.deadline - Clock::now()).count());
            if (remainingMs <= 0) return finish(id, "timed out");
        }
        CURL* e = t.easy = curl_easy_init();
        if (!e) return finish(id, "no transfer handle");
        const auto& o = t.req->options;
        curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L); // followed here, within the origin only
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_USERAGENT, "Velmi/1.0");
        if (remainingMs > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, remainingMs);
        if (o.minBytesPerSecond > 0 && o.slowMs > 0) {
            curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, long(o.minBytesPerSecond));
            curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, long(o.slowMs / 1000 + 0.5)));
        }
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &CurlTransfers::onHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlTransfers::onData);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &CurlTransfers::onProgress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
        if (t.isDownload()) {
            curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 512L * 1024);
            if (t.part.resuming()) {
                const ResumeInfo& info = resumable[t.part.path()];
                curl_easy_setopt(e, CURLOPT_RANGE, (std::to_string(t.part.offset()) + "-").c_str());
                // The server sends the rest only if the file is still the one it was, else the whole.
                if (const std::string ifRange = ifRangeFor(info); !ifRange.empty())
                    t.headers = curl_slist_append(t.headers, ("If-Range: " + ifRange).c_str());
            }
        }
        if (t.req->isPost) {
            t.headers = curl_slist_append(t.headers, ("Content-Type: " + t.req->contentType).c_str());
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.req->postBody.data());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t.req->postBody.size()));
        }
        if (t.headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
        t.lastByte = Clock::now();
        if (curl_multi_add_handle(multi, e) != CURLM_OK) finish(id, "cannot start the transfer");
    }

    static size_t onHeader(char* data, size_t size, size_t n, void* self) {
        auto& t = *static_cast<Transfer*>(self);
        const std::string_view line(data, size * n);
        t.lastByte = Clock::now();
        if (line.starts_with("HTTP/")) { // a new answer (after a 100 Continue, for one)
            const auto sp = line.find(' ');
            t.status =
                sp == std::string_view::npos ? 0 : long(parseDecimal(line.substr(sp + 1, 3)).value_or(0));
            t.answerHeaders = {};
            return line.size();
        }
        if (line == "\r\n" || line == "\n") return headersDone(t) ? line.size() : 0;
        const auto colon = line.find(':');
        if (colon != std::string_view::npos)
            t.answerHeaders.read(line.substr(0, colon), line.substr(colon + 1));
        return line.size();
    }

    static bool refuse(Transfer& t, std::string why, bool fatal = true) {
        t.error = std::move(why);
        t.fatal = fatal;
        return false;
    }

    // The head of an answer is in: decide what its body is.
    static bool headersDone(Transfer& t) {
        if (t.status < 200 || t.redirect()) return true; // a 100 Continue, or a redirect read and dropped
        if (!t.isDownload()) {
            const HeadVerdict v = judgeAnswerHead(t.answerHeaders, t.maxBytes);
            return v.body == HeadVerdict::Body::Take || refuse(t, v.why);
        }
        auto& resumable = t.worker->resumable;
        const HeadVerdict v =
            judgeDownloadHead(t.status, t.answerHeaders, t.req->url, t.maxBytes,
                              t.part.resuming() ? &resumable[t.part.path()] : nullptr, t.part.offset());
        if (v.emptyPart && !emptyPart(t)) return refuse(t, "cannot write the file");
        t.total = v.total;
        if (v.body == HeadVerdict::Body::StartOver) {
            t.restartWhole = true;
            return false;
        }
        if (v.body == HeadVerdict::Body::Refuse) return refuse(t, v.why);
        rememberPart(resumable, t.part.path(), v);
        return true;
    }

    static size_t onData(char* data, size_t size, size_t n, void* self) {
        auto& t = *static_cast<Transfer*>(self);
        const size_t bytes = size * n;
        t.lastByte = Clock::now();
        if (t.redirect() || (t.isDownload() && !t.ok2xx())) {
            t.dropped += bytes;
            return t.dropped > maxDroppedBytes ? 0 : bytes;
        }
        if (!t.isDownload()) {
            if (auto why = overCap(t.body.size(), bytes, t.maxBytes, false)) return refuse(t, *why), 0;
            t.body.append(data, bytes);
            return bytes;
        }
        if (auto why = overCap(t.fileBytes(), bytes, t.maxBytes, true)) return refuse(t, *why), 0;
        if (t.unwritten.capacity() < partWriteBytes) t.unwritten.reserve(partWriteBytes);
        t.unwritten.insert(t.unwritten.end(), data, data + bytes);
        if (t.unwritten.size() >= partWriteBytes && !flushPart(t))
            return refuse(t, "cannot write the file"), 0;
        t.received += bytes;
        return bytes;
    }

    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto& t = *static_cast<Transfer*>(self);
        const double quietMs = std::chrono::duration<double, std::milli>(Clock::now() - t.lastByte).count();
        if (t.req->options.stallMs > 0 && quietMs > t.req->options.stallMs) {
            refuse(t, "no data for too long", false);
            return 1;
        }
        return 0;
    }

    void progress(Transfer& t) {
        if (t.fileBytes() == t.reported) return;
        t.reported = t.fileBytes();
        outbox.post(HttpEvent::ofDownload(
            t.req->id, {DownloadEvent::Phase::Progress, t.fileBytes(), t.total, t.status, {}}));
    }

    void complete(Transfer& t, CURLcode code) {
        const RequestId id = t.req->id;
        curl_multi_remove_handle(multi, t.easy);
        if (t.restartWhole && !t.restarted) {
            t.restartWhole = false;
            t.restarted = true;
            resumable.erase(t.part.path());
            if (!emptyPart(t)) return finish(id, "cannot write the file");
            return attempt(t);
        }
        if (t.error.empty() && code == CURLE_OK && t.redirect() && !t.req->isPost) {
            char* location = nullptr;
            curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location);
            if (location) {
                if (t.redirects >= maxRedirects) return finish(id, "too many redirects");
                const std::string next = location;
                if (auto why = redirectRefused(t.req->url, next)) return finish(id, *why);
                ++t.redirects;
                t.url = next;
                return attempt(t);
            }
        }
        std::string why = t.error;
        if (why.empty() && code != CURLE_OK)
            why = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(code);
        if (why.empty() && t.isDownload()) why = downloadEndRefused(t.status, t.total, t.fileBytes());
        finish(id, why);
    }

    // Tells the end of a transfer and forgets it.
    void finish(RequestId id, const std::string& why) {
        auto it = transfers.find(id);
        if (it == transfers.end()) return;
        std::unique_ptr<Transfer> t = std::move(it->second);
        transfers.erase(it);
        if (t->easy) curl_multi_remove_handle(multi, t->easy);
        if (!t->isDownload())
            return outbox.post(HttpEvent::answerEnd(id, t->status, why, std::move(t->body)));
        if (t->part.isOpen()) progress(*t);
        DownloadEvent end{DownloadEvent::Phase::Failed, t->fileBytes(), t->total, t->status, why};
        if (why.empty()) {
            if (flushPart(*t) ? t->part.place(t->req->file, resumable) : (leavePart(*t, false), false))
                end.phase = DownloadEvent::Phase::Ended;
            else
                end.error = "cannot write the file";
        } else {
            leavePart(*t, true);
        }
        outbox.post(HttpEvent::ofDownload(id, std::move(end)));
    }

    // A part that a later try can carry on stays (what arrived goes to it first, so that try asks only for
    // the rest: the size on disk says where that begins, also when this write falls short); any other goes.
    void leavePart(Transfer& t, bool mayKeep) {
        if (t.part.isOpen()) flushPart(t);
        t.part.leave(mayKeep && t.req->options.resume && !t.fatal && t.fileBytes() > 0, resumable);
    }

    void drop(RequestId id) {
        auto it = transfers.find(id);
        if (it == transfers.end()) return;
        if (it->second->easy) curl_multi_remove_handle(multi, it->second->easy);
        leavePart(*it->second, true);
        transfers.erase(it);
    }

    CURLM* multi = nullptr;
    std::thread thread;
    std::mutex mutex; // guards the two queues below and `stopping`
    std::vector<std::unique_ptr<HttpRequest>> inbox;
    std::vector<RequestId> cancels;
    bool stopping = false;
    HttpOutbox outbox;
    // The worker thread's own.
    std::map<RequestId, std::unique_ptr<Transfer>> transfers;
    std::map<fs::path, ResumeInfo> resumable;
};

const HttpModule module{[]() -> std::unique_ptr<HttpTransfers> { return std::make_unique<CurlTransfers>(); }};

} // namespace

} // namespace engine::detail

extern "C" __attribute__((visibility("default"))) const engine::detail::HttpModule* velmiHttpModule() {
    return &engine::detail::module;
}
