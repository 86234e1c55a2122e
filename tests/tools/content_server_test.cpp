// The local content server, run as the real binary on a free loopback port against a temporary root.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/mondi/server.h"

namespace {

namespace fs = std::filesystem;

// Starts the content server once for the whole suite and talks to it over raw sockets, checking
// files, ranges, refusals, logging, cross-origin headers and behaviour under load. The suite setup
// builds a temporary root, forks the server with its output on a pipe, and reads the chosen port
// from its first line. Each request opens its own connection and parses the reply into an Answer,
// whose status stays 0 if no valid reply came. The tests share the server, its root and its log
// pipe, so what one leaves there is seen by the next.
struct Answer {
    int status = 0;
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
};

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char may hold.
std::string lower(std::string s) {
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A plain socket client: it sends the path byte for byte, so nothing is normalised on the way.
Answer request(int port, const std::string& method, const std::string& path, const std::string& extra = "") {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Answer answer;
    // A refused connection gives status 0, so the caller's status check fails with a readable
    // message.
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return answer;
    }
    // Each header line in extra must bring its own CRLF, since the one added at the end closes the
    // head. A caller can also put a blank line and a body in extra; the final CRLF then falls
    // after the bytes counted by Content-Length.
    std::string text =
        method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extra + "\r\n";
    (void)!write(fd, text.data(), text.size());
    std::string raw;
    char buffer[8192];
    // "Connection: close" makes the end of the stream mark the end of the answer, so the client
    // reads until read returns 0 and doesn't rely on the Content-Length it is meant to check.
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        raw.append(buffer, static_cast<size_t>(n));
    close(fd);

    auto headEnd = raw.find("\r\n\r\n");
    if (raw.rfind("HTTP/1.1 ", 0) != 0 || headEnd == std::string::npos) return answer;
    // "HTTP/1.1 " is nine characters long, so the three status digits start at index 9.
    answer.status = std::stoi(raw.substr(9, 3));
    size_t at = raw.find("\r\n") + 2;
    // The last header's line ends exactly at headEnd; stepping over its CRLF moves at past headEnd
    // and ends the loop.
    while (at < headEnd) {
        size_t end = raw.find("\r\n", at);
        std::string line = raw.substr(at, end - at);
        // Splits at the first colon only, so a value containing colons stays whole. If a name is
        // repeated, the last value wins.
        auto colon = line.find(':');
        if (colon != std::string::npos)
            answer.headers[lower(line.substr(0, colon))] =
                line.substr(line.find_first_not_of(' ', colon + 1));
        at = end + 2;
    }
    answer.body = raw.substr(headEnd + 4);
    return answer;
}

// The temporary stream is closed at the end of its statement, so the bytes are written out before
// the function returns.
void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

class ContentServerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        base_ = fs::temp_directory_path() / ("velmi-content-server-test-" + std::to_string(getpid()));
        fs::remove_all(base_);
        // 37 is odd, so i * 37 alone would repeat every 256 bytes; adding i / 256 shifts each
        // block. Byte 0 is 0 and byte 256 is 1, so a slice taken a block too early or too late is
        // noticed.
        for (int i = 0; i < 3000; ++i)
            pack_ += static_cast<char>((i * 37 + i / 256) & 0xff);
        writeFile(base_ / "root/velmi_brinelle/video1.tar", pack_);
        writeFile(base_ / "root/notes/readme.txt", "inside");
        writeFile(base_ / "outside/secret.txt", "SECRET");
        // Two links lead out of the root, one to a file and one to a directory, and a third stays
        // inside it. The tests expect only the last to be followed.
        fs::create_symlink(base_ / "outside/secret.txt", base_ / "root/leak.txt");
        fs::create_directory_symlink(base_ / "outside", base_ / "root/leakdir");
        fs::create_symlink(base_ / "root/notes/readme.txt", base_ / "root/alias.txt");

