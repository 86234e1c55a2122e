// The client the game calls, on either platform's transfers: it keeps the listeners, starts the transfers
// with the first request and tells each listener what its transfer posted, in the network phase.
#include "engine/http.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/detail/http_transfers.h"
#include "engine/options.h"
#include "engine/runtime.h"

namespace engine {
namespace fs = std::filesystem;
using namespace detail;

// What a transfer in flight has posted and the game has not been told yet.
struct Http::Heard {
    bool isDownload = false;
    HttpOptions options;
    std::optional<HttpEvent> progress; // the newest
    std::optional<HttpEvent> end;
    std::uint64_t told = 0; // a download's bytes told so far

    // Where a download told in step stands after this frame: a frame's worth more, never past its size
    // or the bytes it ended with.
    std::uint64_t stepTarget() const {
        std::uint64_t target = told + headlessBytesPerFrame;
        const HttpEvent* latest = end ? &*end : progress ? &*progress : nullptr;
        if (latest && latest->download.expected) target = std::min(target, *latest->download.expected);
        if (end) target = std::min(target, end->download.received);
        return target;
    }
    // The longest a frame may wait for this transfer: the transfer's own guards end it sooner.
    double longestWaitMs() const {
        double ms = 0;
        for (double guard :
             {options.timeoutMs, options.stallMs, options.minBytesPerSecond ? options.slowMs : 0})
            if (guard > 0) ms = ms > 0 ? std::min(ms, guard) : guard;
        return (ms > 0 ? ms : 60000) + 1000;
    }
};

Http::Http() = default;

Http::~Http() = default;

RequestId Http::begin(std::unique_ptr<HttpRequest> r) {
    const RequestId id = r->id = nextId_++;
    // The transfers start with the first request, so a run that never asks for one never loads them.
    if (!transfers_) transfers_ = startHttpTransfers();
    if (transfers_) {
        auto heard = std::make_unique<Heard>();
        heard->isDownload = r->kind == HttpRequest::Kind::Download;
        heard->options = r->options;
        heard_[id] = std::move(heard);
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
    heard_.erase(id);
    if (known && transfers_) transfers_->cancel(id);
}

std::size_t Http::pending() const {
    return answers_.size() + downloads_.size();
}

void Http::hear() {
    if (!transfers_) return;
    for (HttpEvent& e : transfers_->take()) {
        auto it = heard_.find(e.id);
        if (it == heard_.end()) continue; // cancelled
        (e.done ? it->second->end : it->second->progress) = std::move(e);
    }
}

void Http::update() {
    hear();
    std::vector<HttpEvent> events;
    events.swap(refused_);
    for (auto it = heard_.begin(); it != heard_.end();) {
        Heard& h = *it->second;
        if (h.progress) {
            h.told = h.progress->download.received;
            events.push_back(std::move(*h.progress));
            h.progress.reset();
        }
        if (!h.end) {
            ++it;
            continue;
        }
        events.push_back(std::move(*h.end));
        it = heard_.erase(it);
    }
    deliver(events);
}

bool Http::heardEnough(const Heard& h) const {
    if (h.end) return true;
    if (!h.isDownload || !h.progress) return false;
    // The frame that tells the whole file tells its end too.
    const std::uint64_t target = h.stepTarget();
    const auto& expected = h.progress->download.expected;
    if (expected && target >= *expected) return false;
    return target > h.told && h.progress->download.received >= target;
}

void Http::updateInStep() {
    hear();
    if (transfers_ && !heard_.empty()) {
        double waitMs = 0;
        for (const auto& [id, h] : heard_)
            waitMs = std::max(waitMs, h->longestWaitMs());
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::microseconds(static_cast<std::int64_t>(waitMs * 1000));
        auto enough = [this] {
            return std::all_of(heard_.begin(), heard_.end(),
                               [this](const auto& h) { return heardEnough(*h.second); });
        };
        while (!enough() && transfers_->waitForNews(until))
            hear();
    }
    std::vector<HttpEvent> events;
    events.swap(refused_);
    for (auto it = heard_.begin(); it != heard_.end();) {
        Heard& h = *it->second;
        if (!heardEnough(h)) {
            ++it;
            continue;
        }
        if (h.isDownload) {
            const std::uint64_t target = h.stepTarget();
            if (target > h.told) {
                const HttpEvent& latest = h.progress ? *h.progress : *h.end;
                DownloadEvent step{DownloadEvent::Phase::Progress,
                                   target,
                                   latest.download.expected,
                                   latest.download.status,
                                   {}};
                events.push_back(HttpEvent::ofDownload(it->first, std::move(step)));
                h.told = target;
            }
            if (h.progress && h.progress->download.received <= h.told) h.progress.reset();
            if (!h.end || h.told < h.end->download.received) {
                ++it;
                continue;
            }
        }
        events.push_back(std::move(*h.end));
        it = heard_.erase(it);
    }
    deliver(events);
}

void Http::deliver(std::vector<HttpEvent>& events) {
    // Listeners may start or cancel transfers, so each one is looked up again before it is told anything.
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
        hook = runtime().addPhaseHook(Phase::Network, [](double) {
            if (runtime().headless() && !options().networkInRealTime)
                client->updateInStep();
            else
                client->update();
        });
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
