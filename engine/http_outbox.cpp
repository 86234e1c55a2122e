/*
 * Hands events between threads under one mutex: post() queues them, take() empties the queue in
 * one swap, and a newer progress event overwrites the unread one of its transfer.
 */
#include "engine/detail/http_transfers.h"

namespace engine::detail {

void HttpOutbox::post(HttpEvent e) {
    {
        std::lock_guard lock(mutex_);
        bool replaced = false;
        if (e.isDownload && !e.done) {
            for (auto& waiting : events_)
                if (waiting.id == e.id && !waiting.done) {
                    waiting = std::move(e);
                    replaced = true;
                    break;
                }
        }
        if (!replaced) events_.push_back(std::move(e));
    }
    posted_.notify_all();
}

std::vector<HttpEvent> HttpOutbox::take() {
    std::lock_guard lock(mutex_);
    std::vector<HttpEvent> out;
    out.swap(events_);
    return out;
}

bool HttpOutbox::waitForNews(std::chrono::steady_clock::time_point until) {
    std::unique_lock lock(mutex_);
    // Returns at once if events already wait, so an earlier post() is not missed; false means the
    // time ran out.
    return posted_.wait_until(lock, until, [this] { return !events_.empty(); });
}

} // namespace engine::detail
