/*
 * Parses and judges what a server answers, without touching the network or a file itself.
 * AnswerHeaders::read() gathers the header fields, then judgeAnswerHead() or judgeDownloadHead()
 * weighs them against the cap, the latter with the status too. A download verdict may carry a
 * ResumeInfo, which rememberPart() keeps under the part's path, so that a later partial answer can
 * be compared with it as `asked`. overCap() checks a count of bytes and downloadEndRefused() the
 * finished file. Functions that return an optional string give nothing when all is well, otherwise
 * the reason.
 */
#include "engine/detail/http_answer.h"

#include <algorithm>
#include <cctype>

namespace engine::detail {
namespace {

constexpr std::uint64_t defaultAnswerBytes = 16u << 20;
constexpr std::uint64_t defaultDownloadBytes = 256u << 20;

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

std::optional<ContentRange> parseContentRange(std::string_view v) {
    if (!v.starts_with("bytes ")) return std::nullopt;
    v.remove_prefix(6);
    const auto dash = v.find('-'), slash = v.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || dash > slash)
        return std::nullopt;
    auto first = parseDecimal(v.substr(0, dash));
    auto total = parseDecimal(v.substr(slash + 1));
    if (!first || !total) return std::nullopt;
    return ContentRange{*first, *total};
}

bool ok2xx(long status) {
    return status >= 200 && status < 300;
}

HeadVerdict refused(std::string why) {
    HeadVerdict v;
    v.body = HeadVerdict::Body::Refuse;
    v.why = std::move(why);
    return v;
}

HeadVerdict startOver() {
    HeadVerdict v;
    v.body = HeadVerdict::Body::StartOver;
    return v;
}

} // namespace

std::uint64_t bodyCap(const HttpOptions& options, bool download) {
    if (options.maxBytes) return options.maxBytes;
    return download ? defaultDownloadBytes : defaultAnswerBytes;
}

std::optional<std::string> overCap(std::uint64_t have, std::uint64_t more, std::uint64_t cap, bool download) {
    if (have + more <= cap) return std::nullopt;
    return download ? "the file is too large" : "the answer is too large";
}

std::optional<std::uint64_t> parseDecimal(std::string_view s) {
    // At most 19 digits: 9999999999999999999 still fits in 64 bits, while a twentieth digit could
    // overflow.
    if (s.empty() || s.size() > 19) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + std::uint64_t(c - '0');
    }
    return n;
}

std::optional<std::string> originOf(std::string_view url) {
    const auto colon = url.find("://");
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string scheme = lower(url.substr(0, colon));
    if (scheme != "http" && scheme != "https") return std::nullopt;
    std::string_view rest = url.substr(colon + 3);
    // Cut before '@' is looked for, so that one in a path or query is not taken for the end of a
    // user name.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    std::string host = lower(rest);
    std::uint64_t port = scheme == "https" ? 443 : 80;
    // A colon inside brackets belongs to an IPv6 address: "[::1]" has no port, "[::1]:8080" has
    // 8080.
    const auto close = host.rfind(']');
    const auto portColon = host.rfind(':');
    if (portColon != std::string::npos && (close == std::string::npos || portColon > close)) {
        // Written as a number (an empty port is the scheme's own), so ":080" is the same port as ":80".
        if (portColon + 1 < host.size()) {
            const auto written = parseDecimal(std::string_view(host).substr(portColon + 1));
            if (!written || *written > 65535) return std::nullopt;
            port = *written;
        }
        host.resize(portColon);
    }
    if (host.empty()) return std::nullopt;
    return scheme + "://" + host + ":" + std::to_string(port);
}

std::optional<std::string> redirectRefused(std::string_view first, std::string_view to) {
    const auto from = originOf(first), there = originOf(to);
    // An address that does not parse is refused as well, so `to` must be absolute. Going from http
    // to https counts as another server.
    if (from && there && *from == *there) return std::nullopt;
    return "a redirect to another server was refused";
}

void AnswerHeaders::read(std::string_view name, std::string_view value) {
    const std::string key = lower(name);
    value = trim(value);
    if (key == "etag")
        etag = value;
    else if (key == "last-modified")
        lastModified = value;
    else if (key == "content-length")
        contentLength = parseDecimal(value);
    else if (key == "content-range")
        contentRange = parseContentRange(value);
    else if (key == "accept-ranges")
        acceptRanges = lower(value) == "bytes";
}

std::string ifRangeFor(const ResumeInfo& part) {
    // If-Range takes only strong ETags, as a weak one does not promise identical bytes. The date
    // stands in, and may be empty.
    if (!part.etag.empty() && !part.etag.starts_with("W/")) return part.etag;
    return part.lastModified;
}

void rememberPart(ResumeTable& resumable, const std::filesystem::path& part, const HeadVerdict& verdict) {
    if (verdict.resumeAs)
        resumable[part] = *verdict.resumeAs;
    else
        resumable.erase(part);
}

HeadVerdict judgeAnswerHead(const AnswerHeaders& headers, std::uint64_t cap) {
    if (headers.contentLength && *headers.contentLength > cap) return refused("the answer is too large");
    return {};
}

HeadVerdict judgeDownloadHead(long status, const AnswerHeaders& headers, std::string_view url,
                              std::uint64_t cap, const ResumeInfo* asked, std::uint64_t offset) {
    if (status == 416 && asked) return startOver(); // the file shrank: the part is no part of it
    if (!ok2xx(status)) return refused("the server answered " + std::to_string(status));
    HeadVerdict v;
    if (asked && status == 206) {
        // With 100 bytes held of a 500-byte file, only a range starting at 100 with a total of 500
        // will do. The ETag is compared only when the part had one.
        const bool same = headers.contentRange && headers.contentRange->first == offset &&
                          headers.contentRange->total == asked->total &&
                          (asked->etag.empty() || headers.etag == asked->etag);
        if (!same) return startOver(); // another file now
        // The length of the whole file, not of the piece still to come, so the cap below applies
        // to the complete file.
        v.total = asked->total;
    } else {
        // The whole file: the server ignored the range, or the file changed and If-Range said so.
        if (status == 206) return refused("a part that was not asked for");
        // The body begins at byte 0 again, so bytes held from before must not stay in front of it.
        v.emptyPart = asked != nullptr;
        v.total = headers.contentLength;
    }
    if (v.total && *v.total > cap) {
        v.body = HeadVerdict::Body::Refuse;
        v.why = "the file is too large";
        return v;
    }
    // Only a server that takes ranges can give the rest of a part later.
    if (v.total && (headers.acceptRanges || status == 206))
        v.resumeAs = ResumeInfo{std::string(url), headers.etag, headers.lastModified, *v.total};
    return v;
}

std::string downloadEndRefused(long status, std::optional<std::uint64_t> total, std::uint64_t fileBytes) {
    if (!ok2xx(status)) return "the server answered " + std::to_string(status);
    // A total the server never told cannot be checked, so any length passes then.
    if (total && fileBytes != *total) return "the file ended early";
    return {};
}

} // namespace engine::detail
