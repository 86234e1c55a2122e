#pragma once
// SHA-256 of a file, for checking downloaded packs against the digest list their server publishes.
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// The digest as 64 lower-case hex digits, or nothing when the file cannot be read.
std::optional<std::string> sha256OfFile(const std::filesystem::path& file);

} // namespace engine
