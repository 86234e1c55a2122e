/*
 * Turns a request path into the canonical path of a regular file under one published folder, and
 * picks a content type from a file's extension. The constructor fixes the canonical root that
 * lookups depend on. A lookup first splits the path textually, then joins it to the root and
 * checks the result against the real file system. A refusal at either stage yields nullopt, with
 * no reason given.
 */
#include "tools/content-server/content_root.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace velmi::content {

namespace fs = std::filesystem;

ContentRoot::ContentRoot(const fs::path& folder) {
    // The error_code overloads keep a missing folder from throwing; root_ then stays empty, which
    // usable() reports.
    std::error_code ec;
    fs::path canonical = fs::canonical(folder, ec);
    if (!ec && fs::is_directory(canonical, ec)) root_ = canonical;
}

namespace {

// Splits "/a/b/c" into its segments, or fails on anything a plain file path would not hold.
std::optional<std::vector<std::string>> segmentsOf(std::string_view path) {
    if (path.empty() || path.front() != '/') return std::nullopt;
    std::vector<std::string> segments;
    size_t start = 1;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view segment = path.substr(start, end - start);
        if (segment == "..") return std::nullopt;
        if (segment.find('\0') != std::string_view::npos || segment.find('\\') != std::string_view::npos)
            return std::nullopt;
        // Empty and "." segments are dropped, so "/a//./b/" gives a, b and "/" gives an empty
        // list, which resolve() refuses.
        if (!segment.empty() && segment != ".") segments.emplace_back(segment);
        start = end + 1;
    }
    return segments;
}

bool isInside(const fs::path& candidate, const fs::path& root) {
    // Compares whole path components, not characters: with root /srv/pub, /srv/pub2/x stops at
    // "pub" and is outside.
    auto [rootEnd, candidateAt] = std::mismatch(root.begin(), root.end(), candidate.begin(), candidate.end());
    return rootEnd == root.end();
}

} // namespace

std::optional<fs::path> ContentRoot::resolve(std::string_view requestPath) const {
    if (!usable()) return std::nullopt;
    auto segments = segmentsOf(requestPath);
    if (!segments || segments->empty()) return std::nullopt;

    fs::path joined = root_;
    for (const auto& segment : *segments)
        joined /= segment;

    // Resolving every symlink and then checking the prefix refuses links that point out of the root,
    // wherever in the path they sit.
    std::error_code ec;
    // canonical() also fails when the path does not exist, so missing files end here.
    fs::path real = fs::canonical(joined, ec);
    if (ec || !isInside(real, root_)) return std::nullopt;
    if (!fs::is_regular_file(real, ec) || ec) return std::nullopt;
    return real;
}

std::string contentTypeFor(const fs::path& file) {
    // Only the last extension counts: "a.tar.gz" gives ".gz" and falls through to the generic
    // type.
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".tar") return "application/x-tar";
    if (ext == ".mp4") return "video/mp4";
    if (ext == ".html" || ext == ".htm") return "text/html; charset=utf-8";
    if (ext == ".txt") return "text/plain; charset=utf-8";
    if (ext == ".json") return "application/json";
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".mp3") return "audio/mpeg";
    // The browser version's page, served by the same program.
    if (ext == ".js") return "text/javascript; charset=utf-8";
    if (ext == ".wasm") return "application/wasm";
    return "application/octet-stream";
}

} // namespace velmi::content
