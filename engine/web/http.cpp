// HTTP in the browser: each transfer is one of the page's fetch() calls, read as a stream. The page hands
// every chunk, the status and the end to the callbacks below as they come, between frames; update(), in the
// network phase, delivers what arrived, so listeners hear of a transfer only there, on the one thread.
//
// The browser keeps its own rules on top of ours: it follows redirects itself (http and https only), checks
// certificates, and asks the other host's leave (CORS) before the game may read a cross-origin answer.
// Cancelling aborts the browser's request, and a transfer the game no longer knows is never written to.
#include "engine/http.h"

#include <emscripten.h>
#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "engine/runtime.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// A GET or POST answer is kept in memory; nothing the game asks for comes near this.
constexpr std::size_t maxBodyBytes = 16u << 20;

double nowMs() {
    return emscripten_get_now();
}

Http* client = nullptr;

// What the page has handed over for a transfer since the last update, by the transfer's id. A transfer that
// has no entry here is no longer the page's: cancelled, ended, or never started.
struct Arrival {
    long status = 0;
    std::optional<std::uint64_t> expected;
    std::vector<std::uint8_t> bytes;
    double lastByteMs = nowMs();
    bool ended = false;
    std::string error;
};
std::map<RequestId, Arrival> inbox;

void abortRequest(RequestId id) {
    if (inbox.erase(id)) EM_ASM({ Module.velmiHttp.abort($0); }, int(id));
}

} // namespace

struct Http::Transfer {
    enum class Kind { Answer, Download };
    RequestId id = 0;
    Kind kind = Kind::Answer;
    AnswerListener onAnswer;
    DownloadListener onEvent;

    std::string method = "GET", sendBody, contentType;
    std::string body;
    fs::path file, partFile;
    int fd = -1;

    std::uint64_t received = 0, reported = 0;
    std::optional<std::uint64_t> expected;
    double startedMs = nowMs(), lastByteMs = nowMs();
    double timeoutMs = 0, stallMs = 60000;
    bool done = false;
    std::string error;
    long status = 0;

    ~Transfer() {
        abortRequest(id);
        if (fd >= 0) ::close(fd);
        if (!partFile.empty()) ::unlink(partFile.c_str());
    }

    void take(const std::uint8_t* data, std::size_t n) {
        if (done) return;
        received += n;
        if (kind == Kind::Answer) {
            if (body.size() + n > maxBodyBytes) return end("the answer is too large");
            body.append(reinterpret_cast<const char*>(data), n);
            return;
        }
        for (std::size_t off = 0; off < n;) {
            ssize_t w = ::write(fd, data + off, n - off);
            if (w <= 0) return end("cannot write the file");
            off += std::size_t(w);
        }
    }

    void end(std::string why) {
        if (done) return;
        done = true;
        error = std::move(why);
        abortRequest(id);
    }
};

Http::Http() {
    multi_ = nullptr; // fetch() needs no shared handle
    client = this;
}

Http::~Http() {
    transfers_.clear(); // each aborts its request
    if (client == this) client = nullptr;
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
    t->method = "POST";
    t->sendBody = std::move(body);
    t->contentType = contentType;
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
    t->timeoutMs = options.timeoutMs;
    Transfer& ref = *t;
    transfers_[id] = std::move(t);
    if (ref.kind == Transfer::Kind::Download && ref.fd < 0) {
        fail(id, "cannot write the file");
        return id;
    }
    const bool isHttp = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    if (!isHttp) {
        fail(id, "only http and https addresses are fetched");
        return id;
    }
    inbox[id] = Arrival{};
    EM_ASM({ Module.velmiHttp.start($0, UTF8ToString($1), UTF8ToString($2), $3, $4, UTF8ToString($5)); },
           int(id), url.c_str(), ref.method.c_str(), ref.sendBody.data(), int(ref.sendBody.size()),
           ref.contentType.c_str());
    return id;
}

void Http::fail(RequestId id, std::string why) {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) return;
    it->second->end(why.empty() ? "failed" : std::move(why));
}

void Http::cancel(RequestId id) {
    transfers_.erase(id); // aborts the request; its partial file goes with it
}

std::size_t Http::pending() const {
    return transfers_.size();
}

void Http::update() {
    if (transfers_.empty()) return;
    const double now = nowMs();
    for (auto& [id, t] : transfers_) {
        if (t->done) continue;
        auto in = inbox.find(id);
        if (in != inbox.end()) {
            Arrival& a = in->second;
            t->status = a.status;
            t->expected = a.expected;
            t->lastByteMs = a.lastByteMs;
            const bool ended = a.ended;
            std::string why = std::move(a.error);
            std::vector<std::uint8_t> bytes = std::move(a.bytes);
            a.bytes.clear();
            if (ended) inbox.erase(in); // the page is done with it
            t->take(bytes.data(), bytes.size());
            // An error page is not the file.
            if (t->kind == Transfer::Kind::Download && t->status >= 400) t->end({});
            if (ended) t->end(std::move(why));
            if (t->done) continue;
        }
        if (t->timeoutMs > 0 && now - t->startedMs > t->timeoutMs)
            t->end("timed out");
        else if (t->stallMs > 0 && now - t->lastByteMs > t->stallMs)
            t->end("no data for too long");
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
            DownloadEvent e{DownloadEvent::Phase::Progress, t.received, t.expected, t.status, {}};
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
    DownloadEvent e{DownloadEvent::Phase::Failed, t.received, t.expected, t.status, t.error};
    if (t.error.empty() && t.status >= 400) e.error = "the server answered " + std::to_string(t.status);
    if (e.error.empty()) {
        const bool closed = ::close(t.fd) == 0;
        t.fd = -1;
        if (closed && ::rename(t.partFile.c_str(), t.file.c_str()) == 0) {
            t.partFile.clear();
            e.phase = DownloadEvent::Phase::Ended;
        } else {
            e.error = "cannot write the file";
        }
    }
    if (t.onEvent) t.onEvent(e);
}

Http& http() {
    static ListenerId hook = 0;
    if (!client) new Http();
    if (hasRuntime() && !hook) {
        hook = runtime().addPhaseHook(Phase::Network, [](double) { client->update(); });
        runtime().addShutdownHook([] {
            // A new runtime starts with no transfers of the old one.
            delete client;
            hook = 0;
        });
    }
    return *client;
}

} // namespace engine

// The page's side of a transfer. An id the client no longer knows (cancelled, ended) is ignored.
extern "C" {

EMSCRIPTEN_KEEPALIVE void velmi_web_http_head(int id, int status, double total) {
    auto it = engine::inbox.find(engine::RequestId(id));
    if (it == engine::inbox.end()) return;
    it->second.status = status;
    it->second.lastByteMs = engine::nowMs();
    if (total > 0) it->second.expected = std::uint64_t(total);
}

EMSCRIPTEN_KEEPALIVE void velmi_web_http_data(int id, const std::uint8_t* data, int n) {
    auto it = engine::inbox.find(engine::RequestId(id));
    if (it == engine::inbox.end() || n <= 0) return;
    it->second.bytes.insert(it->second.bytes.end(), data, data + n);
    it->second.lastByteMs = engine::nowMs();
}

// `error` is null when the whole body arrived.
EMSCRIPTEN_KEEPALIVE void velmi_web_http_end(int id, const char* error) {
    auto it = engine::inbox.find(engine::RequestId(id));
    if (it == engine::inbox.end()) return;
    it->second.ended = true;
    it->second.error = error ? error : "";
}
}