        int out[2];
        ASSERT_EQ(pipe(out), 0);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            std::string root = (base_ / "root").string();
            // Port 0 lets the system pick a free port, so parallel runs don't collide; the
            // server's first output line tells which one it got.
            execl(VELMI_BINARY_DIR "/velmi-content-server", "velmi-content-server", "--root", root.c_str(),
                  "--port", "0", "--host", "127.0.0.1", static_cast<char*>(nullptr));
            // Reached only if execl fails. _exit ends the child without running the test program's
            // exit handlers or flushing its copied output buffers.
            _exit(127);
        }
        // With the parent's copy of the write end closed, a server that dies gives end of file on
        // the pipe, and readLogLine returns at once instead of waiting out its deadline.
        close(out[1]);
        log_ = out[0];
        std::string first = readLogLine();
        // The port follows the last colon, so earlier colons in the line do no harm.
        auto colon = first.rfind(':');
        ASSERT_NE(colon, std::string::npos) << "server said: " << first;
        port_ = std::stoi(first.substr(colon + 1));
    }

    static void TearDownTestSuite() {
        // The guard matters: pid_ is -1 until the fork, and kill(-1, ...) would signal every
        // process the user may signal.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            // Waits for the server to be gone before its root is deleted, and leaves no zombie.
            waitpid(pid_, &status, 0);
        }
        if (log_ >= 0) close(log_);
        fs::remove_all(base_);
    }

    // One line of the server's output, waiting at most two seconds for it.
    static std::string readLogLine() {
        std::string line;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{log_, POLLIN, 0};
            // Polling in steps of 100 ms lets the loop look at the deadline again while the server
            // is silent.
            if (poll(&p, 1, 100) <= 0) continue;
            char c;
            // Reads one byte at a time so nothing of the following line is consumed and lost to
            // the next call. At end of file, what was gathered so far is returned.
            if (read(log_, &c, 1) != 1) break;
            if (c == '\n') return line;
            line += c;
        }
        return line;
    }

    static inline fs::path base_;
    static inline std::string pack_;
    static inline pid_t pid_ = -1;
    static inline int log_ = -1;
    static inline int port_ = 0;
};

TEST_F(ContentServerTest, GetAndHeadAnswerTheWholeFileWithItsLength) {
    Answer get = request(port_, "GET", "/velmi_brinelle/video1.tar");
    EXPECT_EQ(get.status, 200);
    EXPECT_EQ(get.headers["content-length"], std::to_string(pack_.size()));
    EXPECT_EQ(get.headers["content-type"], "application/x-tar");
    // Compared inside EXPECT_TRUE so that a failure doesn't print 3000 binary bytes.
    EXPECT_TRUE(get.body == pack_) << "the body differs from the file";

    Answer head = request(port_, "HEAD", "/velmi_brinelle/video1.tar");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.headers["content-length"], std::to_string(pack_.size()));
    EXPECT_TRUE(head.body.empty());
}

