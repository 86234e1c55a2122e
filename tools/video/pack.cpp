/*
 * Packs files into a tar by streaming each one through libarchive in blocks of 64 KiB. writePack()
 * opens the archive under a temporary name and calls addFile() for each file in the given order;
 * the first failure skips the files after it.
 */
#include "tools/video/pack.h"

#include <archive.h>
#include <archive_entry.h>

#include <fstream>

namespace velmi::video {

namespace {

// A fixed date for every entry, so the same videos always give the same pack.
constexpr time_t kPackDate = 1767225600; // 2026-01-01

bool addFile(archive* out, const std::filesystem::path& file) {
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    std::ifstream in(file, std::ios::binary);
    if (ec || !in) return false;
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, file.filename().string().c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    // The size goes into the tar header, which is written ahead of the data, so it has to be known
    // before the first byte is read.
    archive_entry_set_size(entry, static_cast<la_int64_t>(size));
    archive_entry_set_mtime(entry, kPackDate, 0);
    bool ok = archive_write_header(out, entry) == ARCHIVE_OK;
    archive_entry_free(entry);
    char buffer[64 * 1024];
    while (ok && in) {
        in.read(buffer, sizeof buffer);
        // The last read usually comes up short and ends the loop, but its bytes still have to be
        // written.
        auto got = in.gcount();
        if (got > 0 && archive_write_data(out, buffer, static_cast<size_t>(got)) != got) ok = false;
    }
    return ok;
}

} // namespace

bool writePack(const std::filesystem::path& tar, const std::vector<std::filesystem::path>& files) {
    std::filesystem::path partial = tar;
    partial += ".part";
    archive* out = archive_write_new();
    archive_write_set_format_ustar(out);
    bool ok = archive_write_open_filename(out, partial.string().c_str()) == ARCHIVE_OK;
    for (const auto& file : files)
        ok = ok && addFile(out, file);
    // Closing comes first in the expression so that it runs even after a failure; it also writes
    // the end of the archive, so its result counts.
    ok = archive_write_close(out) == ARCHIVE_OK && ok;
    archive_write_free(out);
    std::error_code ec;
    if (ok) std::filesystem::rename(partial, tar, ec);
    if (!ok || ec) std::filesystem::remove(partial, ec);
    return ok && !ec;
}

} // namespace velmi::video
