/*
 * Unpacks a tar in two stages: Unpacker::run extracts the entries into a staging folder, listing
 * them in entries_, then checks the destination and replays that list to make folders and rename
 * files into place. unpackTar does this on the caller's thread. Unpacks runs the same Unpacker as
 * jobs, on threads or deferred, and its update, hooked into the network phase by runningUnpacks,
 * tells the listeners. A worker and the game's thread meet in a job's atomic cancel flag and its
 * result, which a mutex guards.
 */
#include "engine/tar.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/detail/digest.h"
#include "engine/detail/threads.h"
#include "engine/runtime.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

struct Entry {
    fs::path relative; // safe, normalised, never empty for a file
    bool folder = false;
};

// The path of an entry as plain components, or nothing when it could lead anywhere but below the destination.
std::optional<fs::path> safeRelativePath(const char* name) {
    if (!name || !*name) return std::nullopt;
    std::string_view s(name);
    if (s.front() == '/' || s.find('\\') != std::string_view::npos) return std::nullopt;
    fs::path out;
    // "./a//b/" splits into ".", "a", "", "b" and "", which gives a/b; "./" gives an empty path,
    // the destination itself.
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find('/', start);
        if (end == std::string_view::npos) end = s.size();
        std::string_view part = s.substr(start, end - start);
        // Refused even where it would stay inside, as in "a/../b": nothing is resolved.
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") out /= std::string(part);
        start = end + 1;
    }
    return out;
}

// symlink_status does not follow links, so a link to a folder is not a real folder here.
bool isRealFolder(const fs::path& p) {
    std::error_code ec;
    auto st = fs::symlink_status(p, ec);
    return !ec && st.type() == fs::file_type::directory;
}

// A dangling link counts as existing. A lookup that fails counts as absent, and makeFolders then
// lets mkdir decide.
bool existsAtAll(const fs::path& p) {
    std::error_code ec;
    auto st = fs::symlink_status(p, ec);
    return !ec && st.type() != fs::file_type::not_found;
}

// Creates the folders from `base` down to `base / relative`, refusing to pass through anything that is not a
// real folder (a link planted in the destination must not carry the pack elsewhere).
bool makeFolders(const fs::path& base, const fs::path& relative) {
    // The base is not checked itself: an empty relative path, the parent of a top-level file,
    // makes nothing and succeeds.
    fs::path p = base;
    for (const auto& part : relative) {
        p /= part;
        // When mkdir fails because the folder appeared after this look, the second isRealFolder
        // still accepts it.
        if (existsAtAll(p)) {
            if (!isRealFolder(p)) return false;
        } else if (::mkdir(p.c_str(), 0755) != 0 && !isRealFolder(p)) {
            return false;
        }
    }
    return true;
}

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};

// Good for one run: the entry list, the seen names and the counters are not reset. The cancel flag
// is borrowed and must outlive the object.
class Unpacker {
  public:
    Unpacker(const fs::path& destination, const TarLimits& limits, const std::atomic<bool>* cancelled)
        : destination_(destination), limits_(limits), cancelled_(cancelled) {}

    // Runs after success too, when the files have been renamed away and only staged folders are
    // left.
    ~Unpacker() {
        std::error_code ec;
        if (!staging_.empty()) fs::remove_all(staging_, ec); // only holds what we made
    }

    TarResult run(const fs::path& source, const std::function<void()>& onEntry) {
        TarResult result;
        if (source.empty()) { // libarchive would read standard input
            result.error = "refused archive name";
            return result;
        }
        // The order matters: the digest is checked before anything is created, stage writes into
        // the folder prepare makes, and checkDestination walks the entries stage recorded. The
        // first failure skips the rest and leaves its reason in the result.
        if (!checkDigest(source, result.error) || !prepare(result.error) || !stage(source, result.error) ||
            !checkDestination(result.error)) {
            return result;
        }
        // The last look at the flag: a cancel that comes later does not interrupt the moves.
        if (cancelled()) {
            result.error = "cancelled";
            return result;
        }
        for (const auto& e : entries_) {
            if (!place(e)) {
                result.error = "could not move " + e.relative.string() + " into place";
                return result;
            }
            ++result.entries;
            if (onEntry) onEntry();
        }
        result.ok = true;
        return result;
    }

