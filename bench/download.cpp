// A 50 MB pack from a server on 127.0.0.1 while the frame loop runs at 60 frames a second: the longest frame
// and the throughput, beside the curl command line fetching the same file into a file.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/http.h"
#include "engine/runtime.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// 52,428,800 bytes: a megabyte here is 2^20 bytes, as in the throughput figures below.
constexpr std::size_t packBytes = 50u << 20;

// Answers every request with the same 50 MB body; just enough HTTP for a GET.
class PackServer {
  public:
    PackServer() : body_(packBytes, 'v') {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // The port stays zero, so the system picks a free one; getsockname then tells which, for
        // url() to use.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        ::listen(listener_, 8);
        // Started last, when the socket already listens and the port is known.
        thread_ = std::thread([this] { serve(); });
    }
    ~PackServer() {
        // The flag stops the loop between two requests, and on Linux the shutdown wakes a thread
        // blocked in accept. The join waits for it to leave before the members it uses go away.
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    std::string url() const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/velmi_brinelle/video1.tar";
    }

  private:
    // Serves one connection at a time, closing each after its body; a failed accept ends the
    // thread.
    void serve() {
        while (!stopping_) {
            int c = ::accept(listener_, nullptr, nullptr);
            if (c < 0) return;
            // The request is read but not looked at. Closing a socket with unread data could reset
            // the connection and cost the client the end of the body.
            char request[4096];
            (void)::recv(c, request, sizeof request, 0);
            const std::string head =
                "HTTP/1.1 200 OK\r\nContent-Type: application/x-tar\r\nContent-Length: " +
                std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n";
            // MSG_NOSIGNAL makes a client that hangs up a failed send; otherwise SIGPIPE would end
            // the whole benchmark.
            bool ok = ::send(c, head.data(), head.size(), MSG_NOSIGNAL) == ssize_t(head.size());
            for (std::size_t off = 0; ok && off < body_.size();) {
                // One send may take only part of the rest, so the offset moves on by what was
                // accepted. On failure it stays put, as -1 turned into an unsigned size would be
                // huge.
                ssize_t n = ::send(c, body_.data() + off, body_.size() - off, MSG_NOSIGNAL);
                ok = n > 0;
                off += ok ? std::size_t(n) : 0;
            }
            ::close(c);
        }
    }

    std::string body_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// Started at the first call and shared by the benchmarks; it stops when the program exits.
PackServer& server() {
    static PackServer s;
    return s;
}

void BM_DownloadWhileFramesRun(benchmark::State& state) {
    engine::Options options;
    options.headless = true;
    // As a window run hears its network: a headless run's own pace (a download told a piece a frame, so
    // that game time never races the transfer) would measure the frames, not the download.
    options.networkInRealTime = true;
    engine::Runtime rt(options);
    const fs::path file = fs::temp_directory_path() / ("velmi-bench-" + std::to_string(::getpid()) + ".tar");
    double longestFrameMs = 0, seconds = 0;
    std::uint64_t bytes = 0;
    int frames = 0;
    for (auto _ : state) {
        bool over = false;
        engine::DownloadEvent last;
        engine::http().download(server().url(), file, [&](const engine::DownloadEvent& e) {
            if (e.phase != engine::DownloadEvent::Phase::Progress) {
                over = true;
                last = e;
            }
        });
        const auto start = Clock::now();
        while (!over) {
            const auto frameStart = Clock::now();
            rt.frame();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count();
            longestFrameMs = std::max(longestFrameMs, ms);
            ++frames;
            // The rest of the 1/60 s, as the windowed loop waits it out.
            if (ms < engine::Runtime::frameMs) {
                std::this_thread::sleep_for(
                    std::chrono::duration<double, std::milli>(engine::Runtime::frameMs - ms));
            }
        }
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        if (last.phase != engine::DownloadEvent::Phase::Ended) {
            state.SkipWithError(last.error.c_str());
            break;
        }
        bytes += last.received;
        fs::remove(file); // each run writes a new file, as a first download does
    }
    fs::remove(file);
    state.counters["longest_frame_ms"] = longestFrameMs;
    state.counters["frames"] = double(frames) / double(std::max<std::int64_t>(1, state.iterations()));
    state.counters["MB_per_s"] = seconds > 0 ? double(bytes) / (1 << 20) / seconds : 0;
}

// The worker alone: the end is looked for without waiting for frames, so the figure leaves out the up to one
// frame between the worker finishing and the network phase telling the game.
void BM_DownloadWorkerAlone(benchmark::State& state) {
    engine::Http http;
    const fs::path file =
        fs::temp_directory_path() / ("velmi-bench-w-" + std::to_string(::getpid()) + ".tar");
    double seconds = 0;
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        engine::DownloadEvent last;
        bool over = false;
        const auto start = Clock::now();
        http.download(server().url(), file, [&](const engine::DownloadEvent& e) {
            if (e.phase != engine::DownloadEvent::Phase::Progress) {
                over = true;
                last = e;
            }
        });
        while (!over) {
            http.update();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        bytes += last.received;
        fs::remove(file);
    }
    state.counters["MB_per_s"] = seconds > 0 ? double(bytes) / (1 << 20) / seconds : 0;
}

// The same file through the curl command line into a file beside the game's, for comparison.
void BM_CurlCommandLine(benchmark::State& state) {
    double speed = 0;
    const fs::path file =
        fs::temp_directory_path() / ("velmi-bench-curl-" + std::to_string(::getpid()) + ".tar");
    for (auto _ : state) {
        // -s keeps curl quiet and -o sends the body to the file, so the pipe carries just the
        // speed, in bytes per second.
        const std::string cmd =
            "curl -s -o '" + file.string() + "' -w '%{speed_download}' '" + server().url() + "'";
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) {
            state.SkipWithError("curl does not run");
            return;
        }
        char out[64] = {};
        // One byte is held back for the terminator that atof needs.
        const size_t n = std::fread(out, 1, sizeof out - 1, p);
        out[n] = 0;
        ::pclose(p);
        speed += std::atof(out);
        fs::remove(file);
    }
    // The mean of the speeds curl gave: three runs at 104,857,600 bytes per second add up to
    // 314,572,800, which makes 100.
    state.counters["MB_per_s"] = speed / (1 << 20) / double(std::max<std::int64_t>(1, state.iterations()));
}

} // namespace

// Real time, because the transfer happens on other threads or in another process and the loops
// mostly sleep, which this thread's CPU time would miss. Three fixed rounds keep it to 150 MB for
// each benchmark.
BENCHMARK(BM_DownloadWhileFramesRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DownloadWorkerAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CurlCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
