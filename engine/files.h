#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The game's two folders. The documents folder keeps what must survive (progress, settings, downloaded
// videos); the temporary folder holds what may vanish (downloads in flight).
enum class Folder { Documents, Temporary };

// How far a write goes. Cached: the bytes are in the system's cache and survive the game being killed.
// ToDisk: besides, they and the folder entry naming them are put on the disk by a thread of the engine's, a
// few milliseconds later, so that they survive a power cut without the frame waiting for the disk.
enum class Sync { Cached, ToDisk };

class DiskFlusher;

// Whole-file access inside the two folders. A name is a plain file name: names holding '/', "..", a NUL byte,
// or nothing at all are refused, so no name can reach outside its folder. Every operation answers false or
// nothing on failure; none throws.
class Files {
  public:
    // An empty documents path means the per-user folder SDL offers. A folder that is there but cannot be
    // written stays the documents folder, so what it holds can still be read, and is marked read-only. A
    // folder that cannot be created at all is replaced by a fresh temporary one, whose files go with the run.
    // Either way one warning goes to stderr.
    explicit Files(const std::filesystem::path& documents = {});
    ~Files();
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    const std::filesystem::path& documentsFolder() const { return documents_; }
    const std::filesystem::path& temporaryFolder() const { return temporary_; }
    bool usingFallbackDocuments() const { return fallback_; }
    bool documentsReadOnly() const { return readOnly_; }
    // Whether what is written to the documents folder is still there at the next run.
    bool documentsKept() const { return !fallback_ && !readOnly_; }

    // The whole file, or nothing when it is missing, not a plain file, unreadable, or larger than maxBytes
    // (its size is checked before anything is read, so a huge file costs no memory).
    std::optional<std::string> read(std::string_view name, Folder folder = Folder::Documents,
                                    std::uintmax_t maxBytes = UINTMAX_MAX) const;
    // The size of a plain file; nothing when there is none.
    std::optional<std::uintmax_t> sizeOf(std::string_view name, Folder folder = Folder::Documents) const;
    // Replaces the file whole: the bytes go to a temporary file beside it, which is renamed over the old
    // file, so a write that fails or is interrupted leaves the old content in place. A cached write of the
    // same size that fits in one page is overwritten by a single write instead, which leaves the old content
    // just as surely when the game is killed. A write to the disk always goes through the rename.
    bool write(std::string_view name, std::string_view bytes, Folder folder = Folder::Documents,
               Sync sync = Sync::Cached) const;
    // Puts a file already written, and its folder entry, on the disk, in the background as a ToDisk write.
    bool flush(std::string_view name, Folder folder = Folder::Documents) const;
    // Waits until every flush asked for so far is done (tests, and the end of the run).
    void waitForFlushes() const;
    // Renames a file inside its folder in one step, replacing any file of the new name.
    bool rename(std::string_view from, std::string_view to, Folder folder = Folder::Documents) const;
    // Adds the bytes at the end of the file (made when missing) in one write, for logs.
    bool append(std::string_view name, std::string_view bytes, Folder folder = Folder::Documents) const;
    bool remove(std::string_view name, Folder folder = Folder::Documents) const;
    bool exists(std::string_view name, Folder folder = Folder::Documents) const;
    // Whether anything at all holds the name, links not followed: also a folder, a FIFO, a socket, a file
    // that cannot be read, or a link that leads nowhere or in a loop (which exists() counts as missing).
    bool isPresent(std::string_view name, Folder folder = Folder::Documents) const;
    // A regular file (not a folder, not a link) with at least one byte in it.
    bool isNonEmptyFile(std::string_view name, Folder folder = Folder::Documents) const;
    bool makeFolder(std::string_view name, Folder folder = Folder::Documents) const;
    // Phones back the documents folder up to the cloud; a desktop has no such backup, so there is nothing to
    // do.
    bool excludeFromBackup(std::string_view name, Folder folder = Folder::Documents) const;

    // The full path of a name, for the engine services that hand files to libraries (downloads, the pack
    // reader, the video player). Nothing for a refused name.
    std::optional<std::filesystem::path> pathOf(std::string_view name,
                                                Folder folder = Folder::Documents) const;

    static bool isPlainName(std::string_view name);

    // Removes what killed runs left: half-written files (".<name>.partial-*", ".write-probe-*"), downloads in
    // flight
    // ("<name>.part") and half-unpacked packs (".unpack-*") in the documents folder, and the temporary
    // folders of runs whose process is gone. Called once at start-up, before anything is written; answers how
    // many were removed.
    int removeLeftovers() const;

  private:
    const std::filesystem::path& folderPath(Folder folder) const {
        return folder == Folder::Documents ? documents_ : temporary_;
    }

    std::filesystem::path documents_;
    std::filesystem::path temporary_;
    bool fallback_ = false;
    bool readOnly_ = false;
    std::vector<std::filesystem::path> ownedFolders_; // made here, removed with this instance
    std::unique_ptr<DiskFlusher> flusher_;
};

// The files of the running game, on the documents folder of --documents (or SDL's per-user folder). When the
// options name another documents folder (the test harness gives every test a fresh one) a fresh instance
// follows them.
Files& files();

} // namespace engine
