#include "engine/files.h"

#include "engine/detail/threads.h"
#include "engine/options.h"

#include <SDL.h>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace engine {
namespace fs = std::filesystem;

namespace {

std::string programName() {
    const char* name = program_invocation_short_name;
    return name && *name ? name : "game";
}

// Temporary folders are named "<program>-<label>-<pid>-XXXXXX", so a later run can tell whether the run that
// made one is still alive.
std::string temporaryPrefix(const std::string& label) {
    return programName() + "-" + label + "-";
}

fs::path temporaryBase() {
    std::error_code error;
    fs::path base = fs::temp_directory_path(error);
    return error ? fs::path("/tmp") : base;
}

// A fresh private folder under the system's temporary folder; empty when none can be made.
fs::path makeTemporaryFolder(const std::string& label) {
    std::string pattern =
        (temporaryBase() / (temporaryPrefix(label) + std::to_string(getpid()) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

// The pid in a temporary folder's name, when the name is one of ours.
std::optional<pid_t> ownerOf(const std::string& name) {
    for (const char* label : {"tmp", "documents"}) {
        const std::string prefix = temporaryPrefix(label);
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        const size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string::npos || rest.size() - dash != 7) return std::nullopt;
        pid_t pid = 0;
        for (size_t i = 0; i < dash; ++i) {
            if (rest[i] < '0' || rest[i] > '9' || pid > 99999999) return std::nullopt;
            pid = pid * 10 + (rest[i] - '0');
        }
        return pid;
    }
    return std::nullopt;
}

bool processGone(pid_t pid) {
    return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH;
}

fs::path defaultDocumentsFolder() {
    std::unique_ptr<char, decltype(&SDL_free)> path(SDL_GetPrefPath("", programName().c_str()), SDL_free);
    if (!path) return {};
    return path.get();
}

enum class FolderUse { Writable, ReadOnly, Unusable };

// A folder is writable when it exists (or can be made) and a file can be created in it; one that is there but
// takes no new file can still be read.
FolderUse folderUse(const fs::path& folder) {
    if (folder.empty()) return FolderUse::Unusable;
    std::error_code error;
    fs::create_directories(folder, error);
    if (!fs::is_directory(folder, error)) return FolderUse::Unusable;
    std::string probe = (folder / ".write-probe-XXXXXX").string();
    int fd = mkstemp(probe.data());
    if (fd < 0) return FolderUse::ReadOnly;
    close(fd);
    unlink(probe.c_str());
    return FolderUse::Writable;
}

} // namespace

// Flushes files and folders to the disk on a thread of its own: a flush costs milliseconds (10 to 15 on a
// busy disk for a save's two files and their folder), more than a frame can spare. The files are opened on
// the caller's thread, so a later save that replaces the name does not change what is flushed.
class DiskFlusher {
  public:
    ~DiskFlusher() {
        waitForAll();
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    bool add(const fs::path& file, const fs::path& folder) {
        const int f = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        const int d = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (f < 0 || d < 0) {
            if (f >= 0) close(f);
            if (d >= 0) close(d);
            return false;
        }
        // Without a worker thread (the browser) the flush is done here: there the files live in memory until
        // they are written out to the browser's storage, so it costs next to nothing.
        if (!workerThreadsAvailable()) {
            fsync(f);
            close(f);
            fsync(d);
            close(d);
            return true;
        }
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(f);
            queue_.push_back(d);
            if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        }
        wake_.notify_all();
        return true;
    }

    void waitForAll() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return queue_.empty() && !busy_; });
    }

  private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (queue_.empty()) return;
            const int fd = queue_.front();
            queue_.pop_front();
            busy_ = true;
            lock.unlock();
            fsync(fd);
            close(fd);
            lock.lock();
            busy_ = false;
            if (queue_.empty()) done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<int> queue_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread thread_;
};

