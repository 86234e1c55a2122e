// The analytics upload against a collector in this process on 127.0.0.1: batches in order, only time and
// name, and nothing counted as sent unless the collector took it.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/detail/analytics_upload.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The POST handler runs on the server's own threads while the test polls from its own, so batches_
// is touched only under lock_, and failing and requests are atomic because tests use them without
// it.
class Collector {
  public:
    Collector() {
        server_.Post("/events", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> g(lock_);
            ++requests;
            // A refused request is counted but its body dropped, so a test can tell "tried and
            // refused" from "never tried".
            if (failing) {
                res.status = 500;
                return;
            }
            batches_.push_back(nlohmann::json::parse(req.body));
            res.set_content("{}", "application/json");
        });
        // Binding comes before the thread starts, so port_ is fixed by the time url() reads it;
        // the system picks a free port, which lets runs side by side coexist.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(1ms);
    }
    ~Collector() {
        // stop() makes listen_after_bind() return, so join() can finish; both happen before any
        // member the handler uses is destroyed.
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/events"; }
    std::vector<nlohmann::json> batches() {
        std::lock_guard<std::mutex> g(lock_);
        return batches_;
    }
    std::atomic<bool> failing{false};
    std::atomic<int> requests{0};

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex lock_;
    std::vector<nlohmann::json> batches_;
};

class AnalyticsUpload : public ::testing::Test {
  protected:
    void SetUp() override {
        docs = fs::temp_directory_path() / ("velmi-analytics-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(docs);
        fs::create_directories(docs);
    }
    void TearDown() override { fs::remove_all(docs); }

    void writeLog(int events, const std::string& extra = "") {
        // Appends, so a second call extends the same log, with its numbering starting again at 1.
        std::ofstream out(docs / "analytics.log", std::ios::app);
        for (int i = 1; i <= events; ++i) {
            out << R"({"time":)" << i * 10 << R"(,"name":"BRINELLE/EVENT/)" << i << R"(","key":"secret"})"
                << '\n';
        }
        // No newline is added: the caller decides whether the last line is complete.
        out << extra;
    }

    // Frames until `done` or the time is up.
    template <class Done>
    void runFrames(engine::AnalyticsUpload& upload, Done done, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            // Each pass reports a 16.7 ms frame but sleeps only 2 ms, so time counted from that
            // argument runs up to about eight times faster than the limit, which is real time.
            http.update();
            upload.update(1000.0 / 60);
            std::this_thread::sleep_for(2ms);
        }
    }

    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& b : collector.batches())
            for (const auto& e : b["events"])
                out.push_back(e["name"]);
        return out;
    }

    // Declared before http, so it is destroyed after it and still answers while http shuts down.
    Collector collector;
    engine::Http http;
    fs::path docs;
    engine::AnalyticsUploadSettings settings{50, 1000, 4000, {5000, 5000}};
};

TEST_F(AnalyticsUpload, PostsTheWholeLogInOrderedBatchesOfTimeAndName) {
    // The damaged line ends in a newline, so it counts as finished, yet must add nothing to the
    // 120 events.
    writeLog(120, "{damaged line\n");
    engine::AnalyticsUpload upload(http, collector.url(), docs, settings);
    runFrames(
        upload, [&] { return names().size() == 120; }, 5s);
    const auto batches = collector.batches();
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0]["events"].size(), 50u);
    EXPECT_EQ(batches[2]["events"].size(), 20u);
    // Comparing the whole object also proves that the log's "key" field was left out.
    EXPECT_EQ(batches[0]["events"][0], (nlohmann::json{{"time", 10}, {"name", "BRINELLE/EVENT/1"}}));
    const auto sent = names();
    for (int i = 1; i <= 120; ++i)
        EXPECT_EQ(sent[size_t(i - 1)], "BRINELLE/EVENT/" + std::to_string(i));
    // The condition is never true, so this runs the full 300 ms and gives a repeat the chance to
    // show.
    runFrames(
        upload, [] { return false; }, 300ms);
    EXPECT_EQ(collector.batches().size(), 3u) << "nothing is sent twice";
}

TEST_F(AnalyticsUpload, EventsNotTakenWaitForTheNextRun) {
    writeLog(10);
    collector.failing = true;
    {
        // The scope ends this upload as a closing game would; what it leaves unsent must be found
        // again from docs alone.
        engine::AnalyticsUpload upload(http, collector.url(), docs, settings);
        runFrames(
            upload, [] { return false; }, 500ms);
    }
    {
        engine::AnalyticsUpload offline(http, "http://127.0.0.1:1/events", docs, settings);
        runFrames(
            offline, [] { return false; }, 300ms);
    }
    // Without this, the empty batches below could just mean that nothing was tried.
    EXPECT_GE(collector.requests, 1);
    EXPECT_TRUE(collector.batches().empty());

    collector.failing = false;
    writeLog(5, R"({"time":1,"name":"half a line)");
    engine::AnalyticsUpload nextRun(http, collector.url(), docs, settings);
    // 10 refused events plus 5 new ones make 15; with >= a surplus also ends the wait and fails
    // the exact check below.
    runFrames(
        nextRun, [&] { return names().size() >= 15; }, 5s);
    EXPECT_EQ(names().size(), 15u) << "the line still being written waits";
}

} // namespace
