// The HTTP client against a small server in this process on 127.0.0.1, driven the way the frame loop drives
// it: one update() a frame, every answer arriving there.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "engine/http.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Drives the engine's HTTP client through GETs, posts and file downloads against servers run by
// the test itself, most of them misbehaving in one chosen way. TestServer gives each kind of
// behaviour its own path, while RangeServer speaks raw HTTP over a socket so it can cut an answer
// short and honour range requests. The fixture starts a request, then calls update() in runFrames
// until the callback has reported an end, and the tests look at the events, the files left in a
// private folder and the time a frame took. Requests move on only while frames run, so each check
// comes after a runFrames.
constexpr std::size_t kPackBytes = 300 * 1024;

std::string packBytes() {
    std::string s(kPackBytes, '\0');
    // 31 shares no factor with 256, so each run of 256 bytes holds every value once (0, 31, 62,
    // ... with byte 9 at 279 - 256 = 23). A piece written a few bytes off its place therefore
    // shows in a comparison.
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = char(i * 31 % 256);
    return s;
}

// Each route is a lambda run on a server thread. The providers that wait watch stopping_, so the
// server can still shut down while a client is being kept waiting.
class TestServer {
  public:
    TestServer() {
        server_.Get("/online.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html>ok</html>", "text/html");
        });
        server_.Get("/pack.tar", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(packBytes(), "application/x-tar");
        });
        // No Content-Length: the size is unknown until the end.
        server_.Get("/chunked.tar", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/x-tar", [](size_t offset, httplib::DataSink& sink) {
                // The offset counts the bytes already sent: 300 KiB goes out as four pieces of 64
                // KiB and one of 44 KiB, and the sixth call, at offset 307200, closes the body.
                if (offset >= kPackBytes) {
                    sink.done();
                    return true;
                }
                const std::string all = packBytes();
                sink.write(all.data() + offset, std::min<size_t>(64 * 1024, kPackBytes - offset));
                return true;
            });
        });
        // Says 1000 bytes, sends 400 and hangs up.
        server_.Get("/liar.tar", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(1000, "application/x-tar", [](size_t, size_t, httplib::DataSink& sink) {
                sink.write(std::string(400, 'x').data(), 400);
                // Returning false drops the connection with 600 of the promised bytes unsent.
                return false;
            });
        });
        // Sends a little, then nothing until the test ends.
        server_.Get("/stall.tar", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(100000, "application/x-tar",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         // The first call sends 100 bytes so the transfer counts
                                         // as begun; the next arrives with offset 100 and falls
                                         // through to the wait.
                                         if (offset == 0) {
                                             sink.write(std::string(100, 's').data(), 100);
                                             return true;
                                         }
                                         while (!stopping_)
                                             std::this_thread::sleep_for(10ms);
                                         return false;
                                     });
        });
        server_.Get("/loop",
                    [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        server_.Get("/hop",
                    [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/pack.tar"); });
        server_.Get("/to-ftp", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("ftp://127.0.0.1:" + std::to_string(port_) + "/pack.tar");
        });
        // Bytes for ever, or a size no pack has.
        server_.Get("/endless.tar", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/x-tar", [](size_t, httplib::DataSink& sink) {
                static const std::string block(64 * 1024, 'e');
                // Passing on the result of write ends the loop once the client has hung up; a
                // constant true would not.
                return sink.write(block.data(), block.size());
            });
        });
        server_.Get("/huge.tar", [](const httplib::Request&, httplib::Response& res) {
            // 10 GiB, shifted as size_t because the value does not fit an int. It goes out as the
            // Content-Length, so a client can refuse it from the header alone.
            res.set_content_provider(std::size_t(10) << 30, "application/x-tar",
                                     [](size_t, size_t, httplib::DataSink& sink) {
                                         static const std::string block(64 * 1024, 'h');
                                         return sink.write(block.data(), block.size());
                                     });
        });
        // One byte now and then: never a stall, always too slow.
        server_.Get("/trickle.tar", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(100000, "application/x-tar",
                                     [this](size_t, size_t, httplib::DataSink& sink) {
                                         // Twenty naps of 10 ms put at least 200 ms between bytes,
                                         // so at most about 5 bytes a second. The nap is split up
                                         // so that stopping_ is noticed quickly.
                                         for (int i = 0; i < 20 && !stopping_; ++i)
                                             std::this_thread::sleep_for(10ms);
                                         return !stopping_ && sink.write("t", 1);
                                     });
        });
        server_.Get("/away", [this](const httplib::Request& req, httplib::Response& res) {
            // A `to` parameter in the request wins; without one the target is what
            // redirectAwayTo() last set.
            res.set_redirect(req.get_param_value("to").empty() ? elsewhere_ : req.get_param_value("to"));
        });
        server_.Get("/missing.html", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("<html>not here</html>", "text/html");
        });
        server_.Post("/events", [this](const httplib::Request& req, httplib::Response& res) {
            // Written before the answer goes out, so a test that has its answer can read the body.
            lastPost_ = req.body;
            res.set_content("{}", "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(1ms);
    }
    ~TestServer() {
        // Must come before stop(): the stall and trickle providers leave their loops only on this
        // flag, and the server's thread cannot finish while they hold its workers.
        stopping_ = true;
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::string lastPost() const { return lastPost_; }
    void redirectAwayTo(std::string url) { elsewhere_ = std::move(url); }

  private:
    std::string elsewhere_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::string lastPost_;
};

// One file served by hand, the way a static host serves it: whole, or from a byte on with a range request
// that If-Range ties to the file's ETag. A whole answer can be cut off after `cutAfter` bytes, once; the file
// can be swapped between tries.
class RangeServer {
  public:
    RangeServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays zero, so bind takes any free one, and getsockname then writes the chosen
        // number back into the same struct.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 8);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    // Shutting the listener down makes the accept() that run() is blocked in fail, which ends the
    // thread; only then can the join return.
    ~RangeServer() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    // Sets the file for the requests that follow. A cutAfter of 0 means no cut. The lock is needed
    // because run() reads these fields on its own thread.
    void serve(std::string body, std::string etag, std::size_t cutAfter) {
        std::lock_guard l(m_);
        body_ = std::move(body);
        etag_ = std::move(etag);
        cutAfter_ = cutAfter;
    }
    // One entry per connection, in order of arrival, with an empty string for a request that
    // carried no Range header.
    std::vector<std::string> ranges() {
        std::lock_guard l(m_);
        return ranges_;
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/video1.tar"; }

  private:
    static std::string headerOf(const std::string& head, const std::string& name) {
        // The line break in front keeps a search for "Range" from matching inside "If-Range". The
        // name must match in letter case too.
        const auto at = head.find("\r\n" + name + ": ");
        if (at == std::string::npos) return {};
        // Skips the name plus four characters: the line break before it and the colon and space
        // after it.
        const auto from = at + name.size() + 4;
        return head.substr(from, head.find("\r\n", from) - from);
    }
    static void sendAll(int fd, const std::string& s) {
        for (std::size_t off = 0; off < s.size();) {
            // send may take only part of the data, so the loop goes on from where it stopped.
            // MSG_NOSIGNAL turns a client that hung up into an error return instead of a SIGPIPE
            // that would end the test process.
            const auto n = ::send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
            if (n <= 0) return;
            off += std::size_t(n);
        }
    }
    // Serves one connection at a time and one request on each, which is why both answers say
    // Connection: close.
    void run() {
        for (;;) {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) return;
            std::string head;
            char buffer[2048];
            // A request head may arrive in several pieces; the blank line marks its end. A client
            // that leaves early ends the loop as well.
            while (head.find("\r\n\r\n") == std::string::npos) {
                const auto n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                head.append(buffer, std::size_t(n));
            }
            // Taken only once the head is in, so serve() and ranges() do not wait on an idle
            // connection. It is held while sending, so the file cannot change halfway through an
            // answer.
            std::lock_guard l(m_);
            const std::string range = headerOf(head, "Range"), ifRange = headerOf(head, "If-Range");
            ranges_.push_back(range);
            const std::string tag = etag_.empty() ? "" : "ETag: " + etag_ + "\r\n";
            std::size_t from = 0;
            // An If-Range that names another ETag leaves `from` at 0, which leads to the whole new
            // file. Without If-Range the range is honoured whatever the file now is. For
            // "bytes=153600-" stoul stops at the dash and gives 153600.
            if (range.starts_with("bytes=") && (ifRange.empty() || ifRange == etag_))
                from = std::stoul(range.substr(6));
            // A start at or past the end of the file gets the whole file too. With a 204800-byte
            // body and a start of 153600 the answer is "bytes 153600-204799/204800" and 51200
            // bytes long.
            if (from > 0 && from < body_.size()) {
                sendAll(fd, "HTTP/1.1 206 Partial Content\r\nAccept-Ranges: bytes\r\n" + tag +
                                "Content-Range: bytes " + std::to_string(from) + "-" +
                                std::to_string(body_.size() - 1) + "/" + std::to_string(body_.size()) +
                                "\r\nContent-Length: " + std::to_string(body_.size() - from) +
                                "\r\nConnection: close\r\n\r\n" + body_.substr(from));
            } else {
                const std::size_t sent = cutAfter_ ? cutAfter_ : body_.size();
                // Cleared at once, so the cut happens a single time. The header below still states
                // the full size, which is how the client can tell that the body fell short.
                cutAfter_ = 0;
                sendAll(fd, "HTTP/1.1 200 OK\r\nAccept-Ranges: bytes\r\n" + tag +
                                "Content-Length: " + std::to_string(body_.size()) +
                                "\r\nConnection: close\r\n\r\n" + body_.substr(0, sent));
            }
            ::close(fd);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::mutex m_;
    std::string body_, etag_;
    std::size_t cutAfter_ = 0;
    std::vector<std::string> ranges_;
};

// A port nothing listens on.
int closedPort() {
    // The system picks a free port, and the socket is closed without ever listening, so a
    // connection there is refused at once instead of running into a time limit.
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

class HttpClient : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("velmi-http-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a run that died under the same process id may have left, since several tests
        // compare the folder's full contents.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs frames until `done` or the time is up; reports the longest update in this thread's processor time:
    // the work a frame did, which a machine busy with other tests does not stretch.
    template <class Done> double runFrames(Done done, std::chrono::milliseconds limit = 10s) {
        auto cpuMs = [] {
            timespec t{};
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
        };
        double longest = 0;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            // Only update() lies between the two readings, so the callbacks it runs count towards
            // the frame and the sleep does not.
            const double t0 = cpuMs();
            http.update();
            longest = std::max(longest, cpuMs() - t0);
            std::this_thread::sleep_for(2ms);
        }
        return longest;
    }

    struct Download {
        std::vector<engine::DownloadEvent> events;
        // Progress is the one phase that can be followed by more; a last event of any other phase
        // closes the download.
        bool over() const {
            return !events.empty() && events.back().phase != engine::DownloadEvent::Phase::Progress;
        }
    };
    Download download(const std::string& url, engine::HttpOptions options = {}) {
        Download d;
        http.download(
            url, dir / "video1.tar", [&d](const engine::DownloadEvent& e) { d.events.push_back(e); },
            options);
        EXPECT_TRUE(d.events.empty()) << "nothing may arrive inside the call";
        // Kept in the fixture so that a test can check the frame cost after the call returns.
        longestFrame = runFrames([&] { return d.over(); });
        return d;
    }
    std::optional<engine::HttpResponse> get(const std::string& url) {
        std::optional<engine::HttpResponse> answer;
        int answers = 0;
        http.get(url, [&](const engine::HttpResponse& r) {
            answer = r;
            ++answers;
        });
        runFrames([&] { return answer.has_value(); });
        // A few more frames after the answer, so a second callback for the same request would be
        // counted.
        for (int i = 0; i < 5; ++i)
            http.update();
        EXPECT_EQ(answers, 1);
        return answer;
    }
    // The directory order is unspecified, so this suits comparisons with no name or a single one,
    // as the tests here make.
    std::vector<std::string> filesInDir() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir))
            out.push_back(e.path().filename().string());
        return out;
    }

    // Declared before http and so destroyed after it: the client is gone before the server it may
    // still be talking to shuts down.
    TestServer server;
    engine::Http http;
    fs::path dir;
    double longestFrame = 0;
};

TEST_F(HttpClient, GetAnswersOnceWithStatusOrNetworkError) {
    struct Case {
        std::string url;
        bool isError;
        long status;
    };
    // The status is compared only where an answer is expected; the 0 in the error rows is a
    // filler. The rows cover a refused connection, an endless redirect, a scheme other than HTTP
    // and text that is no URL.
    const std::vector<Case> cases = {
        {server.url("/online.html"), false, 200},
        {server.url("/missing.html"), false, 404}, // an answer: the server is there
        {"http://127.0.0.1:" + std::to_string(closedPort()) + "/online.html", true, 0},
        {server.url("/loop"), true, 0},
        {server.url("/to-ftp"), true, 0},
        {"ftp://127.0.0.1/online.html", true, 0},
        {"not a url", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto r = get(c.url);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->isError, c.isError) << r->error;
        if (c.isError) {
            EXPECT_FALSE(r->error.empty());
        } else {
            EXPECT_EQ(r->status, c.status);
        }
    }
    EXPECT_EQ(get(server.url("/online.html"))->body, "<html>ok</html>");
    // Finished requests, failed ones among them, must not stay on the client's list.
    EXPECT_EQ(http.pending(), 0u);
}

TEST_F(HttpClient, DownloadReportsProgressThenEndsWithTheWholeFile) {
    for (const char* path : {"/pack.tar", "/hop", "/chunked.tar"}) {
        SCOPED_TRACE(path);
        auto d = download(server.url(path));
        ASSERT_TRUE(d.over());
        const auto& last = d.events.back();
        EXPECT_EQ(last.phase, engine::DownloadEvent::Phase::Ended) << last.error;
        EXPECT_EQ(last.received, kPackBytes);
        // Starting from 0 with a strict comparison, even the first progress event has to carry at
        // least one byte, and no two may report the same count.
        std::uint64_t before = 0;
        for (size_t i = 0; i + 1 < d.events.size(); ++i) {
            EXPECT_EQ(d.events[i].phase, engine::DownloadEvent::Phase::Progress);
            EXPECT_GT(d.events[i].received, before);
            before = d.events[i].received;
            // A chunked answer never states its size, so `expected` must stay empty. For the
            // others it may be missing, but if present it has to be the true size, also after the
            // redirect.
            if (std::string(path) == "/chunked.tar") {
                EXPECT_FALSE(d.events[i].expected);
            } else if (d.events[i].expected) {
                EXPECT_EQ(*d.events[i].expected, kPackBytes);
            }
        }
        // At least one progress event before the end.
        EXPECT_GE(d.events.size(), 2u);
        std::ifstream in(dir / "video1.tar", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), packBytes());
        // The finished file stands alone, with no partial file beside it.
        EXPECT_EQ(filesInDir(), std::vector<std::string>{"video1.tar"});
        EXPECT_LT(longestFrame, 100);
    }
}

