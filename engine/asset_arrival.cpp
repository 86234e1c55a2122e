/*
 * Tracks which asset files are still to come and keeps the work that waits for them. The list is
 * filled on first use or replaced by `expectAssets`; `assetsArrived` empties it and runs the
 * waiting callbacks in the order they were added.
 */
#include "engine/detail/asset_arrival.h"

#include <set>
#include <utility>

namespace engine::detail {

namespace {
struct Arrival {
    bool known = false;
    std::set<std::string> coming; // sorted, so a folder's files lie together
    std::vector<std::function<void()>> then;
    bool holding = false;
};

Arrival& arrival() {
    static Arrival a;
    if (!a.known) {
        a.known = true;
        for (auto& file : assetsToCome())
            a.coming.insert(std::move(file));
    }
    return a;
}
} // namespace

bool assetOnItsWay(const std::string& path) {
    const auto& coming = arrival().coming;
    if (coming.empty() || path.empty()) return false;
    if (coming.count(path)) return true;
    // The closing slash keeps "image/home" from matching "image/homes/a.png". The first entry not
    // below "image/home/" is inside that folder if any is.
    const std::string folder = path.back() == '/' ? path : path + '/';
    const auto next = coming.lower_bound(folder);
    return next != coming.end() && next->compare(0, folder.size(), folder) == 0;
}

// With nothing to come, `then` is dropped, not called: the caller has to do the work itself.
void whenAssetsArrive(std::function<void()> then) {
    Arrival& a = arrival();
    if (a.coming.empty()) return;
    a.then.push_back(std::move(then));
}

void holdUntilAssetsArrive(std::function<void()> then) {
    Arrival& a = arrival();
    if (a.coming.empty()) return;
    a.holding = true;
    a.then.push_back(std::move(then));
}

bool holdingForAssets() {
    return arrival().holding;
}

void expectAssets(std::vector<std::string> files) {
    Arrival& a = arrival();
    a.coming = {files.begin(), files.end()};
    a.then.clear();
    a.holding = false;
}

void assetsArrived() {
    Arrival& a = arrival();
    // Emptied before the callbacks run, so a path they ask about no longer counts as on its way.
    a.coming.clear();
    a.holding = false;
    // Each may ask for more (a screen's pictures decoded now): a copy is walked.
    const auto then = std::move(a.then);
    a.then.clear();
    for (const auto& f : then)
        f();
}

} // namespace engine::detail
