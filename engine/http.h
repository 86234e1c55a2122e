#pragma once
// HTTP requests and file downloads that never block a windowed frame. Every transfer runs on the client's own
// worker thread (in a module loaded with the first request); answers and download events are delivered by
// update() (updateInStep() headless), which the frame loop's network phase calls once a frame, on the one
// thread, and never from inside the call that started the transfer.
//
// Rules for every transfer: only http and https, certificate and host name checks on, at most 5 redirects
// and only to the scheme, host and port first asked for, the caller's time-out over the whole transfer, a
// stall guard (no byte for a while), a minimum speed, and a cap on the bytes taken in.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files.h"

namespace engine {

namespace detail {
struct HttpRequest;
struct HttpEvent;
class HttpTransfers;
} // namespace detail

using RequestId = std::uint64_t;

struct HttpOptions {
    double timeoutMs = 30000; // the whole transfer, redirects included; 0 = no limit
    double stallMs = 60000;   // no byte received for this long ends the transfer as an error; 0 = never
    // Slower than this many bytes a second for slowMs ends the transfer (a server that trickles a byte now
    // and then never stalls); 0 = no minimum.
    std::uint64_t minBytesPerSecond = 1024;
    double slowMs = 30000;
    // The most bytes of body taken in: a larger announced size fails at once, a longer body fails when it
    // passes the cap. 0 = the default: 16 MB for an answer held in memory, 256 MB for a download.
    std::uint64_t maxBytes = 0;
    // Downloads only: a download of the same address into the same file that was cut off carries on from
    // where it stopped with a range request, when the server takes ranges and the file there is still the
    // one it was (same length, same ETag); anything else starts over.
    bool resume = false;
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
    std::uint64_t received = 0;            // bytes of the file on the device, a resumed part included
    std::optional<std::uint64_t> expected; // the whole file; nothing while (or when) the server has not told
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
    // A POST of `body`, answered the same way. A redirect is answered as it stands, never followed.
    RequestId post(const std::string& url, std::string body, const std::string& contentType,
                   AnswerListener onAnswer, HttpOptions options = {});
    // Saves the body in `file`: Progress events while bytes arrive, then one Ended or one Failed. The bytes
    // go to `file` + ".part", renamed into place only when the whole body arrived with a 2xx status; on a
    // failure an older `file` stays as it was, and the part is removed unless it can be resumed.
    RequestId download(const std::string& url, const std::filesystem::path& file, DownloadListener onEvent,
                       HttpOptions options = {});
    // The same into a file of one of the game's folders.
    RequestId download(const std::string& url, std::string_view name, Folder folder, DownloadListener onEvent,
                       HttpOptions options = {});

    // Ends a transfer; its listener hears nothing more. Unknown ids are ignored.
    void cancel(RequestId id);
    // Delivers what the worker has finished or taken in since the last call. A windowed run's network phase
    // calls it once a frame; it never waits on the network.
    void update();
    // A headless run's network phase: the network keeps step with the simulated clock, so a run is the same
    // however fast the machine and the line are. The frame waits (in real time, within each transfer's own
    // time-outs) until every transfer in flight has reported what this frame brings it: an answer whole;
    // a download `headlessBytesPerFrame` more bytes than it was told last frame, and its end once all of it
    // was told. Then it delivers just that, transfers in the order they were asked for.
    void updateInStep();
    static constexpr std::uint64_t headlessBytesPerFrame = 256 * 1024; // some 15 MB a second of game time
    std::size_t pending() const;

  private:
    struct Heard;

    RequestId begin(std::unique_ptr<detail::HttpRequest> request);
    void refuse(const detail::HttpRequest& request, const std::string& why);
    void hear();
    bool heardEnough(const Heard& h) const;
    void deliver(std::vector<detail::HttpEvent>& events);

    std::unique_ptr<detail::HttpTransfers> transfers_; // made with the first request
    std::vector<detail::HttpEvent> refused_;           // ends told without a transfer
    RequestId nextId_ = 1;
    std::map<RequestId, AnswerListener> answers_;
    std::map<RequestId, DownloadListener> downloads_;
    std::map<RequestId, std::unique_ptr<Heard>> heard_; // each transfer in flight: what it posted, untold
};

// The running game's client, driven by the network phase of the current runtime.
Http& http();

} // namespace engine