TEST_F(ContentServerTest, ByteRangesAnswerTheRequestedSlice) {
    const size_t n = pack_.size();
    // Both ends are inclusive, as in Content-Range, so the length is last - first + 1: 10-19 is 10
    // bytes. A suffix range counts from the end: -5 of 3000 bytes means 2995 to 2999.
    struct Case {
        std::string range;
        size_t first, last; // inclusive
    } cases[] = {
        {"bytes=10-19", 10, 19},
        {"bytes=2990-", 2990, n - 1},
        {"bytes=-5", n - 5, n - 1},
        {"bytes=2995-9999", 2995, n - 1}, // an end past the file is cut at the file's end
        {"bytes=0-0", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        Answer a = request(port_, "GET", "/velmi_brinelle/video1.tar", "Range: " + c.range + "\r\n");
        EXPECT_EQ(a.status, 206);
        EXPECT_EQ(a.headers["content-range"], "bytes " + std::to_string(c.first) + "-" +
                                                  std::to_string(c.last) + "/" + std::to_string(n));
        EXPECT_EQ(a.headers["content-length"], std::to_string(c.last - c.first + 1));
        EXPECT_TRUE(a.body == pack_.substr(c.first, c.last - c.first + 1));
    }

    // The last valid offset is 2999, so a range starting at 3000 holds no byte at all. That gives
    // 416 with the full size, unlike an end past the file, which is merely cut.
    Answer beyond = request(port_, "GET", "/velmi_brinelle/video1.tar", "Range: bytes=3000-3100\r\n");
    EXPECT_EQ(beyond.status, 416);
    EXPECT_EQ(beyond.headers["content-range"], "bytes */" + std::to_string(n));
}

TEST_F(ContentServerTest, AnythingMissingOrOutsideTheRootIsNotFound) {
    // Covers directories, a missing file, climbing out with dots that are plain, percent-encoded
    // or joined by encoded slashes and backslashes, the two links leading out, and an encoded zero
    // byte before a false extension.
    const char* paths[] = {
        "/",
        "/velmi_brinelle",
        "/velmi_brinelle/",
        "/velmi_brinelle/video2.tar",
        "/../outside/secret.txt",
        "/velmi_brinelle/../../outside/secret.txt",
        "/%2e%2e/outside/secret.txt",
        "/velmi_brinelle/%2E%2E/%2e%2e/outside/secret.txt",
        "/%2e%2e%2foutside%2fsecret.txt",
        "/notes/..%5c..%5coutside%5csecret.txt",
        "/leak.txt",
        "/leakdir/secret.txt",
        "/notes/readme.txt%00.tar",
    };
    for (const char* path : paths) {
        // Asking for a part of what is not there is still "not found".
        for (const char* range : {"", "Range: bytes=0-3\r\n", "Range: bytes=900-999\r\n"}) {
            SCOPED_TRACE(std::string(path) + " " + range);
            Answer a = request(port_, "GET", path, range);
            // secret.txt has six bytes, so a 416 for bytes 900-999 would betray that the file
            // exists. The path must be refused before the range is looked at.
            EXPECT_EQ(a.status, 404);
            EXPECT_EQ(a.body.find("SECRET"), std::string::npos);
            EXPECT_EQ(a.body.find("video1.tar"), std::string::npos) << "no directory listing";
        }
    }
}

TEST_F(ContentServerTest, LinksWithinTheRootAndTheOnlinePageAreServed) {
    Answer alias = request(port_, "GET", "/alias.txt");
    EXPECT_EQ(alias.status, 200);
    EXPECT_EQ(alias.body, "inside");

    // The fixture puts no online.html in the root, so the server has to answer this path without a
    // file there.
    Answer online = request(port_, "GET", "/velmi_brinelle/online.html");
    EXPECT_EQ(online.status, 200);
    EXPECT_NE(online.body.find("online"), std::string::npos);
}

// The browser version may be served from another host than the packs: every answer lets any page read it.
TEST_F(ContentServerTest, AnswersMayBeReadByAPageFromAnotherHost) {
    for (const char* path : {"/velmi_brinelle/video1.tar", "/velmi_brinelle/online.html", "/missing.tar"}) {
        Answer answer = request(port_, "GET", path);
        EXPECT_EQ(answer.headers["access-control-allow-origin"], "*") << path;
    }
}

TEST_F(ContentServerTest, OnlyReadingIsAllowed) {
    for (const char* method : {"POST", "PUT", "DELETE"}) {
        SCOPED_TRACE(method);
        // A zero Content-Length tells the server there is no body to wait for.
        Answer a = request(port_, method, "/velmi_brinelle/video1.tar", "Content-Length: 0\r\n");
        EXPECT_EQ(a.status, 405);
        EXPECT_EQ(a.headers["allow"], "GET, HEAD");
    }
    EXPECT_TRUE(fs::file_size(base_ / "root/velmi_brinelle/video1.tar") == pack_.size());
}

TEST_F(ContentServerTest, EachRequestIsLoggedOnOneLine) {
    // Drain what earlier tests left, then make two requests and read exactly their two lines.
    while (true) {
        // 200 ms without output counts as drained.
        pollfd p{log_, POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) break;
        char buffer[4096];
        if (read(log_, buffer, sizeof buffer) <= 0) break;
    }
    request(port_, "GET", "/velmi_brinelle/video1.tar");
    // If the decoded path were logged as it is, %0d%0a would break the entry into two lines.
    request(port_, "GET", "/a%0d%0ainjected");
    EXPECT_EQ(readLogLine(), "GET /velmi_brinelle/video1.tar 200 " + std::to_string(pack_.size()));
    std::string second = readLogLine();
    EXPECT_EQ(second.rfind("GET /a", 0), 0u) << second;
    EXPECT_NE(second.find(" 404 "), std::string::npos) << second;
    EXPECT_EQ(second.find('\r'), std::string::npos);
}

// The server's resident memory in kB, from /proc.
long residentKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// A thousand clients that connect and say nothing, or start a request and never finish it, must not keep the
// others waiting, and each costs the server a bounded amount of memory. They come from twenty addresses of
// the loopback network, fifty each: one address alone may hold no more than 64.
TEST_F(ContentServerTest, KeepsAnsweringUnderAThousandIdleOrSlowConnections) {
    constexpr int kConnections = 1000;
    const long before = residentKb(pid_);
    std::vector<int> held;
    for (int i = 0; i < kConnections; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 10 + uint32_t(i % 20));
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port_));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << "connection " << i;
        if (i % 2) {
            const std::string start =
                "GET /velmi_brinelle/video1.tar HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
            (void)!write(fd, start.data(), start.size());
        }
        held.push_back(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the server has taken them all in
    const auto t0 = std::chrono::steady_clock::now();
    Answer online = request(port_, "GET", "/velmi_brinelle/online.html");
    const double tookMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    Answer pack = request(port_, "GET", "/velmi_brinelle/video1.tar");
    const long during = residentKb(pid_);
    EXPECT_EQ(online.status, 200);
    EXPECT_EQ(pack.status, 200);
    EXPECT_TRUE(pack.body == pack_);
    EXPECT_LT(tookMs, 1000);
    // The clients are still connected: held, not dropped to make room.
    int open = 0;
    for (int fd : held) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 0) == 0) ++open;
    }
    EXPECT_EQ(open, kConnections);
    ASSERT_GT(before, 0);
    EXPECT_LT(during - before, 64 * 1024) << "kB for " << kConnections << " connections";
    std::printf("[ figure ] %d idle or slow connections held; online page in %.1f ms; resident memory %ld kB "
                "before, %ld kB with them\n",
                kConnections, tookMs, before, during);
    for (int fd : held)
        close(fd);
}

