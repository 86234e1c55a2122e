#include "engine/http.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <vector>

#include "engine/runtime.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// A GET or POST answer is kept in memory; nothing the game asks for comes near this.
constexpr std::size_t maxBodyBytes = 16u << 20;

// Time a frame may spend taking in bytes; what arrives beyond it waits for the next frame.
constexpr auto frameBudget = std::chrono::milliseconds(3);

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

struct Http::Transfer {
    enum class Kind { Answer, Download };
    RequestId id = 0;
    Kind kind = Kind::Answer;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    AnswerListener onAnswer;
    DownloadListener onEvent;

    std::string body; // answer body, or the POST body to send
    std::string sendBody;
    fs::path file, partFile;
    int fd = -1;

    std::uint64_t received = 0;
    std::uint64_t reported = 0;
    bool paused = false; // by the frame budget
    const Clock::time_point* budgetEnd = nullptr;
    bool reportedOnce = false;
    bool writeFailed = false;
    Clock::time_point lastByte = Clock::now();
    double stallMs = 60000;

    bool done = false;
    std::string error; // set when done with a failure
    long status = 0;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (fd >= 0) ::close(fd);
        if (!partFile.empty()) ::unlink(partFile.c_str());
        if (headers) curl_slist_free_all(headers);
        if (easy) curl_easy_cleanup(easy);
    }

    static size_t onHeader(char*, size_t size, size_t n, void* self) {
        static_cast<Transfer*>(self)->lastByte = Clock::now();
        return size * n;
    }

    static size_t onData(char* data, size_t size, size_t n, void* self) {
        auto& t = *static_cast<Transfer*>(self);
        const size_t bytes = size * n;
        t.lastByte = Clock::now();
        if (t.lastByte > *t.budgetEnd) {
            t.paused = true; // curl keeps these bytes and hands them over again when resumed
            return CURL_WRITEFUNC_PAUSE;
        }
        t.received += bytes;
        if (t.kind == Kind::Answer) {
            if (t.body.size() + bytes > maxBodyBytes) return 0; // ends the transfer as an error
            t.body.append(data, bytes);
            return bytes;
        }
        for (size_t off = 0; off < bytes;) {
            ssize_t w = ::write(t.fd, data + off, bytes - off);
            if (w <= 0) {
                t.writeFailed = true;
                return 0;
            }
            off += size_t(w);
        }
        return bytes;
    }

    std::optional<std::uint64_t> expected() const {
        curl_off_t length = -1;
        if (easy && curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
            length > 0) {
            return std::uint64_t(length);
        }
        return std::nullopt;
    }
};

Http::Http() {
    initCurlOnce();
    multi_ = curl_multi_init();
}

Http::~Http() {
    for (auto& [id, t] : transfers_) {
        if (t->easy) curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
    }
    transfers_.clear();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

RequestId Http::get(const std::string& url, AnswerListener onAnswer, HttpOptions options) {
    auto t = std::make_unique<Transfer>();
    t->onAnswer = std::move(onAnswer);
    return start(std::move(t), url, options);
}

RequestId Http::post(const std::string& url, std::string body, const std::string& contentType,
                     AnswerListener onAnswer, HttpOptions options) {
    auto t = std::make_unique<Transfer>();
    t->onAnswer = std::move(onAnswer);
    t->sendBody = std::move(body);
    t->headers = curl_slist_append(nullptr, ("Content-Type: " + contentType).c_str());
    return start(std::move(t), url, options);
}

RequestId Http::download(const std::string& url, const fs::path& file, DownloadListener onEvent,
                         HttpOptions options) {
    auto t = std::make_unique<Transfer>();
    t->kind = Transfer::Kind::Download;
    t->onEvent = std::move(onEvent);
    t->file = file;
    t->partFile = file;
    t->partFile += ".part";
    t->fd = ::open(t->partFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (t->fd < 0) t->partFile.clear(); // nothing of ours to remove
    return start(std::move(t), url, options);
}

RequestId Http::download(const std::string& url, std::string_view name, Folder folder,
                         DownloadListener onEvent, HttpOptions options) {
    auto path = files().pathOf(name, folder);
    if (!path) {
        auto t = std::make_unique<Transfer>();
        t->kind = Transfer::Kind::Download;
        t->onEvent = std::move(onEvent);
        const RequestId id = nextId_++;
        t->id = id;
        transfers_[id] = std::move(t);
        fail(id, "refused file name");
        return id;
    }
    return download(url, *path, std::move(onEvent), options);
}

RequestId Http::start(std::unique_ptr<Transfer> t, const std::string& url, const HttpOptions& options) {
    const RequestId id = nextId_++;
    t->id = id;
    t->stallMs = options.stallMs;
    t->budgetEnd = &budgetEnd_;
    Transfer& ref = *t;
    transfers_[id] = std::move(t);
    if (ref.kind == Transfer::Kind::Download && ref.fd < 0) {
        fail(id, "cannot write the file");
        return id;
    }
    CURL* e = ref.easy = curl_easy_init();
    if (!e) {
        fail(id, "no transfer handle");
        return id;
    }
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, &ref);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, ref.errorBuffer);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Velmi/1.0");
    if (options.timeoutMs > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(options.timeoutMs));
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &ref);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &ref);
    if (ref.kind == Transfer::Kind::Download) {
        curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L); // an error page is not the file
        // Bigger reads: one perform a frame then drains far more of what waits on the socket.
        curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 512L * 1024);
    }
    if (ref.headers) {
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, ref.headers);
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, ref.sendBody.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(ref.sendBody.size()));
    }
    ref.lastByte = Clock::now();
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK)
        fail(id, "cannot start the transfer");
    return id;
}

