#pragma once
// The pack reader: unpacks a tar archive from one folder into another.
//
// Packs come from the network, so the reader trusts nothing in them. Only folders and regular files are
// written; an absolute path, a ".." component, a link, a device, a FIFO or a file named twice (in any
// spelling, "a" and "./a") refuses the whole pack, as do an entry or a pack larger than the caps, more
// entries than the cap, a name off the caller's list and a digest other than the one the caller expects.
// Everything is first unpacked into a staging folder inside the destination and whole files are renamed into
// place only once the whole archive has read cleanly, so a broken or hostile pack leaves the destination as
// it was.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files.h"

namespace engine {

// What a pack must be to be unpacked.
struct TarLimits {
    std::uint64_t maxEntryBytes = std::uint64_t(1) << 30; // 1 GiB
    std::uint64_t maxTotalBytes = std::uint64_t(1) << 30; // 1 GiB
    std::size_t maxEntries = 10000;
    // When not empty, the only entries taken: regular files at the top level under one of these names
    // (a "." folder entry aside). Anything else refuses the pack.
    std::vector<std::string> onlyFiles;
    // When not empty, the archive's SHA-256 (hex); an archive with another digest is refused unread.
    std::string sha256;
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
                    const std::function<void()>& onEntry, const TarLimits& limits = {});

using UnpackId = std::uint64_t;
using UnpackListener = std::function<void(const TarResult&)>;

// The same on a worker thread, so no windowed frame waits for a large pack (where no thread can be started,
// in the next network phase): `onDone` hears the result in a network phase of the current runtime, never
// from inside this call. Headless, game time waits for it: the first network phase after the call tells it.
// It needs a running runtime: without one nothing is unpacked, 0 is returned and `onDone` is never called.
UnpackId unpackTarInBackground(std::string_view archiveName, Folder from, Folder to, TarLimits limits,
                               UnpackListener onDone);
// Its listener hears nothing more; an unpack not yet moving files into place stops and leaves the
// destination as it was. Unknown ids are ignored.
void cancelUnpack(UnpackId id);

// Staging folders are named with this prefix and six random characters; no pack may use such a name.
inline constexpr std::string_view tarStagingPrefix = ".unpack-";

} // namespace engine