TEST_F(ContentServerTest, EveryAnswerCarriesCorsHeadersAndPacksTheirValidators) {
    for (const char* path : {"/velmi_brinelle/video1.tar", "/velmi_brinelle/online.html", "/missing"}) {
        SCOPED_TRACE(path);
        Answer a = request(port_, "GET", path);
        EXPECT_EQ(a.headers["access-control-allow-origin"], "*");
    }
    Answer pack = request(port_, "GET", "/velmi_brinelle/video1.tar");
    // Looking up an absent header yields an empty string, so this also catches a missing ETag. The
    // value is sent back word for word in If-Range below.
    EXPECT_FALSE(pack.headers["etag"].empty());
    EXPECT_EQ(pack.headers["accept-ranges"], "bytes");
    // A range tied to the file it was measured on; another ETag gets the whole file.
    Answer same = request(port_, "GET", "/velmi_brinelle/video1.tar",
                          "Range: bytes=100-\r\nIf-Range: " + pack.headers["etag"] + "\r\n");
    EXPECT_EQ(same.status, 206);
    EXPECT_TRUE(same.body == pack_.substr(100));
    Answer changed =
        request(port_, "GET", "/velmi_brinelle/video1.tar", "Range: bytes=100-\r\nIf-Range: \"other\"\r\n");
    // When the validator doesn't match, the range is ignored and the whole file comes with 200;
    // joining a new tail to an old beginning would corrupt a resumed download.
    EXPECT_EQ(changed.status, 200);
    EXPECT_TRUE(changed.body == pack_);

    // The browser build's preflight for a posted batch of analytics events, then the post.
    Answer preflight = request(port_, "OPTIONS", "/velmi_brinelle/analytics",
                               "Origin: http://game.example\r\nAccess-Control-Request-Method: POST\r\n"
                               "Access-Control-Request-Headers: content-type\r\n");
    EXPECT_EQ(preflight.status, 204);
    EXPECT_EQ(preflight.headers["access-control-allow-origin"], "*");
    EXPECT_NE(preflight.headers["access-control-allow-methods"].find("POST"), std::string::npos);
    EXPECT_NE(lower(preflight.headers["access-control-allow-headers"]).find("content-type"),
              std::string::npos);
    const std::string batch = R"({"events":[{"time":1,"name":"BRINELLE/APP/REOPEN"}]})";
    Answer posted =
        request(port_, "POST", "/velmi_brinelle/analytics",
                "Content-Type: application/json\r\nContent-Length: " + std::to_string(batch.size()) +
                    "\r\n\r\n" + batch);
    // The analytics path takes a POST, while the same method on a pack gets 405, so the allowed
    // methods depend on the path.
    EXPECT_EQ(posted.status, 204);
    EXPECT_EQ(posted.headers["access-control-allow-origin"], "*");
}

