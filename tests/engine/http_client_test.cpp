// The HTTP client against a small server in this process on 127.0.0.1, driven the way the frame loop drives
// it: one update() a frame, every answer arriving there.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/http.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr std::size_t kPackBytes = 300 * 1024;

std::string packBytes() {
    std::string s(kPackBytes, '\0');
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = char(i * 31 % 256);
    return s;
}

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
                return false;
            });
        });
        // Sends a little, then nothing until the test ends.
        server_.Get("/stall.tar", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(100000, "application/x-tar",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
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
        server_.Get("/missing.html", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("<html>not here</html>", "text/html");
        });
        server_.Post("/events", [this](const httplib::Request& req, httplib::Response& res) {
            lastPost_ = req.body;
            res.set_content("{}", "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(1ms);
    }
    ~TestServer() {
        stopping_ = true;
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::string lastPost() const { return lastPost_; }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::string lastPost_;
};

// A port nothing listens on.
int closedPort() {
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
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs frames until `done` or the time is up; reports the longest update.
    template <class Done> double runFrames(Done done, std::chrono::milliseconds limit = 10s) {
        double longest = 0;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            const auto t0 = std::chrono::steady_clock::now();
            http.update();
            longest = std::max(
                longest,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            std::this_thread::sleep_for(2ms);
        }
        return longest;
    }

    struct Download {
        std::vector<engine::DownloadEvent> events;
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
        for (int i = 0; i < 5; ++i)
            http.update();
        EXPECT_EQ(answers, 1);
        return answer;
    }
    std::vector<std::string> filesInDir() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir))
            out.push_back(e.path().filename().string());
        return out;
    }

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
        std::uint64_t before = 0;
        for (size_t i = 0; i + 1 < d.events.size(); ++i) {
            EXPECT_EQ(d.events[i].phase, engine::DownloadEvent::Phase::Progress);
            EXPECT_GT(d.events[i].received, before);
            before = d.events[i].received;
            if (std::string(path) == "/chunked.tar") {
                EXPECT_FALSE(d.events[i].expected);
            } else if (d.events[i].expected) {
                EXPECT_EQ(*d.events[i].expected, kPackBytes);
            }
        }
        EXPECT_GE(d.events.size(), 2u);
        std::ifstream in(dir / "video1.tar", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), packBytes());
        EXPECT_EQ(filesInDir(), std::vector<std::string>{"video1.tar"});
        EXPECT_LT(longestFrame, 100);
    }
}

TEST_F(HttpClient, FailedDownloadLeavesNoFile) {
    struct Case {
        std::string url;
        long status;
    };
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
    auto d = download(server.url("/stall.tar"), {400, 60000});
    ASSERT_TRUE(d.over());
    EXPECT_EQ(d.events.back().phase, engine::DownloadEvent::Phase::Failed);
    EXPECT_TRUE(filesInDir().empty());
}

TEST_F(HttpClient, CancelledTransferIsNeverHeardFromAndKeepsNoFile) {
    int heard = 0;
    auto id = http.download(server.url("/stall.tar"), dir / "video2.tar",
                            [&](const engine::DownloadEvent&) { ++heard; });
    runFrames([&] { return heard > 0; }); // the first bytes
    const int before = heard;
    http.cancel(id);
    runFrames([] { return false; }, 500ms); // nothing more, however long we wait
    EXPECT_EQ(heard, before);
    EXPECT_EQ(http.pending(), 0u);
    EXPECT_TRUE(filesInDir().empty());
}

TEST_F(HttpClient, PostSendsItsBody) {
    std::optional<engine::HttpResponse> answer;
    http.post(server.url("/events"), R"({"events":["a"]})", "application/json",
              [&](const engine::HttpResponse& r) { answer = r; });
    runFrames([&] { return answer.has_value(); });
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->isError) << answer->error;
    EXPECT_EQ(server.lastPost(), R"({"events":["a"]})");
}

} // namespace
