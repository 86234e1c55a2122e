#pragma once
// A download's bytes on their way into its file, on either platform's transfers: they go to `<file>.part`,
// which is carried on when a cut download of the same address can resume and emptied otherwise, renamed over
// the file when the whole body arrived, and on any other end kept only when a later try can carry it on.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/detail/http_answer.h"

namespace engine::detail {

class DownloadPart {
  public:
    DownloadPart() = default;
    ~DownloadPart();
    DownloadPart(const DownloadPart&) = delete;
    DownloadPart& operator=(const DownloadPart&) = delete;

    // Opens the part of a download of `url` into `file`: carried on when `resume` allows and `resumable` says
    // it is a part of the same address, else emptied. False when it cannot be written.
    bool open(const std::filesystem::path& file, const std::string& url, bool resume, ResumeTable& resumable);
    // Empty again, for an answer that brings the whole file; false when the disk refused.
    bool clear();
    // False when the disk refused.
    bool write(const char* data, std::size_t bytes);
    // The whole body is in: the part becomes `file`. False when it could not (the part is gone then).
    bool place(const std::filesystem::path& file, ResumeTable& resumable);
    // Any other end: the part stays for a later try when `mayKeep` and it is known as resumable, else it
    // goes. Also when it was never opened.
    void leave(bool mayKeep, ResumeTable& resumable);

    bool isOpen() const { return fd_ >= 0; }
    const std::filesystem::path& path() const { return path_; }
    // Bytes already in the part when the current answer began, asked for the rest after them.
    std::uint64_t offset() const { return offset_; }
    bool resuming() const { return resuming_; }

  private:
    void close();

    std::filesystem::path path_;
    int fd_ = -1;
    std::uint64_t offset_ = 0;
    bool resuming_ = false;
};

} // namespace engine::detail
