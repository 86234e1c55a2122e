#include "engine/detail/http_transfers.h"

namespace engine::detail {

void HttpOutbox::post(HttpEvent e) {
    std::lock_guard lock(mutex_);
    if (e.isDownload && !e.done) {
        for (auto& waiting : events_)
            if (waiting.id == e.id && !waiting.done) {
                waiting = std::move(e);
                return;
            }
    }
    events_.push_back(std::move(e));
}

std::vector<HttpEvent> HttpOutbox::take() {
    std::lock_guard lock(mutex_);
    std::vector<HttpEvent> out;
    out.swap(events_);
    return out;
}

} // namespace engine::detail
