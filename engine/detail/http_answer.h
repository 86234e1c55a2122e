#pragma once
// What the HTTP client makes of an answer, whichever way it travels: the desktop reads heads and bodies
// through curl and the browser through fetch(), and both ask here what they mean, so the size caps, the
// same-server rule for redirects and the checks of a resumed download are the same on every platform.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/http.h"

namespace engine::detail {

// The most bytes of body a transfer takes in: the caller's cap, else 16 MB for an answer held in memory and
// 256 MB for a download.
std::uint64_t bodyCap(const HttpOptions& options, bool download);

// Why `more` bytes after the `have` already taken in are refused; nothing while the body stays within `cap`.
std::optional<std::string> overCap(std::uint64_t have, std::uint64_t more, std::uint64_t cap, bool download);

// A whole number of decimal digits and nothing else, as HTTP writes sizes and statuses.
std::optional<std::uint64_t> parseDecimal(std::string_view s);

// The scheme, host and port of an http or https address, lower case, the port filled in when left out
// ("http://example.org:80"); nothing for any other address.
std::optional<std::string> originOf(std::string_view url);

// Why an answer from `to` (a redirect's target, or where the browser's redirects led) is refused for a
// transfer first sent to `first`: a transfer stays on the scheme, host and port it was sent to.
std::optional<std::string> redirectRefused(std::string_view first, std::string_view to);

// "bytes first-last/total"
struct ContentRange {
    std::uint64_t first = 0, total = 0;
};

// The headers of an answer that decide, with its status, what its body is.
struct AnswerHeaders {
    std::optional<std::uint64_t> contentLength;
    std::optional<ContentRange> contentRange;
    std::string etag, lastModified;
    bool acceptRanges = false;

    // Takes one header, its name in any case and its value as it came; the others are no concern of ours.
    void read(std::string_view name, std::string_view value);
};

// What a part file was part of, so a later try can ask for the rest of the same file.
struct ResumeInfo {
    std::string url;
    std::string etag, lastModified;
    std::uint64_t total = 0;
};

// The If-Range value that has the server send the rest only while the file is still the one it was: its
// ETag, unless that is weak, else its Last-Modified date; empty when it had neither.
std::string ifRangeFor(const ResumeInfo& part);

// What the body of an answer is, decided on its head.
struct HeadVerdict {
    enum class Body {
        Take,      // the body is the answer, or the file (or the rest of it)
        StartOver, // the part is no part of the file now: the download asks again for the whole
        Refuse,    // the transfer fails with `why`, and no later try resumes it
    };
    Body body = Body::Take;
    std::string why;
    // The whole file came to a range request: the part's bytes go before anything else happens.
    bool emptyPart = false;
    std::optional<std::uint64_t> total; // the whole file's length, when the head tells it
    // After Take: what the part is part of from now, or nothing when it cannot be resumed.
    std::optional<ResumeInfo> resumeAs;
};

// What each part file a cut download left is part of, kept in memory for the next try.
using ResumeTable = std::map<std::filesystem::path, ResumeInfo>;
// After a verdict of Take: the part is remembered as what `verdict` says it is part of now, or forgotten
// when it cannot be resumed.
void rememberPart(ResumeTable& resumable, const std::filesystem::path& part, const HeadVerdict& verdict);

// An answer held in memory: only its announced size matters.
HeadVerdict judgeAnswerHead(const AnswerHeaders& headers, std::uint64_t cap);

// A download to `url`; `asked` is the part it asked for the rest of with a range from `offset`, null when it
// asked for the whole file.
HeadVerdict judgeDownloadHead(long status, const AnswerHeaders& headers, std::string_view url,
                              std::uint64_t cap, const ResumeInfo* asked, std::uint64_t offset);

// Why a download whose body ended cleanly still failed: an error status, or fewer or more bytes than the
// whole file's `total`. Empty when the file is whole.
std::string downloadEndRefused(long status, std::optional<std::uint64_t> total, std::uint64_t fileBytes);

} // namespace engine::detail