namespace {

bool writeAll(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

// A save that keeps the file's size and fits in its first page is one write over the old bytes: a write of
// bytes already in memory that stays inside one page is copied in one piece, so an interrupted save still
// leaves the old file, and no inode is made or freed. That costs a few microseconds where a replacement costs
// a new file and a rename (0.2 ms and more on a disk that discards freed blocks), and a released chain saves
// once per piece. A file with other names (hard links) is not touched here, since they would change with it.
bool overwriteInPlace(const fs::path& path, std::string_view bytes) {
    static const long page = sysconf(_SC_PAGESIZE);
    if (bytes.empty() || page <= 0 || bytes.size() > static_cast<size_t>(page)) return false;
    int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info;
    bool written = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 &&
                   info.st_size == static_cast<off_t>(bytes.size()) &&
                   pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    written = close(fd) == 0 && written;
    return written; // a refused or short write falls back to the replacement, which rewrites the file whole
}

} // namespace

Files::Files(const fs::path& documents) : flusher_(std::make_unique<DiskFlusher>()) {
    temporary_ = makeTemporaryFolder("tmp");
    ownedFolders_.push_back(temporary_);
    documents_ = documents.empty() ? defaultDocumentsFolder() : documents;
    switch (folderUse(documents_)) {
    case FolderUse::Writable:
        break;
    case FolderUse::ReadOnly:
        // The player's saves are read from here; nothing new can be kept.
        std::fprintf(stderr,
                     "warning: the documents folder \"%s\" cannot be written; nothing will be saved\n",
                     documents_.c_str());
        readOnly_ = true;
        break;
    case FolderUse::Unusable: {
        fs::path fallback = makeTemporaryFolder("documents");
        ownedFolders_.push_back(fallback);
        std::fprintf(stderr,
                     "warning: the documents folder \"%s\" cannot be made; using \"%s\" for this run only\n",
                     documents_.c_str(), fallback.c_str());
        documents_ = fallback;
        fallback_ = true;
        break;
    }
    }
}

Files::~Files() {
    flusher_.reset(); // every flush asked for is done before the run's folders go
    // The folders made for this run are private to it.
    for (const fs::path& folder : ownedFolders_) {
        std::error_code error;
        if (!folder.empty()) fs::remove_all(folder, error);
    }
}

bool Files::isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos && name.find("..") == std::string_view::npos;
}

std::optional<fs::path> Files::pathOf(std::string_view name, Folder folder) const {
    if (!isPlainName(name) || folderPath(folder).empty()) return std::nullopt;
    return folderPath(folder) / std::string(name);
}

std::optional<std::uintmax_t> Files::sizeOf(std::string_view name, Folder folder) const {
    auto path = pathOf(name, folder);
    struct stat info;
    if (!path || stat(path->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<std::uintmax_t>(info.st_size);
}

std::optional<std::string> Files::read(std::string_view name, Folder folder, std::uintmax_t maxBytes) const {
    auto path = pathOf(name, folder);
    if (!path) return std::nullopt;
    int fd = open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        close(fd);
        return std::nullopt; // a folder, a device, or a file too large to be what the caller wants
    }
    std::string bytes;
    bytes.reserve(static_cast<size_t>(info.st_size));
    char buffer[16384];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            close(fd);
            return std::nullopt; // a read error: nothing usable
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<size_t>(got));
        if (bytes.size() > maxBytes) { // it grew while being read
            close(fd);
            return std::nullopt;
        }
    }
    close(fd);
    return bytes;
}

bool Files::write(std::string_view name, std::string_view bytes, Folder folder, Sync sync) const {
    auto path = pathOf(name, folder);
    if (!path) return false;
    // A write to the disk never goes in place: a page torn by a power cut could mix old and new bytes.
    if (sync == Sync::Cached && overwriteInPlace(*path, bytes)) return true;
    // The temporary file sits in the same folder so that the rename stays on one file system and is atomic:
    // a write that fails, or a game killed half-way, leaves the old file whole. The write does not wait for
    // the disk (no fsync): a released chain saves once per piece within one frame, and a flush costs
    // milliseconds each time, while the kernel still writes the data out before the rename reaches the disk
    // (ext4 does so for a rename over an existing file).
    // a write that fails, or a game killed half-way, leaves the old file whole. A cached write does not wait
    // for the disk: a released chain saves once per piece within one frame, and a flush costs milliseconds
    // each time, while the kernel still writes the data out before the rename reaches the disk (ext4 does so
    // for a rename over an existing file). A write to the disk flushes the new file before the rename and the
    // folder after it, so after a power cut the name holds either the old bytes or the new ones.
    std::string temporary = (folderPath(folder) / ("." + std::string(name) + ".partial-XXXXXX")).string();
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    fchmod(fd, 0644);
    bool written = writeAll(fd, bytes);
    written = close(fd) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path->c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return sync == Sync::Cached || flush(name, folder);
}

