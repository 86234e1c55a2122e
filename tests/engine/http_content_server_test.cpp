// A world's pack the way the world map fetches it: the online check and the download from the local content
// server built with the game, then the unpack into the documents folder, where both videos then open.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <thread>

#include "engine/detail/video_decoder.h"
#include "engine/http.h"
#include "engine/tar.h"

// Runs the HTTP client against a real server process on the loopback address. The fixture spawns
// the server, learns its address from the first line it prints and makes fresh folders. Each test
// then starts a request and calls the client's update by hand until the callback has delivered an
// end or time runs out. `environ` is declared here because POSIX leaves that to the program; it
// passes this process's environment on to the server.
extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const fs::path serverBinary = fs::path(VELMI_BINARY_DIR) / "velmi-content-server";
const fs::path contentDir = VELMI_TEST_CONTENT_DIR;

// The server on a free port of 127.0.0.1, ended (by its process id) with the test.
class ContentServer {
  public:
    // Failures are not reported from here: they leave base_ empty, which SetUp turns into a failed
    // test.
    ContentServer() {
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string bin = serverBinary.string(), root = contentDir.string();
        // Port 0 lets the system choose a free one, so the real port is known only from the
        // server's output.
        const char* argv[] = {bin.c_str(), "--root", root.c_str(), "--port",
                              "0",         "--host", "127.0.0.1",  nullptr};
        // posix_spawn returns an error number and may leave the pid undefined, so it is set back
        // to -1 for the checks on pid_ to hold.
        if (posix_spawn(&pid_, bin.c_str(), &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            pid_ = -1;
        // The parent's write end must be closed next: while it is open, a server that dies
        // silently would never bring end of file, and fgets would block forever.
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        output_ = ::fdopen(out[0], "r");
        // The first line names the address: "serving <root> on http://127.0.0.1:<port>".
        char line[1024];
        if (pid_ > 0 && output_ && std::fgets(line, sizeof line, output_)) {
            std::cmatch m;
            // Only the address is kept, with no slash at its end, so the paths in the tests begin
            // with one.
            if (std::regex_search(line, m, std::regex(R"(http://127\.0\.0\.1:\d+)"))) base_ = m.str();
        }
    }
    // The order matters: the server is ended and reaped before the pipe's read end closes, so it
    // never writes into a broken pipe. The check on pid_ also keeps kill from getting -1, which
    // would signal every process it may reach.
    ~ContentServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (output_) std::fclose(output_);
    }
    const std::string& base() const { return base_; }

  private:
    pid_t pid_ = -1;
    FILE* output_ = nullptr;
    std::string base_;
};

class ContentServerPacks : public ::testing::Test {
  protected:
    void SetUp() override {
        // TearDown runs even after a skip, with `root` still empty, hence its check before
        // deleting.
        if (!fs::exists(serverBinary) || !fs::exists(contentDir / "velmi_brinelle" / "video1.tar")) {
            GTEST_SKIP() << "the content server and the packs are built with the game's assets";
        }
        server = std::make_unique<ContentServer>();
        ASSERT_FALSE(server->base().empty()) << "the content server did not start";
        // The process id keeps test processes running at once apart; leftovers under a reused id
        // are cleared first.
        root = fs::temp_directory_path() / ("velmi-packs-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "tmp");
        fs::create_directories(root / "documents");
    }
    void TearDown() override {
        if (!root.empty()) fs::remove_all(root);
    }

    // Returns silently when the 20 seconds are over, so callers must check for themselves that
    // what they waited for has come.
    template <class Done> void runFrames(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            http.update();
            std::this_thread::sleep_for(2ms);
        }
    }

    // The events come back in order, the last being Ended or Failed. After a timeout the list may
    // be empty or end in Progress, so callers check both.
    std::vector<engine::DownloadEvent> download(const std::string& path, const fs::path& file) {
        std::vector<engine::DownloadEvent> events;
        http.download(server->base() + path, file,
                      [&](const engine::DownloadEvent& e) { events.push_back(e); }, {10000 * 1000.0, 60000});
        runFrames(
            [&] { return !events.empty() && events.back().phase != engine::DownloadEvent::Phase::Progress; });
        return events;
    }

    // Declared before the client, and so destroyed after it: the server outlives the transfers.
    std::unique_ptr<ContentServer> server;
    engine::Http http;
    fs::path root;
};

TEST_F(ContentServerPacks, OnlineCheckAnswers) {
    std::optional<engine::HttpResponse> answer;
    http.get(server->base() + "/velmi_brinelle/online.html",
             [&](const engine::HttpResponse& r) { answer = r; });
    runFrames([&] { return answer.has_value(); });
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->isError) << answer->error;
    EXPECT_EQ(answer->status, 200);
}

TEST_F(ContentServerPacks, PackDownloadsWithProgressAndUnpacksTwoPlayableVideos) {
    const auto size = fs::file_size(contentDir / "velmi_brinelle" / "video1.tar");
    auto events = download("/velmi_brinelle/video1.tar", root / "tmp" / "video1.tar");
    ASSERT_FALSE(events.empty());
    ASSERT_EQ(events.back().phase, engine::DownloadEvent::Phase::Ended) << events.back().error;
    EXPECT_EQ(events.back().received, size);
    // Every event, the last included, must carry the full size, not only those sent while bytes
    // arrive.
    for (const auto& e : events) {
        ASSERT_TRUE(e.expected);
        EXPECT_EQ(*e.expected, size);
    }

    int calls = 0;
    auto result = engine::unpackTar(root / "tmp" / "video1.tar", root / "documents", [&] { ++calls; });
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(calls, 2);
    // Probing the unpacked files shows that their contents survived, not just their names.
    for (const char* name : {"video1.mp4", "video1_small.mp4"}) {
        SCOPED_TRACE(name);
        auto info = engine::probeVideo(root / "documents" / name);
        ASSERT_TRUE(info);
        EXPECT_GT(info->durationMs, 1000);
        EXPECT_TRUE(info->hasAudio);
    }
    EXPECT_TRUE(fs::exists(root / "tmp" / "video1.tar")) << "the pack stays in the temporary folder";
}

TEST_F(ContentServerPacks, MissingPackFailsAndLeavesNothing) {
    auto events = download("/velmi_brinelle/video9.tar", root / "tmp" / "video9.tar");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().phase, engine::DownloadEvent::Phase::Failed);
    EXPECT_EQ(events.back().status, 404);
    // Neither the 404's body nor a partial file may stay. The folder itself must still exist, as
    // is_empty throws on a missing path.
    EXPECT_TRUE(fs::is_empty(root / "tmp"));
}

} // namespace
