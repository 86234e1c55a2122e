/*
 * Passes each reported fault straight to the current listener, or queues it until
 * setStoreFaultListener installs one and replays the queue in order.
 */
#include "engine/store_faults.h"

#include <utility>
#include <vector>

#include "engine/detail/store_faults.h"

namespace engine {

namespace {
std::function<void(StoreFault)> listener;
std::vector<StoreFault> unheard; // found before anyone listened
} // namespace

void setStoreFaultListener(std::function<void(StoreFault)> l) {
    listener = std::move(l);
    if (!listener) return;
    // Emptied before the calls, so a later listener does not hear these again.
    const auto found = std::exchange(unheard, {});
    for (StoreFault f : found)
        listener(f);
}

namespace detail {

void reportStoreFault(StoreFault fault) {
    if (listener)
        listener(fault);
    else
        unheard.push_back(fault);
}

} // namespace detail

} // namespace engine