  private:
    bool prepare(std::string& error) {
        std::error_code ec;
        // The error of create_directories is not read, the second look decides. It also refuses a
        // destination that is itself a link to a folder.
        if (!isRealFolder(destination_)) {
            fs::create_directories(destination_, ec);
            if (!isRealFolder(destination_)) return fail(error, "the destination is not a folder");
        }
        // mkdtemp fills in the X's in place, and staging_ is set only once it succeeded, so the
        // destructor has nothing to remove before that. A staging folder inside the destination
        // normally shares its file system, which rename cannot leave.
        std::string pattern = (destination_ / (std::string(tarStagingPrefix) + "XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) return fail(error, "cannot make the staging folder");
        staging_ = pattern;
        return true;
    }

    // An empty digest in the limits turns the check off. The comparison is of text, so letter case
    // must match what sha256OfFile returns.
    bool checkDigest(const fs::path& source, std::string& error) {
        if (limits_.sha256.empty()) return true;
        const auto digest = sha256OfFile(source);
        if (!digest) return fail(error, "not a readable archive");
        if (*digest != limits_.sha256) return fail(error, "the archive's digest is not the published one");
        return true;
    }

    // The direct unpackTar passes no flag, and so cannot be cancelled.
    bool cancelled() const { return cancelled_ && cancelled_->load(); }

    // Reads the whole archive into the staging folder; any fault in it refuses the pack.
    bool stage(const fs::path& source, std::string& error) {
        std::unique_ptr<archive, ArchiveCloser> a(archive_read_new());
        archive_read_support_format_tar(a.get());
        // No decompression is enabled, so a compressed tar is not recognised.
        archive_read_support_filter_none(a.get());
        if (archive_read_open_filename(a.get(), source.c_str(), 64 * 1024) != ARCHIVE_OK) {
            return fail(error, std::string("not a readable archive: ") + archive_error_string(a.get()));
        }
        for (;;) {
            archive_entry* entry = nullptr;
            int r = archive_read_next_header(a.get(), &entry);
            if (r == ARCHIVE_EOF) break;
            // ARCHIVE_FAILED and ARCHIVE_FATAL lie below ARCHIVE_WARN and refuse the pack; an
            // entry with a mere warning is still used.
            if (r < ARCHIVE_WARN) {
                const char* why = archive_error_string(a.get());
                return fail(error, std::string("damaged archive: ") + (why ? why : "unknown"));
            }
            if (cancelled()) return fail(error, "cancelled");
            // Counts headers, not recorded entries, so repeated "./" entries reach the cap as
            // well. With a cap of 10000 the 10001st is refused.
            if (++headers_ > limits_.maxEntries) return fail(error, "too many entries");
            if (!stageEntry(a.get(), entry, error)) return false;
        }
        // Under onlyFiles a lone "./" is passed over without being recorded, so such an archive
        // ends here.
        if (entries_.empty()) return fail(error, "the archive holds nothing");
        return true;
    }

    bool stageEntry(archive* a, archive_entry* entry, std::string& error) {
        const char* name = archive_entry_pathname(entry);
        std::string shown = name ? name : "";
        auto relative = safeRelativePath(name);
        if (!relative) return fail(error, "unsafe path: " + shown);
        // Staging folders sit directly in the destination, so only the first component matters:
        // ".unpack-x/a" is refused, "a/.unpack-x" is not.
        if (!relative->empty() && relative->begin()->string().starts_with(tarStagingPrefix))
            return fail(error, "reserved path: " + shown);
        // libarchive keeps a hard link's target apart from the file type, so the type tests below
        // would not be enough.
        if (archive_entry_hardlink(entry) || archive_entry_symlink(entry))
            return fail(error, "link: " + shown);

        // Folders may be named again, since makeFolders accepts one that is already there.
        auto type = archive_entry_filetype(entry);
        // A name given twice ("a" and "./a" land on the same file) would leave whichever copy came last:
        // a sound pack names each of its files once.
        if (type != AE_IFDIR && !seen_.insert(relative->string()).second)
            return fail(error, "named twice: " + shown);
        if (!limits_.onlyFiles.empty()) {
            if (type == AE_IFDIR && relative->empty()) return true; // "./": the destination itself
            const std::string plain = relative->string();
            // Being listed is not enough: a nested "a/b" has two components and is refused even if
            // the list holds it.
            const bool listed = std::find(limits_.onlyFiles.begin(), limits_.onlyFiles.end(), plain) !=
                                limits_.onlyFiles.end();
            if (type != AE_IFREG || !listed || std::distance(relative->begin(), relative->end()) != 1)
                return fail(error, "not one of the pack's files: " + shown);
        }
        // Recorded like a file, so that empty folders reach the destination and onEntry counts
        // them.
        if (type == AE_IFDIR) {
            if (!makeFolders(staging_, *relative)) return fail(error, "cannot make folder " + shown);
            entries_.push_back({*relative, true});
            return true;
        }
        if (type != AE_IFREG) return fail(error, "not a file or folder: " + shown);
        if (relative->empty()) return fail(error, "file without a name");

        // Refuses by the declared size before any data is read. copyData counts the real bytes
        // too, for entries that declare none.
        if (archive_entry_size_is_set(entry)) {
            auto declared = std::uint64_t(std::max<la_int64_t>(0, archive_entry_size(entry)));
            if (declared > limits_.maxEntryBytes) return fail(error, "entry too large: " + shown);
            // Compares with what is left, as total_ + declared could wrap round. With a cap of 100
            // and 70 already written, 40 is more than the remaining 30 and is refused; the min
            // keeps the subtraction from going below zero.
            if (declared > limits_.maxTotalBytes - std::min(total_, limits_.maxTotalBytes)) {
                return fail(error, "archive too large");
            }
        }
        // Parents need no entry of their own. If "a" was staged as a file, "a/b" fails here.
        if (!makeFolders(staging_, relative->parent_path()))
            return fail(error, "cannot make folder for " + shown);
        fs::path target = staging_ / *relative;
        // The opposite order: "a/b" came first and made "a" a folder.
        if (isRealFolder(target)) return fail(error, "file over a folder: " + shown);
        // The mode stored in the archive is not used: files get 0644 less the umask.
        int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) return fail(error, "cannot write " + shown);
        bool ok = copyData(a, fd, shown, error);
        // close can report a write that failed late. It runs whether or not the copy worked, and
        // an earlier error is kept.
        if (::close(fd) != 0 && ok) ok = fail(error, "cannot write " + shown);
        if (!ok) return false;
        entries_.push_back({*relative, false});
        return true;
    }

    bool copyData(archive* a, int fd, const std::string& shown, std::string& error) {
        std::vector<char> buffer(64 * 1024);
        std::uint64_t written = 0;
        for (;;) {
            if (cancelled()) return fail(error, "cancelled");
            la_ssize_t n = archive_read_data(a, buffer.data(), buffer.size());
            if (n == 0) return true;
            if (n < 0) {
                const char* why = archive_error_string(a);
                return fail(error, "damaged entry " + shown + ": " + (why ? why : "unknown"));
            }
            // Both caps are tested before the chunk is written, so bytes past them never reach the
            // disk.
            written += std::uint64_t(n);
            total_ += std::uint64_t(n);
            if (written > limits_.maxEntryBytes) return fail(error, "entry too large: " + shown);
            if (total_ > limits_.maxTotalBytes) return fail(error, "archive too large");
            // write may take fewer bytes than it is given, so the rest is offered again.
            for (la_ssize_t off = 0; off < n;) {
                ssize_t w = ::write(fd, buffer.data() + off, size_t(n - off));
                if (w <= 0) return fail(error, "cannot write " + shown);
                off += w;
            }
        }
    }

    // Before anything moves: every entry must fit what the destination already holds, so the move cannot stop
    // half way for a reason we could have seen.
    bool checkDestination(std::string& error) {
        for (const auto& e : entries_) {
            fs::path p = destination_;
            // A folder entry needs its whole path to be free or a folder; a file needs that of its
            // parents only.
            fs::path parents = e.folder ? e.relative : e.relative.parent_path();
            for (const auto& part : parents) {
                p /= part;
                if (existsAtAll(p) && !isRealFolder(p)) return fail(error, "in the way: " + p.string());
            }
            // rename cannot put a file over a folder. A link in the file's own place is no
            // obstacle, because rename replaces the link and not its target.
            if (!e.folder && isRealFolder(destination_ / e.relative)) {
                return fail(error, "a folder is in the way of " + e.relative.string());
            }
        }
        return true;
    }

    // Folders are made rather than moved, since the destination may already have them with other
    // files inside. For a file, rename replaces an old copy in one step.
    bool place(const Entry& e) {
        if (e.folder) return makeFolders(destination_, e.relative);
        if (!makeFolders(destination_, e.relative.parent_path())) return false;
        const fs::path from = staging_ / e.relative;
        return ::rename(from.c_str(), (destination_ / e.relative).c_str()) == 0;
    }

    // Always false, so a caller can set the reason and return in one statement.
    static bool fail(std::string& error, std::string why) {
        error = std::move(why);
        return false;
    }

    fs::path destination_;
    fs::path staging_;
    TarLimits limits_;
    const std::atomic<bool>* cancelled_;
    std::vector<Entry> entries_;
    std::set<std::string> seen_; // the files' normalised paths
    std::size_t headers_ = 0;
    std::uint64_t total_ = 0;
};

// Background unpacks of the running game: one thread each (packs are few), results handed over in the network
// phase.
class Unpacks {
  public:
    // The flags are all set before the first join, so the threads wind down side by side. Results
    // not yet told are dropped, and so are deferred unpacks.
    ~Unpacks() {
        for (auto& [id, job] : jobs_)
            job->cancelled = true;
        for (auto& [id, job] : jobs_)
            if (job->thread.joinable()) job->thread.join();
    }