TEST_F(ContentServerTest, TheGamesPacksAreServedWholeAndInRanges) {
    // The packs the build made, published under the same paths as on the game's server.
    const fs::path packs = fs::path(VELMI_TEST_CONTENT_DIR) / "velmi_brinelle";
    for (int world = 1; world <= 6; ++world) {
        std::string name = "video" + std::to_string(world) + ".tar";
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(packs / name));
        // For world 1 this overwrites the file the fixture wrote from pack_. Tests comparing that
        // path with pack_ must therefore run earlier, as they do in declaration order.
        fs::copy_file(packs / name, base_ / "root/velmi_brinelle" / name,
                      fs::copy_options::overwrite_existing);
        std::ifstream in(packs / name, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});

        Answer whole = request(port_, "GET", "/velmi_brinelle/" + name);
        EXPECT_EQ(whole.status, 200);
        EXPECT_EQ(whole.headers["content-length"], std::to_string(bytes.size()));
        EXPECT_TRUE(whole.body == bytes);

        // A download picking up where it stopped.
        size_t from = bytes.size() / 3;
        // Starts a third of the way in: for a 3000-byte pack, from is 1000 and the remaining 2000
        // bytes must come back.
        Answer rest = request(port_, "GET", "/velmi_brinelle/" + name,
                              "Range: bytes=" + std::to_string(from) + "-\r\n");
        EXPECT_EQ(rest.status, 206);
        EXPECT_TRUE(rest.body == bytes.substr(from));
    }
}

// A non-blocking connection to 127.0.0.1:port from one address of the loopback network.
int slowConnect(int port, uint32_t fromAddress) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(fromAddress);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)) {
        if (fd >= 0) close(fd);
        return -1;
    }
    return fd;
}

// The online page asked for from 127.0.0.2, within `limitMs`: its status (0 when nothing came) and the time.
std::pair<int, double> askFromElsewhere(int port, int limitMs) {
    const auto t0 = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    };
    const int fd = slowConnect(port, INADDR_LOOPBACK + 1);
    if (fd < 0) return {0, elapsed()};
    const std::string ask =
        "GET /velmi_brinelle/online.html HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    std::string got;
    bool sent = false;
    while (elapsed() < limitMs && got.find("\r\n") == std::string::npos) {
        pollfd p{fd, short(sent ? POLLIN : POLLOUT), 0};
        if (poll(&p, 1, 50) <= 0) continue;
        if (!sent) {
            sent = send(fd, ask.data(), ask.size(), MSG_NOSIGNAL) == ssize_t(ask.size());
            if (!sent) break;
            continue;
        }
        char buffer[512];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        got.append(buffer, size_t(n));
    }
    close(fd);
    const int status = got.rfind("HTTP/1.1 ", 0) == 0 && got.size() >= 12 ? std::stoi(got.substr(9, 3)) : 0;
    return {status, elapsed()};
}

