/*
 * Serves a folder of files over HTTP through libmicrohttpd and logs the event names posted to it.
 * The library's threads call Handler::answer several times for a request; once the body is in, it
 * decodes the path and picks a preflight, analytics, file or error reply, which goes out and is
 * logged through Handler::send. bind() must succeed before run(), which blocks until stop() is
 * called from another thread. Meanwhile a second thread cuts connections whose request head is
 * late, using a table that the connection callbacks keep up to date. That table, the log and the
 * stop flag each have their own mutex.
 */
#include "tools/content-server/content_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

namespace velmi::content {

namespace {

// The reply to kOnlineCheckPath when the folder has no file there. It is static text, so the
// library may send it without a copy.
constexpr const char* kOnlinePage =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Velmi</title></head>"
    "<body><p>The World of Velmi content server is online.</p></body></html>\n";

// Request paths come from the network: keep the log one line a request whatever bytes they hold.
std::string printable(const std::string& text) {
    std::string out;
    // The byte must be unsigned: a negative char would be widened with its sign and print as more
    // than two hex digits.
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            // Room for a backslash, an x, two hex digits and the closing NUL: a newline becomes
            // \x0a.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        }
    }
    return out;
}

// Gives -1 for anything but a hex digit, which decodePath checks before it combines two digits.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decodes a request path; a NUL byte, written or encoded, makes it no path at all.
std::optional<std::string> decodePath(const std::string& raw) {
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        // An incomplete or malformed escape stays as written: "%4" at the end or "%zz" passes
        // through unchanged. Decoding runs once, so "%252e" becomes "%2e" and not a dot.
        if (c == '%' && i + 2 < raw.size() && hexValue(raw[i + 1]) >= 0 && hexValue(raw[i + 2]) >= 0) {
            c = static_cast<char>(hexValue(raw[i + 1]) * 16 + hexValue(raw[i + 2]));
            i += 2;
        }
        if (c == '\0') return std::nullopt;
        out += c;
    }
    return out;
}

