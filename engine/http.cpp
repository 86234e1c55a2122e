// The client the game calls, on either platform's transfers: it keeps the listeners, starts the transfers
// with the first request and tells each listener what its transfer posted, in the network phase.
#include "engine/http.h"

#include <vector>

#include "engine/detail/http_transfers.h"
#include "engine/runtime.h"

namespace engine {
namespace fs = std::filesystem;
using namespace detail;

Http::Http() = default;

Http::~Http() = default;

RequestId Http::begin(std::unique_ptr<HttpRequest> r) {
    const RequestId id = r->id = nextId_++;
    // The transfers start with the first request, so a run that never asks for one never loads them.
    if (!transfers_) transfers_ = startHttpTransfers();
    if (transfers_) {
        transfers_->submit(std::move(r));
    } else {
        refuse(*r, "no network module");
    }
    return id;
}

// An end told without a transfer, in the next update like any other.
void Http::refuse(const HttpRequest& r, const std::string& why) {
    if (r.kind == HttpRequest::Kind::Download) {
        DownloadEvent failed;
        failed.phase = DownloadEvent::Phase::Failed;
        failed.error = why;
        refused_.push_back(HttpEvent::ofDownload(r.id, std::move(failed)));
    } else {
        refused_.push_back(HttpEvent::answerEnd(r.id, 0, why, {}));
    }
}

RequestId Http::get(const std::string& url, AnswerListener onAnswer, HttpOptions options) {
    auto r = std::make_unique<HttpRequest>();
    r->url = url;
    r->options = options;
    const RequestId id = begin(std::move(r));
    answers_[id] = std::move(onAnswer);
    return id;
}

RequestId Http::post(const std::string& url, std::string body, const std::string& contentType,
                     AnswerListener onAnswer, HttpOptions options) {
    auto r = std::make_unique<HttpRequest>();
    r->url = url;
    r->options = options;
    r->isPost = true;
    r->postBody = std::move(body);
    r->contentType = contentType;
    const RequestId id = begin(std::move(r));
    answers_[id] = std::move(onAnswer);
    return id;
}

RequestId Http::download(const std::string& url, const fs::path& file, DownloadListener onEvent,
                         HttpOptions options) {
    auto r = std::make_unique<HttpRequest>();
    r->kind = HttpRequest::Kind::Download;
    r->url = url;
    r->options = options;
    r->file = file;
    const RequestId id = begin(std::move(r));
    downloads_[id] = std::move(onEvent);
    return id;
}

RequestId Http::download(const std::string& url, std::string_view name, Folder folder,
                         DownloadListener onEvent, HttpOptions options) {
    auto path = files().pathOf(name, folder);
    if (path) return download(url, *path, std::move(onEvent), options);
    HttpRequest refused;
    refused.id = nextId_++;
    refused.kind = HttpRequest::Kind::Download;
    downloads_[refused.id] = std::move(onEvent);
    refuse(refused, "refused file name");
    return refused.id;
}

void Http::cancel(RequestId id) {
    const bool known = answers_.erase(id) + downloads_.erase(id) > 0;
    if (known && transfers_) transfers_->cancel(id);
}

std::size_t Http::pending() const {
    return answers_.size() + downloads_.size();
}

void Http::update() {
    // Listeners may start or cancel transfers, so each one is looked up again before it is told anything.
    std::vector<HttpEvent> events;
    events.swap(refused_);
    if (transfers_)
        for (HttpEvent& e : transfers_->take())
            events.push_back(std::move(e));
    for (HttpEvent& e : events) {
        if (e.isDownload) {
            auto it = downloads_.find(e.id);
            if (it == downloads_.end()) continue;
            DownloadListener listener = it->second;
            if (e.done) downloads_.erase(it);
            if (listener) listener(e.download);
        } else {
            auto it = answers_.find(e.id);
            if (it == answers_.end()) continue;
            AnswerListener listener = std::move(it->second);
            answers_.erase(it);
            if (listener) listener(e.answer);
        }
    }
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