    UnpackId start(fs::path archive, fs::path destination, TarLimits limits, UnpackListener onDone) {
        const UnpackId id = nextId_++;
        auto job = std::make_unique<Job>();
        job->onDone = std::move(onDone);
        // The reference stays good while the map changes, because the job lives on the heap and is
        // erased only after its result is in; its thread is then joined before it is destroyed.
        Job& ref = *job;
        jobs_[id] = std::move(job);
        std::function<void()> work = [&ref, archive = std::move(archive),
                                      destination = std::move(destination), limits = std::move(limits)] {
            Unpacker unpacker(destination, limits, &ref.cancelled);
            TarResult result = unpacker.run(archive, {});
            std::lock_guard lock(ref.mutex);
            ref.result = std::move(result);
        };
        // Without a worker thread (the browser) the unpack runs in the next network phase, before its
        // result is told; a cancel before then stops it at its first entry.
        if (workerThreadsAvailable())
            ref.thread = std::thread(std::move(work));
        else
            ref.deferred = std::move(work);
        return id;
    }

    // Does not wait for the thread: the job stays in the map until update finds its result and
    // removes it silently. The worker never touches onDone, so clearing it needs no lock.
    void cancel(UnpackId id) {
        auto it = jobs_.find(id);
        if (it == jobs_.end()) return;
        it->second->cancelled = true;
        it->second->onDone = nullptr;
    }