// Gives the HTTP date form in UTC, so 0 becomes "Thu, 01 Jan 1970 00:00:00 GMT". file() compares
// this text exactly with If-Range. gmtime_r fills a local struct, as several library threads may
// be here at once.
std::string httpDate(std::time_t t) {
    char buffer[64];
    std::tm tm{};
    gmtime_r(&t, &tm);
    std::strftime(buffer, sizeof buffer, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return buffer;
}

// One span of a "bytes=" Range header, inside a file of `size` bytes. Nothing for a header this server
// answers with the whole file (several spans, or not a byte range); `satisfiable` false for a 416.
struct Span {
    // Both ends are inclusive: 0 to 499 is 500 bytes.
    std::uint64_t first = 0, last = 0;
    bool satisfiable = true;
};

std::optional<Span> parseRange(const std::string& header, std::uint64_t size) {
    if (header.rfind("bytes=", 0) != 0 || header.find(',') != std::string::npos) return std::nullopt;
    const std::string spec = header.substr(6);
    const auto dash = spec.find('-');
    if (dash == std::string::npos) return std::nullopt;
    auto number = [](const std::string& s) -> std::optional<std::uint64_t> {
        // Nineteen digits always fit in 64 unsigned bits, so stoull cannot throw for overflow.
        if (s.empty() || s.size() > 19 || s.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        return std::stoull(s);
    };
    const auto from = number(spec.substr(0, dash));
    const auto to = number(spec.substr(dash + 1));
    Span span;
    if (!from) { // "-N": the last N bytes
        // "-0" asks for no bytes and an empty file has no last byte, so both give a 416.
        if (!to || *to == 0 || size == 0) return Span{0, 0, false};
        // For 1000 bytes, "-200" gives 800 to 999. "-5000" starts at 0, where the plain
        // subtraction would wrap round.
        span.first = *to >= size ? 0 : size - *to;
        span.last = size - 1;
        return span;
    }
    if (to && *to < *from) return std::nullopt; // not a valid range: ignored
    // This also catches every start in an empty file, so size - 1 below cannot wrap.
    if (*from >= size) return Span{0, 0, false};
    span.first = *from;
    // An end past the file is cut to its last byte: for 1000 bytes, both "900-5000" and "900-"
    // give 900 to 999.
    span.last = to && *to < size ? *to : size - 1;
    return span;
}

// A header that is absent reads the same as an empty one; file() relies on this for Range and
// If-Range.
std::string header(MHD_Connection* c, const char* name) {
    const char* v = MHD_lookup_connection_value(c, MHD_HEADER_KIND, name);
    return v ? v : "";
}

// The paths the game reads change with every build: they must be asked for again each time.
bool alwaysFresh(const std::string& path) {
    // The slash makes this match the whole file name: "/a/SHA256SUMS" counts, "/a/old-SHA256SUMS"
    // does not.
    return path == kOnlineCheckPath || path.ends_with("/SHA256SUMS");
}

} // namespace

// The callbacks are static because the library takes plain function pointers. The server comes
// back to them as the `self` pointer that run() registers.
struct Handler {
    // What a request gathers between the library's calls (an upload comes in pieces).
    struct Request {
        // Never grows past maxPostBytes, since a piece that would exceed it is dropped.
        std::string body;
        // Once set it stays set for the request, so analytics() refuses a body with dropped pieces
        // instead of parsing it.
        bool tooLarge = false;
    };

    static void addCors(MHD_Response* r) {
        MHD_add_response_header(r, "Access-Control-Allow-Origin", "*");
        MHD_add_response_header(r, "Access-Control-Expose-Headers",
                                "Content-Length, Content-Range, Accept-Ranges, ETag");
    }

    // Every reply leaves through here, so each gets the CORS headers and a log line. It takes over
    // `r`: callers must not touch it afterwards.
    static MHD_Result send(ContentServer& s, MHD_Connection* c, const std::string& method,
                           const std::string& path, unsigned status, MHD_Response* r, std::size_t bytes) {
        addCors(r);
        const MHD_Result ok = MHD_queue_response(c, status, r);
        // This gives up our reference only. A queued response lives on until the library has sent
        // it; one that failed to queue is freed here, with any file it holds.
        MHD_destroy_response(r);
        s.logRequest(method, path, int(status), bytes);
        return ok;
    }

    static MHD_Result text(ContentServer& s, MHD_Connection* c, const std::string& method,
                           const std::string& path, unsigned status, const std::string& body,
                           const char* type = "text/plain; charset=utf-8") {
        // The library sends after this function has returned, when `body` may be gone, so it needs
        // its own copy.
        MHD_Response* r = MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()),
                                                          MHD_RESPMEM_MUST_COPY);
        MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, type);
        return send(s, c, method, path, status, r, body.size());
    }

    // Called first with the head alone, then once for each piece of body, then with a zero size
    // when the reply is due. `*state` starts null and carries the Request between these calls
    // until completed() frees it.
    static MHD_Result answer(void* self, MHD_Connection* c, const char* url, const char* methodText,
                             const char*, const char* upload, std::size_t* uploadSize, void** state) {
        auto& s = *static_cast<ContentServer*>(self);
        const std::string method = methodText;
        if (!*state) {
            s.headArrived(c);
            *state = new Request();
            return MHD_YES; // the head is in; the body (if any) comes next
        }
        auto& request = *static_cast<Request*>(*state);
        // Setting the size to zero tells the library the piece was consumed. An oversized body is
        // still read to its end, so that the reply can be sent in the normal way.
        if (*uploadSize) {
            if (request.body.size() + *uploadSize > s.limits_.maxPostBytes)
                request.tooLarge = true;
            else
                request.body.append(upload, *uploadSize);
            *uploadSize = 0;
            return MHD_YES;
        }
        const auto decoded = decodePath(url);
        // An undecodable path is kept in its raw form for the log; it never reaches the folder
        // lookup.
        const std::string path = decoded.value_or(url);
        if (method == "OPTIONS") return preflight(s, c, path);
        if (method == "POST" && decoded && path == kAnalyticsPath) return analytics(s, c, path, request);
        if (method != "GET" && method != "HEAD") {
            const std::string body = "Method not allowed\n";
            MHD_Response* r = MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()),
                                                              MHD_RESPMEM_MUST_COPY);
            MHD_add_response_header(r, "Allow", path == kAnalyticsPath ? "POST, OPTIONS" : "GET, HEAD");
            return send(s, c, method, path, MHD_HTTP_METHOD_NOT_ALLOWED, r, body.size());
        }
        if (!decoded) return text(s, c, method, path, MHD_HTTP_NOT_FOUND, "Not found\n");
        return file(s, c, method, path);
    }

    // Answers for any path without looking it up. The Allow-Origin header a browser also needs is
    // added by send().
    static MHD_Result preflight(ContentServer& s, MHD_Connection* c, const std::string& path) {
        MHD_Response* r = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
        MHD_add_response_header(r, "Access-Control-Allow-Methods", "GET, HEAD, POST, OPTIONS");
        MHD_add_response_header(r, "Access-Control-Allow-Headers", "Content-Type, Range, If-Range");
        // Lets a browser reuse this answer for 86400 seconds, one day.
        MHD_add_response_header(r, "Access-Control-Max-Age", "86400");
        return send(s, c, "OPTIONS", path, MHD_HTTP_NO_CONTENT, r, 0);
    }

    // A batch of events as the game posts it, {"events":[{"time":...,"name":...}, ...]}: each name is
    // logged on a line of its own.
    static MHD_Result analytics(ContentServer& s, MHD_Connection* c, const std::string& path,
                                Request& request) {
        if (request.tooLarge) return text(s, c, "POST", path, MHD_HTTP_CONTENT_TOO_LARGE, "Too large\n");
        // With exceptions turned off, malformed JSON gives a discarded value, which is not an
        // object and so falls into the 400 below.
        auto batch = nlohmann::json::parse(request.body, nullptr, false);
        if (!batch.is_object() || !batch.contains("events") || !batch["events"].is_array())
            return text(s, c, "POST", path, MHD_HTTP_BAD_REQUEST, "Not a batch of events\n");
        // Entries without a text name are skipped and the rest still logged; an empty list is
        // accepted too.
        for (const auto& e : batch["events"])
            if (e.is_object() && e.contains("name") && e["name"].is_string())
                s.logEvent(e["name"].get<std::string>());
        MHD_Response* r = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
        return send(s, c, "POST", path, MHD_HTTP_NO_CONTENT, r, 0);
    }

    static MHD_Result file(ContentServer& s, MHD_Connection* c, const std::string& method,
                           const std::string& path) {
        // The folder comes first, so a real file at kOnlineCheckPath replaces the built-in page.
        auto found = s.root_.resolve(path);
        if (!found) {
            if (path == kOnlineCheckPath) {
                MHD_Response* r =
                    MHD_create_response_from_buffer(std::char_traits<char>::length(kOnlinePage),
                                                    const_cast<char*>(kOnlinePage), MHD_RESPMEM_PERSISTENT);
                MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, "text/html; charset=utf-8");
                MHD_add_response_header(r, MHD_HTTP_HEADER_CACHE_CONTROL, "no-cache");
                return send(s, c, method, path, MHD_HTTP_OK, r, std::char_traits<char>::length(kOnlinePage));
            }
            return text(s, c, method, path, MHD_HTTP_NOT_FOUND, "Not found\n");
        }
        const int fd = ::open(found->c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        // Type, size and time are read from the open descriptor, so they describe the file being
        // sent even if its name is given to another one meanwhile.
        if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            if (fd >= 0) ::close(fd);
            return text(s, c, method, path, MHD_HTTP_NOT_FOUND, "Not found\n");
        }
        const auto size = std::uint64_t(st.st_size);
        char tag[64];
        // Modification second and size in hex, inside the quotes an ETag requires: second 255 and
        // 16 bytes give "ff-10".
        std::snprintf(tag, sizeof tag, "\"%llx-%llx\"", static_cast<unsigned long long>(st.st_mtim.tv_sec),
                      static_cast<unsigned long long>(size));
        const std::string etag = tag, modified = httpDate(st.st_mtim.tv_sec);

        // A range applies only to the file it was measured on: If-Range names it by ETag or date.
        std::optional<Span> span;
        const std::string range = header(c, MHD_HTTP_HEADER_RANGE);
        const std::string ifRange = header(c, MHD_HTTP_HEADER_IF_RANGE);
        // If If-Range names another state of the file, the span stays empty and the whole file
        // goes out with a 200, so a client cannot join pieces of two builds.
        if (!range.empty() && (ifRange.empty() || ifRange == etag || ifRange == modified))
            span = parseRange(range, size);
        if (span && !span->satisfiable) {
            ::close(fd);
            MHD_Response* r = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
            MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_RANGE,
                                    ("bytes */" + std::to_string(size)).c_str());
            return send(s, c, method, path, MHD_HTTP_RANGE_NOT_SATISFIABLE, r, 0);
        }
        const std::uint64_t first = span ? span->first : 0;
        // 800 to 999 gives 200 bytes.
        const std::uint64_t length = span ? span->last - span->first + 1 : size;
        MHD_Response* r = MHD_create_response_from_fd_at_offset64(length, fd, first); // closes fd
        // No response took the descriptor, so it is still ours to close. MHD_NO makes the library
        // drop the connection.
        if (!r) {
            ::close(fd);
            return MHD_NO;
        }
        MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, contentTypeFor(*found).c_str());
        MHD_add_response_header(r, MHD_HTTP_HEADER_ACCEPT_RANGES, "bytes");
        MHD_add_response_header(r, MHD_HTTP_HEADER_ETAG, etag.c_str());
        MHD_add_response_header(r, MHD_HTTP_HEADER_LAST_MODIFIED, modified.c_str());
        MHD_add_response_header(r, MHD_HTTP_HEADER_CACHE_CONTROL,
                                alwaysFresh(path) ? "no-cache" : "public, max-age=3600");
        if (span) {
            const std::string cr = "bytes " + std::to_string(span->first) + "-" + std::to_string(span->last) +
                                   "/" + std::to_string(size);
            MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_RANGE, cr.c_str());
        }
        return send(s, c, method, path, span ? MHD_HTTP_PARTIAL_CONTENT : MHD_HTTP_OK, r, length);
    }

    // Runs when a request ends, whether answered or broken off, and so is where the Request from
    // answer() is freed.
    static void completed(void* self, MHD_Connection* c, void** state, MHD_RequestTerminationCode) {
        delete static_cast<Request*>(*state);
        *state = nullptr;
        // A kept-alive connection's next request has its own deadline.
        static_cast<ContentServer*>(self)->headAwaitedAgain(c);
    }

    static void connection(void* self, MHD_Connection* c, void**, MHD_ConnectionNotificationCode code) {
        auto& s = *static_cast<ContentServer*>(self);
        if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
            s.connectionClosed(c);
            return;
        }
        // The socket is stored at the start because dropLateHeads needs it to cut the connection.
        const auto* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
        if (info) s.headAwaited(c, info->connect_fd);
    }

    // The library would decode the path before we see it (and cut it at an encoded NUL): keep it raw.
    static size_t keepRaw(void*, MHD_Connection*, char* s) { return std::char_traits<char>::length(s); }
};

