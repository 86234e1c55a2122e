#pragma once

#include <filesystem>
#include <vector>

namespace velmi::video {

// Writes a plain (ustar) tar holding the given files at its top level, under their own names, as regular
// files readable by everyone. Written beside the target and renamed over it, so a failed run leaves no half
// pack.
bool writePack(const std::filesystem::path& tar, const std::vector<std::filesystem::path>& files);

} // namespace velmi::video