TEST_F(HttpClient, FailedDownloadLeavesNoFile) {
    struct Case {
        std::string url;
        long status;
    };
    // The status is that of the last answer seen: 200 for a body that broke off after a good
    // header, 302 for the redirect that was not followed, and 0 where no server answered.
    const std::vector<Case> cases = {
        {server.url("/missing.html"), 404},
        {server.url("/liar.tar"), 200},
        {"http://127.0.0.1:" + std::to_string(closedPort()) + "/pack.tar", 0},
        {server.url("/loop"), 302}, // the sixth redirect is refused
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto d = download(c.url);
        ASSERT_TRUE(d.over());
        EXPECT_EQ(d.events.back().phase, engine::DownloadEvent::Phase::Failed);
        EXPECT_FALSE(d.events.back().error.empty());
        EXPECT_EQ(d.events.back().status, c.status);
        EXPECT_TRUE(filesInDir().empty());
    }
}

TEST_F(HttpClient, StalledServerEndsByTheStallGuardWithoutBlockingFrames) {
    const auto t0 = std::chrono::steady_clock::now();
    // 30 s for the whole transfer but 300 ms without data. Ending between 300 and 3000 ms shows
    // that the stall limit did it, neither the overall limit nor the 10 s of runFrames.
    auto d = download(server.url("/stall.tar"), {30000, 300});
    const double tookMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ASSERT_TRUE(d.over());
    EXPECT_EQ(d.events.back().phase, engine::DownloadEvent::Phase::Failed);
    EXPECT_GE(tookMs, 300);
    EXPECT_LT(tookMs, 3000);
    EXPECT_LT(longestFrame, 100);
    EXPECT_TRUE(filesInDir().empty());
}

