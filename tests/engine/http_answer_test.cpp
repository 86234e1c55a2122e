// What both HTTP backends make of an answer's head and body, tried on the answers a hostile or careless
// server gives, without a server.
#include <gtest/gtest.h>

#include "engine/detail/http_answer.h"

namespace {

using engine::detail::AnswerHeaders;
using engine::detail::HeadVerdict;
using engine::detail::ResumeInfo;
using Body = HeadVerdict::Body;

// Tries the decisions taken from an HTTP answer as plain function calls on literal values, with no
// socket or file involved. Header lines go one by one through AnswerHeaders::read. The parsed
// result and a status are then judged into a HeadVerdict: take the body, refuse it, or start the
// download over. Further tests hold byte counts against a cap, check how a download ended, and
// compare a redirect's target with the first address.
AnswerHeaders headersOf(std::initializer_list<std::pair<const char*, const char*>> lines) {
    AnswerHeaders h;
    for (const auto& [name, value] : lines)
        h.read(name, value);
    return h;
}

TEST(HttpAnswer, ADownloadsHeadDecidesWhatItsBodyIs) {
    constexpr std::uint64_t cap = 1000, half = 400;
    // The part belongs to a file of 800 bytes and `half` is 400, so the one Content-Range that
    // fits it is "bytes 400-799/800".
    const ResumeInfo part{"http://a/video1.tar", "\"v1\"", "", 800};
    // With no ETag kept there is nothing to compare, so the row that uses this part expects a 206
    // with the ETag "new" to be taken.
    const ResumeInfo untagged{"http://a/video1.tar", "", "Mon, 04 Jan 2027 06:00:00 GMT", 800};
    struct Case {
        const char* what;
        long status;
        AnswerHeaders headers;
        const ResumeInfo* asked; // the part whose rest was asked for from `half`, or none
        Body body;
        std::string why;
        // True only where a 200 answers a range request: that body begins at byte 0, so appending
        // it to the kept bytes would spoil the file. It is expected even when the body is refused
        // for its size.
        bool emptyPart;
        // The size of the whole file, not of this body: the 206 with Content-Length 400 and a
        // range ending in /800 expects 800.
        std::optional<std::uint64_t> total;
        // A 200 needs both Accept-Ranges and a known length to be resumable; either alone is not
        // enough. A matching 206 needs no Accept-Ranges.
        bool resumable;
    };
    // The same mismatch weighs differently by request. With a part kept, a 416 or a 206 that does
    // not fit means starting over; with none, 416 and 206 are refused outright. The cap itself
    // still fits: 1000 is taken, 1001 refused.
    const std::vector<Case> cases = {
        {"the whole file from a server that takes ranges", 200,
         headersOf({{"Content-Length", "800"}, {"Accept-Ranges", "bytes"}, {"ETag", "\"v1\""}}), nullptr,
         Body::Take, "", false, 800, true},
        {"from a server that takes no ranges", 200, headersOf({{"Content-Length", "800"}}), nullptr,
         Body::Take, "", false, 800, false},
        {"of a size it does not tell", 200, headersOf({{"Accept-Ranges", "bytes"}}), nullptr, Body::Take, "",
         false, std::nullopt, false},
        {"a size over the cap", 200, headersOf({{"Content-Length", "1001"}, {"Accept-Ranges", "bytes"}}),
         nullptr, Body::Refuse, "the file is too large", false, 1001, false},
        {"exactly the cap", 200, headersOf({{"Content-Length", "1000"}}), nullptr, Body::Take, "", false,
         1000, false},
        {"an error status", 404, headersOf({{"Content-Length", "20"}}), nullptr, Body::Refuse,
         "the server answered 404", false, std::nullopt, false},
        {"a part that was not asked for", 206, headersOf({{"Content-Range", "bytes 0-99/800"}}), nullptr,
         Body::Refuse, "a part that was not asked for", false, std::nullopt, false},
        {"a 416 to a range request: the file shrank",
         416,
         {},
         &part,
         Body::StartOver,
         "",
         false,
         std::nullopt,
         false},
        {"a 416 to a whole request",
         416,
         {},
         nullptr,
         Body::Refuse,
         "the server answered 416",
         false,
         std::nullopt,
         false},
        {"the rest of the same file", 206,
         headersOf({{"Content-Range", "bytes 400-799/800"}, {"Content-Length", "400"}, {"ETag", "\"v1\""}}),
         &part, Body::Take, "", false, 800, true},
        {"the rest from another byte", 206,
         headersOf({{"Content-Range", "bytes 300-799/800"}, {"ETag", "\"v1\""}}), &part, Body::StartOver, "",
         false, std::nullopt, false},
        {"the rest of a file of another length", 206,
         headersOf({{"Content-Range", "bytes 400-899/900"}, {"ETag", "\"v1\""}}), &part, Body::StartOver, "",
         false, std::nullopt, false},
        {"the rest of a file with another ETag", 206,
         headersOf({{"Content-Range", "bytes 400-799/800"}, {"ETag", "\"v2\""}}), &part, Body::StartOver, "",
         false, std::nullopt, false},
        {"a 206 that does not say what it holds", 206, headersOf({{"ETag", "\"v1\""}}), &part,
         Body::StartOver, "", false, std::nullopt, false},
        {"the rest of a part kept without an ETag", 206,
         headersOf({{"Content-Range", "bytes 400-799/800"}, {"ETag", "\"new\""}}), &untagged, Body::Take, "",
         false, 800, true},
        {"a 200 to a range request: the whole file again", 200,
         headersOf({{"Content-Length", "900"}, {"Accept-Ranges", "bytes"}, {"ETag", "\"v2\""}}), &part,
         Body::Take, "", true, 900, true},
        {"a 200 to a range request over the cap", 200, headersOf({{"Content-Length", "5000"}}), &part,
         Body::Refuse, "the file is too large", true, 5000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const HeadVerdict v =
            engine::detail::judgeDownloadHead(c.status, c.headers, "http://a/video1.tar", cap, c.asked, half);
        EXPECT_EQ(v.body, c.body);
        EXPECT_EQ(v.why, c.why);
        EXPECT_EQ(v.emptyPart, c.emptyPart);
        // A start-over drops this answer, so the total it may have named is left open here.
        if (c.body != Body::StartOver) {
            EXPECT_EQ(v.total, c.total);
        }
        // Must stop the test on a mismatch: the lines below dereference c.total, which is set only
        // in rows that are resumable or have a known size.
        ASSERT_EQ(v.resumeAs.has_value(), c.resumable);
        if (v.resumeAs) {
            EXPECT_EQ(v.resumeAs->url, "http://a/video1.tar");
            EXPECT_EQ(v.resumeAs->total, *c.total);
            // The tag comes from the new answer, not from the part asked for: the untagged part
            // goes on as "new", and the whole file sent again as "v2".
            EXPECT_EQ(v.resumeAs->etag, c.headers.etag);
        }
    }
}

TEST(HttpAnswer, AnswerInMemoryIsRefusedOnlyOverItsCapAnnouncedOrReached) {
    const auto over = engine::detail::judgeAnswerHead(headersOf({{"Content-Length", "17"}}), 16);
    EXPECT_EQ(over.body, Body::Refuse);
    EXPECT_EQ(over.why, "the answer is too large");
    // An unreadable length counts as unknown and does not refuse the answer, which leaves the
    // limit to the count of bytes that arrive, tried below with overCap.
    for (const char* length : {"16", "", "nonsense"})
        EXPECT_EQ(engine::detail::judgeAnswerHead(headersOf({{"Content-Length", length}}), 16).body,
                  Body::Take)
            << length;

    struct Case {
        // The sum is what counts: 10 + 6 = 16 just fits the cap of 16, 10 + 7 = 17 does not.
        // `download` changes only the wording of the refusal.
        std::uint64_t have, more;
        bool download;
        std::optional<std::string> why;
    };
    const std::vector<Case> cases = {
        {10, 6, false, std::nullopt},
        {10, 7, false, "the answer is too large"},
        {16, 0, true, std::nullopt},
        {0, 17, true, "the file is too large"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::detail::overCap(c.have, c.more, 16, c.download), c.why) << c.have << "+" << c.more;

    engine::HttpOptions own;
    own.maxBytes = 5;
    EXPECT_EQ(engine::detail::bodyCap(own, true), 5u);
    // Without a limit of its own, an answer held in memory gets 16 MiB and a download 256 MiB.
    EXPECT_EQ(engine::detail::bodyCap({}, false), 16u << 20);
    EXPECT_EQ(engine::detail::bodyCap({}, true), 256u << 20);
}

TEST(HttpAnswer, HeadersAreReadInAnyCaseAndOnlyWhenWellFormed) {
    // Spaces, tabs and the line end around a value are trimmed, but the quotes stay, being part of
    // the ETag.
    const AnswerHeaders h = headersOf({{"content-LENGTH", " 300\r\n"},
                                       {"ETAG", "\t\"v1\" "},
                                       {"Accept-Ranges", "Bytes"},
                                       {"Content-Range", "bytes 100-399/1000"},
                                       {"X-Other", "1"}});
    EXPECT_EQ(h.contentLength, 300u);
    EXPECT_EQ(h.etag, "\"v1\"");
    EXPECT_TRUE(h.acceptRanges);
    ASSERT_TRUE(h.contentRange);
    EXPECT_EQ(h.contentRange->first, 100u);
    EXPECT_EQ(h.contentRange->total, 1000u);

    // Digits must fill the whole value, so "12abc" is not read as 12. The last one is above the
    // largest 64-bit number, 18446744073709551615, and must give no length instead of a wrapped
    // one.
    for (const char* length : {"-1", "12abc", "1e3", "99999999999999999999"})
        EXPECT_FALSE(headersOf({{"Content-Length", length}}).contentLength) << length;
    // Unit, both ends and total are all required; without a total the answer could not be compared
    // with the length of the part kept.
    for (const char* range : {"bytes */1000", "bytes 100-399/*", "items 0-1/2", "bytes 5/10-20"})
        EXPECT_FALSE(headersOf({{"Content-Range", range}}).contentRange) << range;
    EXPECT_FALSE(headersOf({{"Accept-Ranges", "none"}}).acceptRanges);
}

TEST(HttpAnswer, AResumedDownloadNamesTheFileItWasAndAnEndMustBeWhole) {
    struct Case {
        std::string etag, lastModified, ifRange;
    };
    // If-Range needs a strong validator, so a W/ tag gives way to the date, and without a date
    // nothing is left to send.
    const std::vector<Case> cases = {
        {"\"v1\"", "Mon, 04 Jan 2027 06:00:00 GMT", "\"v1\""},
        {"W/\"v1\"", "Mon, 04 Jan 2027 06:00:00 GMT", "Mon, 04 Jan 2027 06:00:00 GMT"}, // a weak ETag cannot
        {"W/\"v1\"", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::detail::ifRangeFor({"http://a/x", c.etag, c.lastModified, 10}), c.ifRange)
            << c.etag;

    EXPECT_EQ(engine::detail::downloadEndRefused(200, 800, 800), "");
    // With no total known, any length counts as complete.
    EXPECT_EQ(engine::detail::downloadEndRefused(200, std::nullopt, 5), "");
    EXPECT_EQ(engine::detail::downloadEndRefused(200, 800, 400), "the file ended early");
    // The lengths must be equal: 900 bytes of 800 are refused too, with the same words as too few.
    EXPECT_EQ(engine::detail::downloadEndRefused(206, 800, 900), "the file ended early");
    // The status has to be looked at by itself, since an unknown total gives the byte count
    // nothing to fail against.
    EXPECT_EQ(engine::detail::downloadEndRefused(503, std::nullopt, 0), "the server answered 503");
}

TEST(HttpAnswer, RedirectsStayOnTheSchemeHostAndPortFirstAskedFor) {
    struct Case {
        const char* to;
        bool followed;
    };
    const char* first = "http://Example.org/worlds/video1.tar";
    const std::vector<Case> cases = {
        {"http://example.org/mirror/video1.tar", true},
        {"HTTP://EXAMPLE.ORG:80/video1.tar?x=1", true},
        {"http://example.org:080/video1.tar", true},
        {"http://example.org:/video1.tar", true},
        {"http://player@example.org/video1.tar", true},
        {"http://example.org#@other.org/", true},
        {"http://other.org/video1.tar", false},
        {"http://example.org:8080/video1.tar", false},
        {"https://example.org/video1.tar", false},
        {"ftp://example.org/video1.tar", false},
        {"http://example.org@other.org/video1.tar", false},
        {"http://example.org.other.org/video1.tar", false},
        {"http://example.org:99999/video1.tar", false},
        {"http://example.org:8o/video1.tar", false},
        {"/video1.tar", false}, // an address the transport did not make whole
        {"http:///video1.tar", false},
    };
    for (const auto& c : cases) {
        // An empty result means the redirect may be followed; otherwise it holds the reason
        // against it.
        const auto why = engine::detail::redirectRefused(first, c.to);
        EXPECT_EQ(!why, c.followed) << c.to;
    }
    // Two addresses that cannot be read must not pass as the same origin, even when their text is
    // equal.
    EXPECT_TRUE(engine::detail::redirectRefused("not an address", "not an address"));
    // The colons inside the brackets belong to the IPv6 address; only one after "]" starts a port,
    // and 443 is filled in when there is none.
    EXPECT_EQ(engine::detail::originOf("https://[::1]/x"), "https://[::1]:443");
    EXPECT_EQ(engine::detail::originOf("https://[::1]:8443/x"), "https://[::1]:8443");
}

} // namespace
