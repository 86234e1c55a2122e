#pragma once
// The pack reader: unpacks a tar archive from one folder into another.
//
// Packs come from the network, so the reader trusts nothing in them. Only folders and regular files are
// written; an absolute path, a ".." component, a link, a device or a FIFO refuses the whole pack, as do an
// entry or a pack larger than the caps and more entries than the cap. Everything is first unpacked into a
// staging folder inside the destination and moved into place only once the whole archive has read cleanly, so
// a broken or hostile pack leaves the destination as it was.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "engine/files.h"

namespace engine {

struct TarLimits {
    std::uint64_t maxEntryBytes = std::uint64_t(1) << 30; // 1 GiB
    std::uint64_t maxTotalBytes = std::uint64_t(1) << 30; // 1 GiB
    std::size_t maxEntries = 10000;
};

struct TarResult {
    bool ok = false;
    std::size_t entries = 0; // entries put in place (each one also made one call of onEntry)
    std::string error;       // why the pack was refused, for logs and tests
};

// Unpacks `archive` into `destination`, overwriting files already there. On success `onEntry` is called once
// after each archive entry is in place, before this returns; on failure it is never called and nothing is
// written.
TarResult unpackTar(const std::filesystem::path& archive, const std::filesystem::path& destination,
                    const std::function<void()>& onEntry, const TarLimits& limits = {});

// The same for a file of one of the game's folders unpacked into another (the pack from the temporary folder
// into the documents folder).
TarResult unpackTar(std::string_view archiveName, Folder from, Folder to,
                    const std::function<void()>& onEntry);

// The staging folder's name inside the destination; no pack may use it.
inline constexpr std::string_view tarStagingName = ".unpacking";

} // namespace engine
