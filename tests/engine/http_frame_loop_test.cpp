// The game's HTTP client and the analytics upload inside a running (headless) frame loop: answers arrive in a
// frame's network phase, and a runtime that ends takes its transfers with it.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/detail/analytics_upload.h"
#include "engine/files.h"
#include "engine/http.h"
#include "engine/options.h"
#include "engine/runtime.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class LoopServer {
  public:
    LoopServer() {
        server_.Get("/online.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("ok", "text/html");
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
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(answered) << "nothing arrives outside a frame";
    runFrames(rt, [&] {
        inFrame = false;
        return answered;
    });
    EXPECT_TRUE(answered);
    EXPECT_TRUE(duringFrame);
}

TEST(HttpFrameLoop, ARuntimeThatEndsTakesItsTransfersWithIt) {
    LoopServer server;
    int heard = 0;
    {
        engine::Runtime rt(headless());
        engine::http().get(server.url("/online.html"), [&](const engine::HttpResponse&) { ++heard; });
        EXPECT_EQ(engine::http().pending(), 1u);
    }
    engine::Runtime next(headless());
    EXPECT_EQ(engine::http().pending(), 0u);
    for (int i = 0; i < 30; ++i)
        next.frame();
    EXPECT_EQ(heard, 0);
}

TEST(HttpFrameLoop, AnalyticsUploadRunsWithAnEndpoint) {
    LoopServer server;
    const fs::path docs = fs::temp_directory_path() / ("velmi-upload-loop-" + std::to_string(::getpid()));
    fs::remove_all(docs);
    fs::create_directories(docs);
    std::ofstream(docs / "analytics.log") << R"({"time":1,"name":"BRINELLE/APP/FIRSTOPEN"})" << '\n';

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
        for (int i = 0; i < 30; ++i)
            rt.frame();
    }
    EXPECT_EQ(server.posts, 1);
    engine::setOptions(before);
    fs::remove_all(docs);
}

} // namespace