    void update() {
        // The exchange empties the slot first, so the work runs once; its result is then told
        // further down in this same update.
        for (auto& [id, job] : jobs_)
            if (job->deferred) std::exchange(job->deferred, nullptr)();
        // Headless, game time waits for the unpacks: a run ends them at the same frame however fast the
        // machine is.
        if (runtime().headless())
            for (auto& [id, job] : jobs_)
                if (job->thread.joinable()) job->thread.join();
        // The ids are collected first because a listener may start another unpack, which changes
        // jobs_ during the walk.
        std::vector<UnpackId> finished;
        for (auto& [id, job] : jobs_) {
            std::lock_guard lock(job->mutex);
            if (job->result) finished.push_back(id);
        }
        for (UnpackId id : finished) {
            auto it = jobs_.find(id);
            if (it == jobs_.end()) continue;
            // Out of the map before its listener runs, so a cancel of this id from inside the
            // listener finds nothing. The join waits only for the thread's last steps after
            // storing the result.
            std::unique_ptr<Job> job = std::move(it->second);
            jobs_.erase(it);
            if (job->thread.joinable()) job->thread.join();
            if (job->onDone) job->onDone(*job->result); // may start another unpack
        }
    }

  private:
    struct Job {
        std::thread thread;
        std::function<void()> deferred; // the unpack itself, where no thread runs it
        std::atomic<bool> cancelled{false};
        UnpackListener onDone;
        std::mutex mutex;
        std::optional<TarResult> result;
    };
    // Starts at 1, as 0 is the answer when nothing was started.
    UnpackId nextId_ = 1;
    // Not locked: start, cancel and update must be called on one thread. Ordered by id, so unpacks
    // found finished together are told in the order they were started.
    std::map<UnpackId, std::unique_ptr<Job>> jobs_;
};

// Made at the first use under a runtime and deleted at its shutdown. The pointer is cleared then,
// so the next runtime gets a new object and hooks of its own.
Unpacks* runningUnpacks() {
    static Unpacks* unpacks = nullptr;
    if (!unpacks && hasRuntime()) {
        unpacks = new Unpacks();
        runtime().addPhaseHook(Phase::Network, [](double) {
            if (unpacks) unpacks->update();
        });
        runtime().addShutdownHook([] {
            delete unpacks; // waits for the threads, which stop at their next entry
            unpacks = nullptr;
        });
    }
    return unpacks;
}

std::optional<fs::path> folderPathOf(std::string_view name, Folder from) {
    return files().pathOf(name, from);
}

fs::path folderOf(Folder f) {
    return f == Folder::Documents ? files().documentsFolder() : files().temporaryFolder();
}

} // namespace