TEST_F(HttpClient, TimeOutEndsALongTransfer) {
    // The reverse of the stall test: the silence limit of 60 s is out of reach, so only the 400 ms
    // overall limit can end this within the 10 s that runFrames allows.
    auto d = download(server.url("/stall.tar"), {400, 60000});
    ASSERT_TRUE(d.over());
    EXPECT_EQ(d.events.back().phase, engine::DownloadEvent::Phase::Failed);
    EXPECT_TRUE(filesInDir().empty());
}

TEST_F(HttpClient, CancelledTransferIsNeverHeardFromAndKeepsNoFile) {
    int heard = 0;
    auto id = http.download(server.url("/stall.tar"), dir / "video2.tar",
                            [&](const engine::DownloadEvent&) { ++heard; });
    // Waits for one event so that the cancel hits a transfer already under way, not one still
    // waiting to start.
    runFrames([&] { return heard > 0; }); // the first bytes
    const int before = heard;
    http.cancel(id);
    runFrames([] { return false; }, 500ms); // nothing more, however long we wait
    EXPECT_EQ(heard, before);
    EXPECT_EQ(http.pending(), 0u);
    EXPECT_TRUE(filesInDir().empty());
}

TEST_F(HttpClient, NoServerCanFillTheDiskOrHoldTheDownloadForEver) {
    struct Case {
        const char* what;
        std::string url;
        engine::HttpOptions options;
    };
    engine::HttpOptions capped;
    // 1 MiB, which the endless body passes on its seventeenth block of 64 KiB and the 10 GiB one
    // exceeds by its header.
    capped.maxBytes = 1 << 20;
    engine::HttpOptions slow;
    // The trickle route sends about 5 bytes a second, far below 1024, yet a byte every 200 ms or
    // so keeps it from being silent for long. Only a limit on speed catches it.
    slow.minBytesPerSecond = 1024;
    slow.slowMs = 1000;
    const std::vector<Case> cases = {
        {"an endless body", server.url("/endless.tar"), capped},
        {"a size past the cap", server.url("/huge.tar"), capped},
        {"a body past the default cap", server.url("/huge.tar"), {}},
        {"a byte now and then", server.url("/trickle.tar"), slow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto t0 = std::chrono::steady_clock::now();
        auto d = download(c.url, c.options);
        const double tookMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ASSERT_TRUE(d.over());
        EXPECT_EQ(d.events.back().phase, engine::DownloadEvent::Phase::Failed);
        // Where a case sets no cap, 0 falls back to a bound of 256 MiB, or 268435456 bytes.
        EXPECT_LE(d.events.back().received, c.options.maxBytes ? c.options.maxBytes : 256u << 20);
        EXPECT_LT(tookMs, 5000);
        EXPECT_LT(longestFrame, 100);
        EXPECT_TRUE(filesInDir().empty());
    }
}

// A second server on another loopback address stands for any other host.
TEST_F(HttpClient, RedirectsStayOnTheServerFirstAskedFor) {
    httplib::Server other;
    other.Get("/pack.tar", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("another host's pack", "application/x-tar");
    });
    const int otherPort = other.bind_to_any_port("127.0.0.2");
    ASSERT_GT(otherPort, 0);
    std::thread serving([&] { other.listen_after_bind(); });
    const std::string port = std::to_string(otherPort);
    for (const std::string& to : {"http://127.0.0.2:" + port + "/pack.tar",
                                  "http://127.0.0.1:" + port + "/pack.tar", // same host, another port
                                  "https://127.0.0.1:" + server.url("").substr(17) + "/pack.tar"}) {
        SCOPED_TRACE(to);
        server.redirectAwayTo(to);
        auto d = download(server.url("/away"));
        ASSERT_TRUE(d.over());
        EXPECT_EQ(d.events.back().phase, engine::DownloadEvent::Phase::Failed);
        EXPECT_TRUE(filesInDir().empty());
        auto r = get(server.url("/away"));
        EXPECT_TRUE(r->isError);
    }
    server.redirectAwayTo("/pack.tar"); // within the server: followed
    // The same route now succeeds, which shows that the failures above came from the targets and
    // not from redirects as such.
    auto d = download(server.url("/away"));
    EXPECT_EQ(d.events.back().phase, engine::DownloadEvent::Phase::Ended);
    // stop() ends listen_after_bind() in the other thread; the join would wait for ever without
    // it.
    other.stop();
    serving.join();
}

