// The game's HTTP client and the analytics upload inside a running (headless) frame loop: answers arrive in a
// frame's network phase, and a runtime that ends takes its transfers with it.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/detail/analytics_upload.h"
#include "engine/files.h"
#include "engine/http.h"
#include "engine/options.h"
#include "engine/runtime.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr std::size_t kBig = 700 * 1024;

class LoopServer {
  public:
    LoopServer() {
        server_.Get("/online.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("ok", "text/html");
        });
        // An answer that takes its time, and a body of kBig bytes sent at once or dribbled out in pieces.
        server_.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(300ms);
            res.set_content("late", "text/plain");
        });
        server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(kBig, 'b'), "application/octet-stream");
        });
        server_.Get("/dribble", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(kBig, "application/octet-stream",
                                     [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         std::this_thread::sleep_for(20ms);
                                         const std::string piece(std::min<std::size_t>(40000, kBig - offset),
                                                                 'd');
                                         sink.write(piece.data(), piece.size());
                                         return true;
                                     });
        });
        server_.Post("/collect", [this](const httplib::Request& req, httplib::Response& res) {
            if (req.body.find("BRINELLE/APP/FIRSTOPEN") != std::string::npos) ++posts;
            res.set_content("{}", "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(1ms);
    }
    ~LoopServer() {
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::atomic<int> posts{0};

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

engine::Options headless() {
    engine::Options o;
    o.headless = true;
    return o;
}

// Frames with a little real time between them, since the server answers in real time.
template <class Done> void runFrames(engine::Runtime& rt, Done done) {
    // The limit keeps a lost answer from hanging the test; running out is silent, so callers check
    // the result afterwards.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        rt.frame();
        std::this_thread::sleep_for(2ms);
    }
}

TEST(HttpFrameLoop, AnswersArriveInTheNetworkPhaseOfAFrame) {
    LoopServer server;
    engine::Runtime rt(headless());
    bool answered = false, duringFrame = false;
    bool inFrame = false;
    rt.addFrameListener([&](double) { inFrame = true; });
    engine::http().get(server.url("/online.html"), [&](const engine::HttpResponse& r) {
        answered = !r.isError && r.body == "ok";
        duringFrame = inFrame; // after this frame's listeners, before its end
    });
    // Time enough for a local answer to come in while no frame runs, so the check below tests the
    // delivery and not the server's speed.
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(answered) << "nothing arrives outside a frame";
    // The condition is evaluated before each frame and clears the flag there. If the callback
    // finds it true, this same frame's listeners have already run.
    runFrames(rt, [&] {
        inFrame = false;
        return answered;
    });
    EXPECT_TRUE(answered);
    EXPECT_TRUE(duringFrame);
}

// Headless, the network keeps step with the simulated clock: the frame after a request waits for its answer
// however long the server takes, and a download is told a set share a frame whatever the line's speed, its
// end once all of it was told. So the same requests give the same frames on any machine.
TEST(HttpFrameLoop, HeadlessTheNetworkKeepsStepWithTheClock) {
    LoopServer server;
    engine::Runtime rt(headless());
    std::optional<std::string> answer;
    engine::http().get(server.url("/slow"), [&](const engine::HttpResponse& r) { answer = r.body; });
    rt.frame();
    EXPECT_EQ(answer, "late") << "the first frame waits for the answer";

    const fs::path folder = fs::temp_directory_path() / ("velmi-in-step-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    for (const char* path : {"/big", "/dribble"}) {
        SCOPED_TRACE(path);
        std::vector<std::uint64_t> told;
        std::optional<engine::DownloadEvent::Phase> end;
        int frames = 0;
        engine::http().download(server.url(path), folder / "file", [&](const engine::DownloadEvent& e) {
            if (e.phase == engine::DownloadEvent::Phase::Progress)
                told.push_back(e.received);
            else
                end = e.phase;
        });
        while (!end && frames < 100) {
            rt.frame();
            ++frames;
        }
        const std::uint64_t step = engine::Http::headlessBytesPerFrame;
        EXPECT_EQ(told, (std::vector<std::uint64_t>{step, 2 * step, kBig}));
        EXPECT_EQ(end, engine::DownloadEvent::Phase::Ended);
        EXPECT_EQ(frames, 3);
        EXPECT_EQ(fs::file_size(folder / "file"), kBig);
    }
    fs::remove_all(folder);
}

// A test that holds a server's answer to look at the game meanwhile lets the network run in real time: the
// frame no longer waits.
TEST(HttpFrameLoop, InRealTimeAFrameDoesNotWaitForTheNetwork) {
    LoopServer server;
    engine::Options o = headless();
    o.networkInRealTime = true;
    engine::Runtime rt(o);
    bool answered = false;
    engine::http().get(server.url("/slow"), [&](const engine::HttpResponse&) { answered = true; });
    const auto start = std::chrono::steady_clock::now();
    rt.frame();
    EXPECT_FALSE(answered);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 250ms);
    runFrames(rt, [&] { return answered; });
    EXPECT_TRUE(answered);
}

TEST(HttpFrameLoop, ARuntimeThatEndsTakesItsTransfersWithIt) {
    LoopServer server;
    int heard = 0;
    {
        // No frame runs in this scope, so the transfer is still pending when the runtime is
        // destroyed.
        engine::Runtime rt(headless());
        engine::http().get(server.url("/online.html"), [&](const engine::HttpResponse&) { ++heard; });
        EXPECT_EQ(engine::http().pending(), 1u);
    }
    engine::Runtime next(headless());
    EXPECT_EQ(engine::http().pending(), 0u);
    // Gives a transfer that had survived the chance to call back into the new runtime.
    for (int i = 0; i < 30; ++i)
        next.frame();
    EXPECT_EQ(heard, 0);
}

TEST(HttpFrameLoop, AnalyticsUploadRunsWithAnEndpoint) {
    LoopServer server;
    const fs::path docs = fs::temp_directory_path() / ("velmi-upload-loop-" + std::to_string(::getpid()));
    fs::remove_all(docs);
    fs::create_directories(docs);
    // The temporary stream closes at the end of the statement, so the line is on disk before the
    // upload starts.
    std::ofstream(docs / "analytics.log") << R"({"time":1,"name":"BRINELLE/APP/FIRSTOPEN"})" << '\n';

    // Options are shared by the whole process; they are saved here and put back at the end so that
    // later tests don't inherit the endpoint.
    const engine::Options before = engine::options();
    engine::Options o = headless();
    o.analyticsEndpoint = server.url("/collect");
    o.documents = docs.string();
    engine::setOptions(o);
    {
        engine::Runtime rt(o);
        engine::startAnalyticsUpload();
        engine::startAnalyticsUpload(); // once is enough
        runFrames(rt, [&] { return server.posts > 0; });
        // The wait above ends at the first post. These extra frames give a second one, from the
        // repeated start, time to show up in the count.
        for (int i = 0; i < 30; ++i)
            rt.frame();
    }
    EXPECT_EQ(server.posts, 1);
    engine::setOptions(before);
    fs::remove_all(docs);
}

} // namespace
