/*
 * Streams a download into a sibling file ending in ".part" and renames it onto the final path at
 * the end. open() comes first and either continues kept bytes or starts empty; write() then
 * appends, and place() or leave() ends the attempt. The caller's ResumeTable, keyed by the part's
 * path, says which leftovers may be continued.
 */
#include "engine/detail/download_part.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine::detail {

DownloadPart::~DownloadPart() {
    close();
}

void DownloadPart::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool DownloadPart::open(const std::filesystem::path& file, const std::string& url, bool resume,
                        ResumeTable& resumable) {
    path_ = file;
    path_ += ".part";
    auto info = resumable.find(path_);
    // Leftover bytes count only when the table ties them to this same URL; otherwise O_TRUNC
    // empties the file.
    const bool mayResume = resume && info != resumable.end() && info->second.url == url;
    if (!mayResume && info != resumable.end()) resumable.erase(info);
    // Never through a link someone left in its place.
    fd_ =
        ::open(path_.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (mayResume ? 0 : O_TRUNC), 0644);
    if (fd_ < 0) return false;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // With a total of 1000, a 400-byte part resumes at offset 400, while one of 0 or 1000 bytes
    // starts over.
    if (mayResume && st.st_size > 0 && std::uint64_t(st.st_size) < info->second.total) {
        offset_ = std::uint64_t(st.st_size);
        resuming_ = true;
        return ::lseek(fd_, 0, SEEK_END) >= 0;
    }
    return clear();
}

bool DownloadPart::clear() {
    offset_ = 0;
    resuming_ = false;
    return fd_ >= 0 && ::ftruncate(fd_, 0) == 0 && ::lseek(fd_, 0, SEEK_SET) == 0;
}

bool DownloadPart::write(const char* data, std::size_t bytes) {
    for (std::size_t off = 0; off < bytes;) {
        // A write may take fewer bytes than asked, so the loop carries on from there.
        const ssize_t w = ::write(fd_, data + off, bytes - off);
        if (w <= 0) return false;
        off += std::size_t(w);
    }
    return true;
}

bool DownloadPart::place(const std::filesystem::path& file, ResumeTable& resumable) {
    // close() can report a late write error, so its failure also prevents the rename.
    const bool closed = fd_ >= 0 && ::close(fd_) == 0;
    fd_ = -1;
    resumable.erase(path_);
    if (closed && ::rename(path_.c_str(), file.c_str()) == 0) return true;
    ::unlink(path_.c_str());
    return false;
}

void DownloadPart::leave(bool mayKeep, ResumeTable& resumable) {
    close();
    if (path_.empty()) return;
    if (!mayKeep || !resumable.contains(path_)) {
        resumable.erase(path_);
        ::unlink(path_.c_str());
    }
}

} // namespace engine::detail
