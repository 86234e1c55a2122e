// What the platform finds wrong with its store of the documents folder reaches the game: at once when it
// listens, and, found before anyone listened (the browser's storage is read before the game starts), as soon
// as it does, each fault once.
#include <gtest/gtest.h>

#include <vector>

#include "engine/detail/store_faults.h"
#include "engine/store_faults.h"

namespace {

using engine::StoreFault;

TEST(StoreFaults, FoundBeforeAnyoneListensTheyArriveOnceWithTheListener) {
    std::vector<StoreFault> heard;
    engine::setStoreFaultListener(nullptr);
    engine::detail::reportStoreFault(StoreFault::Unavailable);
    engine::setStoreFaultListener([&heard](StoreFault f) { heard.push_back(f); });
    engine::detail::reportStoreFault(StoreFault::WriteFailed);
    EXPECT_EQ(heard, (std::vector<StoreFault>{StoreFault::Unavailable, StoreFault::WriteFailed}));
    // A listener set again hears nothing of what was already heard.
    engine::setStoreFaultListener([&heard](StoreFault f) { heard.push_back(f); });
    EXPECT_EQ(heard.size(), 2u);
    engine::setStoreFaultListener(nullptr);
}

} // namespace