// One address that opens 1500 connections and trickles their request heads a byte every two seconds: the
// slots it holds are capped and none outlives the 10 s head deadline, while a client at another address
// (127.0.0.2) is answered all along. The same against Debian's nginx with the shipped configuration, which
// has no cap before a head is in: it holds all 1500 until the deadline, and answers the other client beside
// them.
TEST(ContentServerSlowClients, OneAddressTricklingItsHeadsLocksNobodyOutOnEitherHost) {
    namespace mondi = velmi::test::mondi;
    constexpr int kSlow = 1500;
    constexpr int kTrickleMs = 2000, kRunMs = 14000; // the deadline is 10 s
    rlimit files{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
    files.rlim_cur = std::min<rlim_t>(files.rlim_max, 8192);
    setrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < 2 * kSlow) GTEST_SKIP() << "needs " << 2 * kSlow << " open files";

    const fs::path root = fs::temp_directory_path() / ("velmi-slow-clients-" + std::to_string(getpid()));
    writeFile(root / "velmi_brinelle/online.html", "online\n");
    std::optional<mondi::ServerContenuti> ours(std::in_place, root);
    std::optional<mondi::ServerNginx> nginx;
    if (fs::exists(mondi::ServerNginx::kBinario))
        nginx.emplace(root);
    else
        std::printf("[ skipped ] nginx comes with tools/install-deps.sh\n");
    std::vector<std::pair<const char*, std::string>> hosts = {{"our own server", ours->base()}};
    if (nginx) hosts.push_back({"nginx", nginx->base()});

    for (const auto& [host, base] : hosts) {
        SCOPED_TRACE(host);
        ASSERT_FALSE(base.empty()) << "the server did not start";
        const int port = std::stoi(base.substr(base.rfind(':') + 1));

        std::vector<int> slow;
        for (int i = 0; i < kSlow; ++i)
            if (const int fd = slowConnect(port, INADDR_LOOPBACK); fd >= 0) slow.push_back(fd);
        std::vector<bool> open(slow.size(), true), started(slow.size(), false);
        const std::string head = "GET /velmi_brinelle/online.html HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
        // Sends the head's start, then a byte each time, to every connection still open; answers how many.
        const auto trickle = [&] {
            int held = 0;
            for (size_t i = 0; i < slow.size(); ++i) {
                if (!open[i]) continue;
                pollfd p{slow[i], POLLIN | POLLOUT, 0};
                poll(&p, 1, 0);
                char buffer[512];
                if ((p.revents & (POLLHUP | POLLERR)) ||
                    ((p.revents & POLLIN) && recv(slow[i], buffer, sizeof buffer, 0) <= 0)) {
                    open[i] = false;
                    continue;
                }
                if (p.revents & POLLOUT) {
                    const std::string bytes = started[i] ? "a" : head;
                    if (send(slow[i], bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0 && errno != EAGAIN) {
                        open[i] = false;
                        continue;
                    }
                    started[i] = true;
                }
                ++held;
            }
            return held;
        };

        const auto t0 = std::chrono::steady_clock::now();
        const auto now = [&] {
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        };
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // every connect through
        trickle();
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the server has taken them all in
        const int heldFirst = trickle();
        int asked = 0, answered = 0;
        double slowest = 0, nextTrickle = now() + kTrickleMs;
        while (now() < kRunMs) {
            const auto [status, ms] = askFromElsewhere(port, 3000);
            ++asked;
            answered += status == 200;
            slowest = std::max(slowest, ms);
            if (now() >= nextTrickle) {
                trickle();
                nextTrickle += kTrickleMs;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        const int heldLast = trickle();
        for (int fd : slow)
            close(fd);

        EXPECT_EQ(answered, asked) << "the other address went unanswered";
        EXPECT_LT(slowest, 1000) << "ms for the other address's slowest answer";
        EXPECT_EQ(heldLast, 0) << "connections still held past the head deadline";
        if (std::string(host) == "our own server") {
            EXPECT_LE(heldFirst, 64) << "connections one address holds";
        }
        std::printf("[ figure ] %s: %zu of %d trickling connections from 127.0.0.1 made, %d held after 1 s, "
                    "%d after %d s; 127.0.0.2 answered %d of %d, the slowest in %.1f ms\n",
                    host, slow.size(), kSlow, heldFirst, heldLast, kRunMs / 1000, answered, asked, slowest);
    }
    ours.reset();
    nginx.reset();
    fs::remove_all(root);
}

} // namespace