ContentServer::ContentServer(ContentRoot root, std::ostream& log, ServerLimits limits)
    : root_(std::move(root)), log_(log), limits_(limits) {}

ContentServer::~ContentServer() {
    // The daemon's threads call into this object, so they must end before its members go. After a
    // finished run() the pointer is null.
    if (daemon_) MHD_stop_daemon(daemon_);
    if (listener_ >= 0) ::close(listener_);
}

int ContentServer::bind(const std::string& host, int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    // Takes a numeric IPv4 address only: a host name such as "localhost" gives -1.
    if (::inet_pton(AF_INET, host.c_str(), &a.sin_addr) != 1) return -1;
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    socklen_t length = sizeof a;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listener_, 1024) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length) != 0)
        return -1;
    // With port 0 the system picks a free port, and getsockname has put it in `a`.
    return ntohs(a.sin_port);
}

bool ContentServer::run() {
    if (listener_ < 0) return false;
    // The zero port is unused because a listening socket is passed in, and the null accept
    // callback turns no address away.
    daemon_ = MHD_start_daemon(
        MHD_USE_EPOLL_INTERNAL_THREAD, 0, nullptr, nullptr, &Handler::answer, this, MHD_OPTION_LISTEN_SOCKET,
        listener_, MHD_OPTION_CONNECTION_LIMIT, limits_.maxConnections, MHD_OPTION_PER_IP_CONNECTION_LIMIT,
        limits_.connectionsPerAddress, MHD_OPTION_CONNECTION_MEMORY_LIMIT, limits_.connectionMemory,
        MHD_OPTION_CONNECTION_TIMEOUT, limits_.idleSeconds, MHD_OPTION_THREAD_POOL_SIZE, limits_.threads,
        MHD_OPTION_NOTIFY_COMPLETED, &Handler::completed, this, MHD_OPTION_NOTIFY_CONNECTION,
        &Handler::connection, this, MHD_OPTION_UNESCAPE_CALLBACK, &Handler::keepRaw, nullptr, MHD_OPTION_END);
    if (!daemon_) return false;
    listener_ = -1; // the daemon's now
    std::thread keeper([this] { dropLateHeads(); });
    std::unique_lock lock(stopMutex_);
    // Testing the flag makes a stop() that came before this wait end it at once.
    stopped_.wait(lock, [this] { return stopping_; });
    // The keeper needs this mutex to wake and see the flag; joining it with the lock held would
    // deadlock.
    lock.unlock();
    keeper.join();
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
    return true;
}

