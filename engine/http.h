#pragma once
// HTTP requests and file downloads that never block a frame. Every transfer runs on one curl multi handle
// that the frame loop's network phase drives once a frame; answers and download events are delivered there,
// on the one thread, and never from inside the call that started the transfer.
//
// Rules for every transfer: only http and https, certificate and host name checks on, at most 5 redirects (to
// http or https only), the caller's time-out over the whole transfer, and a stall guard that ends a transfer
// that has received no byte for a while (60 s unless the caller says otherwise).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/files.h"

namespace engine {

using RequestId = std::uint64_t;

struct HttpOptions {
    double timeoutMs = 30000; // the whole transfer; 0 = no limit
    double stallMs = 60000;   // no byte received for this long ends the transfer as an error
};

struct HttpResponse {
    bool isError =
        true;        // no answer came: refused, unreachable, timed out, stalled, bad redirect, TLS failure
    long status = 0; // the server's status when an answer came (a 404 is an answer, not a network error)
    std::string body;
    std::string error; // why, when isError
};

struct DownloadEvent {
    enum class Phase { Progress, Ended, Failed };
    Phase phase = Phase::Progress;
    std::uint64_t received = 0;
    std::optional<std::uint64_t> expected; // nothing while (or when) the server has not told the size
    long status = 0;
    std::string error; // why, for Failed
};

using AnswerListener = std::function<void(const HttpResponse&)>;
using DownloadListener = std::function<void(const DownloadEvent&)>;

class Http {
  public:
    Http();
    ~Http(); // ends every transfer without a word
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    // A GET answered once: with the status and body, or with isError on a network failure.
    RequestId get(const std::string& url, AnswerListener onAnswer, HttpOptions options = {});
    // A POST of `body`, answered the same way.
    RequestId post(const std::string& url, std::string body, const std::string& contentType,
                   AnswerListener onAnswer, HttpOptions options = {});
    // Saves the body in `file`: Progress events while bytes arrive, then one Ended or one Failed. The bytes
    // go to a file beside it that is renamed into place only when the whole body arrived with a status below
    // 400; on a failure that file is removed and an older `file` stays as it was.
    RequestId download(const std::string& url, const std::filesystem::path& file, DownloadListener onEvent,
                       HttpOptions options = {});
    // The same into a file of one of the game's folders.
    RequestId download(const std::string& url, std::string_view name, Folder folder, DownloadListener onEvent,
                       HttpOptions options = {});

    // Ends a transfer; its listener hears nothing more. Unknown ids are ignored.
    void cancel(RequestId id);
    // Moves every transfer on and delivers what arrived. The network phase calls it once a frame.
    void update();
    std::size_t pending() const;

  private:
    struct Transfer;
    RequestId start(std::unique_ptr<Transfer> t, const std::string& url, const HttpOptions& options);
    void finish(Transfer& t);
    void fail(RequestId id, std::string why);

    void* multi_ = nullptr;
    std::chrono::steady_clock::time_point budgetEnd_; // this frame's time for taking in bytes ends here
    RequestId nextId_ = 1;
    std::map<RequestId, std::unique_ptr<Transfer>> transfers_;
};

// The running game's client, driven by the network phase of the current runtime.
Http& http();

} // namespace engine
