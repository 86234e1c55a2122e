#include "engine/tar.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <system_error>
#include <vector>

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
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find('/', start);
        if (end == std::string_view::npos) end = s.size();
        std::string_view part = s.substr(start, end - start);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") out /= std::string(part);
        start = end + 1;
    }
    return out;
}

bool isRealFolder(const fs::path& p) {
    std::error_code ec;
    auto st = fs::symlink_status(p, ec);
    return !ec && st.type() == fs::file_type::directory;
}

bool existsAtAll(const fs::path& p) {
    std::error_code ec;
    auto st = fs::symlink_status(p, ec);
    return !ec && st.type() != fs::file_type::not_found;
}

// Creates the folders from `base` down to `base / relative`, refusing to pass through anything that is not a
// real folder (a link planted in the destination must not carry the pack elsewhere).
bool makeFolders(const fs::path& base, const fs::path& relative) {
    fs::path p = base;
    for (const auto& part : relative) {
        p /= part;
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

class Unpacker {
  public:
    Unpacker(const fs::path& destination, const TarLimits& limits)
        : destination_(destination), staging_(destination / std::string(tarStagingName)), limits_(limits) {}

    ~Unpacker() {
        std::error_code ec;
        fs::remove_all(staging_, ec); // only holds what we made: folders and regular files
    }

    TarResult run(const fs::path& source, const std::function<void()>& onEntry) {
        TarResult result;
        if (!prepare(result.error) || !stage(source, result.error) || !checkDestination(result.error)) {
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
        if (!isRealFolder(destination_)) {
            fs::create_directories(destination_, ec);
            if (!isRealFolder(destination_)) return fail(error, "the destination is not a folder");
        }
        fs::remove_all(staging_, ec); // left over from an interrupted run
        if (::mkdir(staging_.c_str(), 0755) != 0) return fail(error, "cannot make the staging folder");
        return true;
    }

    // Reads the whole archive into the staging folder; any fault in it refuses the pack.
    bool stage(const fs::path& source, std::string& error) {
        std::unique_ptr<archive, ArchiveCloser> a(archive_read_new());
        archive_read_support_format_tar(a.get());
        archive_read_support_filter_none(a.get());
        if (archive_read_open_filename(a.get(), source.c_str(), 64 * 1024) != ARCHIVE_OK) {
            return fail(error, std::string("not a readable archive: ") + archive_error_string(a.get()));
        }
        for (;;) {
            archive_entry* entry = nullptr;
            int r = archive_read_next_header(a.get(), &entry);
            if (r == ARCHIVE_EOF) break;
            if (r < ARCHIVE_WARN) {
                const char* why = archive_error_string(a.get());
                return fail(error, std::string("damaged archive: ") + (why ? why : "unknown"));
            }
            if (entries_.size() >= limits_.maxEntries) return fail(error, "too many entries");
            if (!stageEntry(a.get(), entry, error)) return false;
        }
        if (entries_.empty()) return fail(error, "the archive holds nothing");
        return true;
    }

    bool stageEntry(archive* a, archive_entry* entry, std::string& error) {
        const char* name = archive_entry_pathname(entry);
        std::string shown = name ? name : "";
        auto relative = safeRelativePath(name);
        if (!relative) return fail(error, "unsafe path: " + shown);
        if (!relative->empty() && *relative->begin() == tarStagingName)
            return fail(error, "reserved path: " + shown);
        if (archive_entry_hardlink(entry) || archive_entry_symlink(entry))
            return fail(error, "link: " + shown);

        auto type = archive_entry_filetype(entry);
        if (type == AE_IFDIR) {
            if (!makeFolders(staging_, *relative)) return fail(error, "cannot make folder " + shown);
            entries_.push_back({*relative, true});
            return true;
        }
        if (type != AE_IFREG) return fail(error, "not a file or folder: " + shown);
        if (relative->empty()) return fail(error, "file without a name");

        if (archive_entry_size_is_set(entry)) {
            auto declared = std::uint64_t(std::max<la_int64_t>(0, archive_entry_size(entry)));
            if (declared > limits_.maxEntryBytes) return fail(error, "entry too large: " + shown);
            if (declared > limits_.maxTotalBytes - std::min(total_, limits_.maxTotalBytes)) {
                return fail(error, "archive too large");
            }
        }
        if (!makeFolders(staging_, relative->parent_path()))
            return fail(error, "cannot make folder for " + shown);
        fs::path target = staging_ / *relative;
        if (isRealFolder(target)) return fail(error, "file over a folder: " + shown);
        int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) return fail(error, "cannot write " + shown);
        bool ok = copyData(a, fd, shown, error);
        if (::close(fd) != 0 && ok) ok = fail(error, "cannot write " + shown);
        if (!ok) return false;
        entries_.push_back({*relative, false});
        return true;
    }

    bool copyData(archive* a, int fd, const std::string& shown, std::string& error) {
        std::vector<char> buffer(64 * 1024);
        std::uint64_t written = 0;
        for (;;) {
            la_ssize_t n = archive_read_data(a, buffer.data(), buffer.size());
            if (n == 0) return true;
            if (n < 0) {
                const char* why = archive_error_string(a);
                return fail(error, "damaged entry " + shown + ": " + (why ? why : "unknown"));
            }
            written += std::uint64_t(n);
            total_ += std::uint64_t(n);
            if (written > limits_.maxEntryBytes) return fail(error, "entry too large: " + shown);
            if (total_ > limits_.maxTotalBytes) return fail(error, "archive too large");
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
            fs::path parents = e.folder ? e.relative : e.relative.parent_path();
            for (const auto& part : parents) {
                p /= part;
                if (existsAtAll(p) && !isRealFolder(p)) return fail(error, "in the way: " + p.string());
            }
            if (!e.folder && isRealFolder(destination_ / e.relative)) {
                return fail(error, "a folder is in the way of " + e.relative.string());
            }
        }
        return true;
    }

    bool place(const Entry& e) {
        if (e.folder) return makeFolders(destination_, e.relative);
        if (!makeFolders(destination_, e.relative.parent_path())) return false;
        fs::path from = staging_ / e.relative;
        // A name that appears twice was moved with its last content on its first appearance.
        if (!existsAtAll(from)) return existsAtAll(destination_ / e.relative);
        return ::rename(from.c_str(), (destination_ / e.relative).c_str()) == 0;
    }

    static bool fail(std::string& error, std::string why) {
        error = std::move(why);
        return false;
    }

    fs::path destination_;
    fs::path staging_;
    TarLimits limits_;
    std::vector<Entry> entries_;
    std::uint64_t total_ = 0;
};

} // namespace

TarResult unpackTar(const fs::path& archivePath, const fs::path& destination,
                    const std::function<void()>& onEntry, const TarLimits& limits) {
    Unpacker unpacker(destination, limits);
    return unpacker.run(archivePath, onEntry);
}

TarResult unpackTar(std::string_view archiveName, Folder from, Folder to,
                    const std::function<void()>& onEntry) {
    auto source = files().pathOf(archiveName, from);
    if (!source) return {false, 0, "refused archive name"};
    fs::path destination = to == Folder::Documents ? files().documentsFolder() : files().temporaryFolder();
    return unpackTar(*source, destination, onEntry);
}

} // namespace engine