TarResult unpackTar(const fs::path& archivePath, const fs::path& destination,
                    const std::function<void()>& onEntry, const TarLimits& limits) {
    Unpacker unpacker(destination, limits, nullptr);
    return unpacker.run(archivePath, onEntry);
}

TarResult unpackTar(std::string_view archiveName, Folder from, Folder to,
                    const std::function<void()>& onEntry, const TarLimits& limits) {
    auto source = folderPathOf(archiveName, from);
    if (!source) return {false, 0, "refused archive name"};
    return unpackTar(*source, folderOf(to), onEntry, limits);
}

UnpackId unpackTarInBackground(std::string_view archiveName, Folder from, Folder to, TarLimits limits,
                               UnpackListener onDone) {
    Unpacks* unpacks = runningUnpacks();
    if (!unpacks) return 0;
    // A refused name reads as a missing archive.
    fs::path source = folderPathOf(archiveName, from).value_or(fs::path());
    // For an empty source, run answers "refused archive name" before touching the destination, so
    // the listener hears of it like any other result.
    return unpacks->start(std::move(source), folderOf(to), std::move(limits), std::move(onDone));
}

void cancelUnpack(UnpackId id) {
    if (Unpacks* unpacks = runningUnpacks()) unpacks->cancel(id);
}

} // namespace engine
