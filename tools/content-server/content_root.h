#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmi::content {

// The folder a server publishes. It maps a request path to a regular file inside the folder and to nothing
// else: no parent steps, no hidden tricks with encoded dots or backslashes, no symlink leading outside.
class ContentRoot {
  public:
    // An unusable folder (missing, not a directory) leaves the root empty: every lookup fails.
    explicit ContentRoot(const std::filesystem::path& folder);

    bool usable() const { return !root_.empty(); }
    const std::filesystem::path& folder() const { return root_; }

    // `requestPath` is the already percent-decoded path of the request, starting with '/'.
    std::optional<std::filesystem::path> resolve(std::string_view requestPath) const;

  private:
    std::filesystem::path root_; // canonical
};

// The content type a browser or the game would expect for a served file name.
std::string contentTypeFor(const std::filesystem::path& file);

} // namespace velmi::content
