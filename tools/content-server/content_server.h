#pragma once

#include <memory>
#include <mutex>
#include <ostream>
#include <string>

#include "tools/content-server/content_root.h"

namespace httplib {
class Server;
}

namespace velmi::content {

// The page the world map fetches to learn whether the device is online. Any successful answer counts; the
// server answers it itself when the root holds no file of that name.
inline constexpr const char* kOnlineCheckPath = "/velmi_brinelle/online.html";

// A read-only HTTP server over one content root: GET and HEAD of regular files with byte ranges, 404 for
// anything missing or outside the root, 405 for other methods, one log line a request.
class ContentServer {
  public:
    ContentServer(ContentRoot root, std::ostream& log);
    ~ContentServer();

    // Binds the address; port 0 picks a free one. Returns the bound port, or -1 when binding failed.
    int bind(const std::string& host, int port);
    // Serves until stop() is called from another thread or a signal handler's helper.
    bool run();
    void stop();

  private:
    void logRequest(const std::string& method, const std::string& path, int status, size_t bytes);

    ContentRoot root_;
    std::ostream& log_;
    std::mutex logMutex_;
    std::unique_ptr<httplib::Server> http_;
};

} // namespace velmi::content