void Http::fail(RequestId id, std::string why) {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) return;
    Transfer& t = *it->second;
    if (t.easy) curl_multi_remove_handle(static_cast<CURLM*>(multi_), t.easy);
    t.done = true;
    t.error = std::move(why);
}

void Http::cancel(RequestId id) {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) return;
    if (it->second->easy) curl_multi_remove_handle(static_cast<CURLM*>(multi_), it->second->easy);
    transfers_.erase(it); // its partial file goes with it
}

std::size_t Http::pending() const {
    return transfers_.size();
}

void Http::update() {
    auto* multi = static_cast<CURLM*>(multi_);
    if (transfers_.empty()) return;
    budgetEnd_ = Clock::now() + frameBudget;
    for (auto& [id, t] : transfers_) {
        if (t->paused && !t->done) {
            t->paused = false;
            t->lastByte = Clock::now();
            curl_easy_pause(t->easy, CURLPAUSE_CONT);
        }
    }
    int running = 0;
    curl_multi_perform(multi, &running);

    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
        const CURLcode code = msg->data.result;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &t->status);
        curl_multi_remove_handle(multi, t->easy);
        t->done = true;
        if (t->writeFailed) {
            t->error = "cannot write the file";
        } else if (code != CURLE_OK) {
            t->error = t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(code);
        }
    }

    const auto now = Clock::now();
    for (auto& [id, t] : transfers_) {
        const double quietMs = std::chrono::duration<double, std::milli>(now - t->lastByte).count();
        if (!t->done && t->stallMs > 0 && quietMs > t->stallMs) fail(id, "no data for too long");
    }

    // Listeners may start or cancel transfers, so each one is looked up again before it is told anything.
    std::vector<RequestId> ids;
    for (const auto& entry : transfers_)
        ids.push_back(entry.first);
    for (RequestId id : ids) {
        auto it = transfers_.find(id);
        if (it == transfers_.end()) continue;
        Transfer& t = *it->second;
        if (t.kind == Transfer::Kind::Download && t.received != t.reported && t.error.empty()) {
            t.reported = t.received;
            DownloadEvent e{DownloadEvent::Phase::Progress, t.received, t.expected(), t.status, {}};
            auto listener = t.onEvent;
            if (listener) listener(e);
            it = transfers_.find(id);
            if (it == transfers_.end()) continue;
        }
        if (!it->second->done) continue;
        std::unique_ptr<Transfer> finished = std::move(it->second);
        transfers_.erase(it);
        finish(*finished);
    }
}

void Http::finish(Transfer& t) {
    if (t.kind == Transfer::Kind::Answer) {
        HttpResponse r;
        r.isError = !t.error.empty();
        r.status = t.status;
        r.error = t.error;
        if (!r.isError) r.body = std::move(t.body);
        if (t.onAnswer) t.onAnswer(r);
        return;
    }
    DownloadEvent e{DownloadEvent::Phase::Failed, t.received, t.expected(), t.status, t.error};
    if (t.error.empty()) {
        const bool closed = ::close(t.fd) == 0;
        t.fd = -1;
        if (closed && ::rename(t.partFile.c_str(), t.file.c_str()) == 0) {
            t.partFile.clear();
            e.phase = DownloadEvent::Phase::Ended;
        } else {
            e.error = "cannot write the file";
        }
    }
    if (e.phase == DownloadEvent::Phase::Failed && t.status >= 400) {
        e.error = "the server answered " + std::to_string(t.status);
    }
    if (t.onEvent) t.onEvent(e);
}

Http& http() {
    static Http* client = nullptr;
    static ListenerId hook = 0;
    if (!client) client = new Http();
    if (hasRuntime() && !hook) {
        hook = runtime().addPhaseHook(Phase::Network, [](double) { client->update(); });
        runtime().addShutdownHook([] {
            // A new runtime starts with no transfers of the old one.
            delete client;
            client = nullptr;
            hook = 0;
        });
    }
    return *client;
}

} // namespace engine