bool Files::flush(std::string_view name, Folder folder) const {
    auto path = pathOf(name, folder);
    return path && flusher_->add(*path, folderPath(folder));
}

void Files::waitForFlushes() const {
    flusher_->waitForAll();
}

bool Files::rename(std::string_view from, std::string_view to, Folder folder) const {
    auto source = pathOf(from, folder);
    auto target = pathOf(to, folder);
    return source && target && std::rename(source->c_str(), target->c_str()) == 0;
}

bool Files::append(std::string_view name, std::string_view bytes, Folder folder) const {
    auto path = pathOf(name, folder);
    if (!path) return false;
    int fd = open(path->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool written = writeAll(fd, bytes);
    return close(fd) == 0 && written;
}

bool Files::remove(std::string_view name, Folder folder) const {
    auto path = pathOf(name, folder);
    std::error_code error;
    return path && fs::remove(*path, error);
}

bool Files::exists(std::string_view name, Folder folder) const {
    auto path = pathOf(name, folder);
    std::error_code error;
    return path && fs::exists(*path, error);
}

bool Files::isPresent(std::string_view name, Folder folder) const {
    auto path = pathOf(name, folder);
    struct stat info;
    return path && lstat(path->c_str(), &info) == 0;
}

bool Files::isNonEmptyFile(std::string_view name, Folder folder) const {
    auto path = pathOf(name, folder);
    std::error_code error;
    if (!path || fs::symlink_status(*path, error).type() != fs::file_type::regular) return false;
    const auto size = fs::file_size(*path, error);
    return !error && size > 0;
}

bool Files::makeFolder(std::string_view name, Folder folder) const {
    auto path = pathOf(name, folder);
    if (!path) return false;
    std::error_code error;
    fs::create_directory(*path, error);
    return fs::is_directory(*path, error);
}

int Files::removeLeftovers() const {
    int removed = 0;
    std::error_code error;
    const auto take = [&](const fs::path& path) {
        std::error_code e;
        if (fs::remove_all(path, e) > 0 && !e) ++removed;
    };
    if (!readOnly_) {
        for (const auto& entry : fs::directory_iterator(documents_, error)) {
            const std::string name = entry.path().filename().string();
            const bool hidden = !name.empty() && name[0] == '.';
            const bool partial = hidden && (name.find(".partial-") != std::string::npos ||
                                            name.rfind(".write-probe-", 0) == 0);
            const bool unpacking = name.rfind(".unpack-", 0) == 0;
            const bool download = name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0;
            if (partial || unpacking || download) take(entry.path());
        }
    }
    for (const auto& entry : fs::directory_iterator(temporaryBase(), error)) {
        const std::string name = entry.path().filename().string();
        const auto owner = ownerOf(name);
        if (owner && *owner != getpid() && entry.is_directory(error) && processGone(*owner))
            take(entry.path());
    }
    return removed;
}

bool Files::excludeFromBackup(std::string_view name, Folder folder) const {
    return exists(name, folder);
}

namespace {
struct SharedFiles {
    std::unique_ptr<Files> files;
    std::string documents; // the folder it was asked for, before any fallback
};
SharedFiles& sharedFiles() {
    static SharedFiles shared;
    return shared;
}
} // namespace

Files& files() {
    // A run (or a test) that names another documents folder gets a fresh instance on it.
    auto& shared = sharedFiles();
    if (!shared.files || shared.documents != options().documents) {
        shared.documents = options().documents;
        shared.files = std::make_unique<Files>(shared.documents);
    }
    return *shared.files;
}

} // namespace engine
