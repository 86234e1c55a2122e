#pragma once
// What engine/http.h's client hands its transfers to, and what they tell it back: the platform's side of
// HTTP. On the desktop the transfers run on libcurl in a module of their own (libvelmi_http.so), loaded with
// the first request: libcurl and the two dozen libraries it brings took some 5 MB and 4 ms of every start-up,
// for a network the game uses only on the world map (and for analytics where they are sent). In the browser
// they are the page's fetch() calls.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/http.h"

namespace engine::detail {

struct HttpRequest {
    enum class Kind { Answer, Download };
    RequestId id = 0;
    Kind kind = Kind::Answer;
    std::string url;
    HttpOptions options;
    bool isPost = false;
    std::string postBody, contentType;
    std::filesystem::path file;
};

// What a transfer tells the frame: an answer, or a download's progress or end.
struct HttpEvent {
    RequestId id = 0;
    bool done = false;
    bool isDownload = false;
    HttpResponse answer;
    DownloadEvent download;

    // The end of an answer held in memory: its body when `why` is empty, else the error.
    static HttpEvent answerEnd(RequestId id, long status, const std::string& why, std::string body) {
        HttpEvent e;
        e.id = id;
        e.done = true;
        e.answer.isError = !why.empty();
        e.answer.status = status;
        e.answer.error = why;
        if (why.empty()) e.answer.body = std::move(body);
        return e;
    }
    static HttpEvent ofDownload(RequestId id, DownloadEvent event) {
        HttpEvent e;
        e.id = id;
        e.done = event.phase != DownloadEvent::Phase::Progress;
        e.isDownload = true;
        e.download = std::move(event);
        return e;
    }
};

// What the transfers post for the client to take, in order, from any thread. A download's progress not yet
// taken is replaced by the newer one: a frame hears at most one a download.
class HttpOutbox {
  public:
    void post(HttpEvent event);
    std::vector<HttpEvent> take();
    // Waits until something is posted and not yet taken, or until `until`; whether something is.
    bool waitForNews(std::chrono::steady_clock::time_point until);

  private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::vector<HttpEvent> events_;
};

// Every transfer, off the frame: on the desktop module's own worker thread, in the browser in the page's
// fetch() calls. Its calls come from the one thread and never wait on the network; destroying it ends every
// transfer without a word.
class HttpTransfers {
  public:
    virtual ~HttpTransfers() = default;
    virtual void submit(std::unique_ptr<HttpRequest> request) = 0;
    virtual void cancel(RequestId id) = 0;
    // What happened since the last call, in order; a download's progress at most once between two calls.
    virtual std::vector<HttpEvent> take() = 0;
    // For a headless frame: waits until there is something to take, or until `until`; whether there is.
    // Transfers that cannot be waited for on the one thread (the browser's) answer false at once.
    virtual bool waitForNews(std::chrono::steady_clock::time_point) { return false; }
};

// The platform's transfers, made with the first request: null (said once on stderr) when the desktop's
// module cannot be loaded, and then every request fails.
std::unique_ptr<HttpTransfers> startHttpTransfers();

struct HttpModule {
    std::unique_ptr<HttpTransfers> (*start)();
};

// The one symbol the module exports: `const HttpModule* velmiHttpModule()`.
inline constexpr const char* httpModuleEntry = "velmiHttpModule";

} // namespace engine::detail