// Loading the certificate bundle and the TLS handshake happen off the frame: a frame never waits for them.
TEST_F(HttpClient, HttpsPostsCostNoFrame) {
    // The system completes connections to a listening socket by itself, but nothing here accepts
    // or reads them. The TLS handshake gets no reply, so each post has to end by its own time
    // limit.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::listen(listener, 8);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    const std::string url = "https://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/events";
    int answers = 0;
    std::vector<double> longest;
    for (int i = 0; i < 5; ++i) {
        engine::HttpOptions o;
        // Five attempts that each wait out 300 ms take about 1.5 s in all.
        o.timeoutMs = 300;
        http.post(
            url, "{}", "application/json",
            [&](const engine::HttpResponse& r) {
                EXPECT_TRUE(r.isError);
                ++answers;
            },
            o);
        // `answers` runs on across the attempts, so attempt i waits for answer number i + 1.
        longest.push_back(runFrames([&] { return answers > i; }, 3s));
    }
    EXPECT_EQ(answers, 5);
    // Loaded inside the frame, the bundle cost every attempt 35-41 ms.
    std::sort(longest.begin(), longest.end());
    // Index 2 of five sorted values is the median, so up to two attempts with a slow frame do not
    // fail the test.
    EXPECT_LT(longest[2], 5) << "the median attempt's longest frame, in ms";
    std::printf("[ figure ] https attempts: longest frame %.3f-%.3f ms of processor time\n", longest.front(),
                longest.back());
    ::close(listener);
}

