/*
 * Finds a module's library on disk, loads it and returns the address of its entry function. The
 * places are tried in order, beside the executable first, and a file that won't load or lacks the
 * entry only moves the search on. On failure `why` holds the last reason met, or says that no file
 * was found.
 */
#include "engine/detail/modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace engine::detail {
namespace fs = std::filesystem;

namespace {

std::vector<fs::path> modulePlaces(const ModuleFile& file) {
    std::vector<fs::path> places;
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return places;
    const fs::path executable(std::string(self, std::size_t(n)));
    const fs::path folder = executable.parent_path();
    places.push_back(folder / file.name);
    places.push_back(folder / VELMI_MODULES_FROM_BIN / file.name);
    // The path from the build is tried only when the executable itself lies inside the build tree;
    // a relative path that starts with ".." lies outside it.
    const fs::path tree = fs::path(VELMI_BUILD_TREE).lexically_normal();
    const fs::path inside = executable.lexically_normal().lexically_relative(tree);
    if (!inside.empty() && *inside.begin() != "..") places.push_back(file.built);
    return places;
}

} // namespace

void* moduleEntry(const ModuleFile& file, std::string& why) {
    why.clear();
    for (const fs::path& place : modulePlaces(file)) {
        std::error_code error;
        if (!fs::exists(place, error)) continue;
        void* handle = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            why = ::dlerror();
            continue;
        }
        if (void* entry = ::dlsym(handle, file.entry)) return entry; // kept loaded for the rest of the run
        why = place.string() + " has no " + file.entry + " in it";
        ::dlclose(handle);
    }
    if (why.empty()) why = std::string("no ") + file.name + " beside the game";
    return nullptr;
}

} // namespace engine::detail