void ContentServer::headAwaited(MHD_Connection* c, int socket) {
    std::lock_guard lock(headsMutex_);
    heads_[c] = {socket, std::chrono::steady_clock::now() + std::chrono::seconds(limits_.headerSeconds)};
}

void ContentServer::headAwaitedAgain(MHD_Connection* c) {
    std::lock_guard lock(headsMutex_);
    // Looks up without inserting: an entry made here for a closed connection would have no valid
    // socket.
    if (auto it = heads_.find(c); it != heads_.end())
        it->second.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits_.headerSeconds);
}

void ContentServer::headArrived(MHD_Connection* c) {
    std::lock_guard lock(headsMutex_);
    if (auto it = heads_.find(c); it != heads_.end()) it->second.deadline = AwaitedHead{}.deadline;
}

void ContentServer::connectionClosed(MHD_Connection* c) {
    // The library tells of the close before it closes the socket: a socket in the map is still this
    // connection's.
    std::lock_guard lock(headsMutex_);
    heads_.erase(c);
}

// The idle time-out restarts with every byte, so a client that trickles its head a byte every few seconds
// would hold its slot for ever. A head not whole by its deadline has its socket shut down; the library then
// sees the connection end and closes it as any other.
void ContentServer::dropLateHeads() {
    std::unique_lock stop(stopMutex_);
    // Wakes every 250 ms, so a late head may outlive its deadline by about that long; stop() ends
    // the wait early.
    while (!stopped_.wait_for(stop, std::chrono::milliseconds(250), [this] { return stopping_; })) {
        const auto now = std::chrono::steady_clock::now();
        // Held through the shutdown, so connectionClosed() has to wait and the library cannot yet
        // close the socket and free its number for another connection. stopMutex_ is already held:
        // code needing both must lock in this order.
        std::lock_guard lock(headsMutex_);
        for (auto& [connection, head] : heads_) {
            if (head.deadline > now) continue;
            ::shutdown(head.socket, SHUT_RDWR);
            // Keeps later rounds from treating the same expired deadline again while the library
            // closes the connection.
            head.deadline = AwaitedHead{}.deadline;
        }
    }
}

void ContentServer::stop() {
    // The flag changes under the mutex so that a waiter between its test and its sleep cannot miss
    // the wake-up. Both run() and dropLateHeads() wait on it, hence notify_all. Taking a lock
    // makes this unfit for a signal handler.
    std::lock_guard lock(stopMutex_);
    stopping_ = true;
    stopped_.notify_all();
}

void ContentServer::logRequest(const std::string& method, const std::string& path, int status,
                               std::size_t bytes) {
    // Requests finish on several threads; the lock keeps their lines from mixing.
    std::lock_guard lock(logMutex_);
    log_ << printable(method) << ' ' << printable(path) << ' ' << status << ' ' << bytes << std::endl;
}

void ContentServer::logEvent(const std::string& name) {
    std::lock_guard lock(logMutex_);
    // Event names come from the posted body, so they are escaped like paths and cannot start a
    // forged line.
    log_ << "event " << printable(name) << std::endl;
}

} // namespace velmi::content