TEST_F(HttpClient, ACutDownloadCarriesOnWithARangeUnlessTheFileChanged) {
    const std::string first = packBytes(), other = std::string(200 * 1024, 'n');
    // 307200 / 2 = 153600, the point where the first try breaks off and the number expected in the
    // second try's Range header.
    const std::size_t half = first.size() / 2;
    struct Case {
        const char* what;
        bool resume;
        std::string etag;                  // the server's, empty for none
        std::string secondBody, secondTag; // what the server holds at the second try
        std::string range;                 // what the second try asks for
    };
    // In the second and third rows the file changed between the tries. With an ETag the server
    // itself falls back to the whole file; without one the total in Content-Range, 204800 instead
    // of 307200, gives the change away.
    const std::vector<Case> cases = {
        {"the same file", true, "\"v1\"", first, "\"v1\"", "bytes=" + std::to_string(half) + "-"},
        {"another ETag", true, "\"v1\"", other, "\"v2\"", "bytes=" + std::to_string(half) + "-"},
        {"another length, no ETag", true, "", other, "", "bytes=" + std::to_string(half) + "-"},
        {"without resume", false, "\"v1\"", first, "\"v1\"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new server for each case starts with an empty list, so ranges()[1] is the second try
        // of this case.
        RangeServer host;
        host.serve(first, c.etag, half);
        engine::HttpOptions o;
        o.resume = c.resume;
        auto cut = download(host.url(), o);
        ASSERT_TRUE(cut.over());
        EXPECT_EQ(cut.events.back().phase, engine::DownloadEvent::Phase::Failed);
        // With resume the bytes received so far stay under the .part name for the next try;
        // without it a failed download leaves nothing.
        EXPECT_EQ(filesInDir(),
                  c.resume ? std::vector<std::string>{"video1.tar.part"} : std::vector<std::string>{});

        host.serve(c.secondBody, c.secondTag, 0);
        auto whole = download(host.url(), o);
        ASSERT_TRUE(whole.over());
        EXPECT_EQ(whole.events.back().phase, engine::DownloadEvent::Phase::Ended)
            << whole.events.back().error;
        // Counts the bytes kept from the first try too: for the same file it is 307200, although
        // the second answer carried only half of that.
        EXPECT_EQ(whole.events.back().received, c.secondBody.size());
        std::ifstream in(dir / "video1.tar", std::ios::binary);
        // Compared inside EXPECT_TRUE so that a mismatch does not print both bodies, each 200 KiB
        // or more.
        EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == c.secondBody);
        EXPECT_EQ(filesInDir(), std::vector<std::string>{"video1.tar"});
        // At least two, because a client that finds the resumed part does not fit may ask once
        // more for the whole file.
        ASSERT_GE(host.ranges().size(), 2u);
        EXPECT_EQ(host.ranges()[1], c.range);
        // Leaves the folder empty for the next case, whose first check lists everything in it.
        fs::remove(dir / "video1.tar");
    }
}

TEST_F(HttpClient, PostSendsItsBody) {
    std::optional<engine::HttpResponse> answer;
    http.post(server.url("/events"), R"({"events":["a"]})", "application/json",
              [&](const engine::HttpResponse& r) { answer = r; });
    runFrames([&] { return answer.has_value(); });
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->isError) << answer->error;
    // The body must arrive byte for byte as it was handed to post().
    EXPECT_EQ(server.lastPost(), R"({"events":["a"]})");
}

} // namespace
