#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <ostream>
#include <string>

#include "tools/content-server/content_root.h"

struct MHD_Daemon;
struct MHD_Connection;

namespace velmi::content {

// The page the world map fetches to learn whether the device is online. Any successful answer counts; the
// server answers it itself when the root holds no file of that name.
inline constexpr const char* kOnlineCheckPath = "/velmi_brinelle/online.html";
// Where the game (desktop or browser) posts its analytics events; each event is logged on a line.
inline constexpr const char* kAnalyticsPath = "/velmi_brinelle/analytics";

// Limits that keep the server answering whatever its clients do: an event loop holds every connection, each
// in a fixed amount of memory; one client address holds a share of the slots only; a request whose head has
// not all come by its deadline is dropped however it trickles, and so is a connection that stays silent.
struct ServerLimits {
    unsigned maxConnections = 4096;
    unsigned connectionsPerAddress = 64;      // more from one address are closed at once
    std::size_t connectionMemory = 16 * 1024; // request head and buffers of one connection
    unsigned headerSeconds = 10;              // from the connection (or the last answer) to a whole head
    unsigned idleSeconds = 30;                // a connection silent this long is closed
    std::size_t maxPostBytes = 64 * 1024;     // an analytics batch
    unsigned threads = 2;
};

// A read-only HTTP server over one content root: GET and HEAD of regular files with a byte range (and
// If-Range against the file's ETag), 404 for anything missing or outside the root, 405 for other methods,
// CORS headers on every answer so the browser build can read it, one log line a request.
class ContentServer {
  public:
    ContentServer(ContentRoot root, std::ostream& log, ServerLimits limits = {});
    ~ContentServer();

    // Binds the address; port 0 picks a free one. Returns the bound port, or -1 when binding failed.
    int bind(const std::string& host, int port);
    // Serves until stop() is called from another thread.
    bool run();
    void stop();

  private:
    friend struct Handler; // the library's callbacks
    void logRequest(const std::string& method, const std::string& path, int status, std::size_t bytes);
    void logEvent(const std::string& name);
    // The heads still on their way, by connection: its socket and when its head must be in.
    void headAwaited(MHD_Connection* c, int socket);
    void headAwaitedAgain(MHD_Connection* c);
    void headArrived(MHD_Connection* c);
    void connectionClosed(MHD_Connection* c);
    void dropLateHeads(); // the deadline keeper's loop, until stop()

    struct AwaitedHead {
        int socket = -1;
        std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    };

    ContentRoot root_;
    std::ostream& log_;
    ServerLimits limits_;
    std::mutex logMutex_;
    int listener_ = -1;
    MHD_Daemon* daemon_ = nullptr;
    std::mutex stopMutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::mutex headsMutex_;
    std::map<MHD_Connection*, AwaitedHead> heads_;
};

} // namespace velmi::content
