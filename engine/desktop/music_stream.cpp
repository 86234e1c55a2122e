#include "engine/detail/music_stream.h"

#include <mpg123.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace engine::detail {

namespace {

// The MP3 decoder the mixer decodes effects with: it is loaded with the mixer anyway, so streaming music
// costs no library of its own at start-up (FFmpeg, with its hundred libraries, waits for the first video).
class Mpg123MusicStream final : public MusicStream {
  public:
    Mpg123MusicStream(std::string file, const MixFormat& format, int repeats)
        : file_(std::move(file)), out_(format), repeatsLeft_(repeats) {}
    ~Mpg123MusicStream() override {
        if (handle_) {
            mpg123_close(handle_);
            mpg123_delete(handle_);
        }
    }

    // Opens the file and decodes its first samples, so a file that opens but does not decode is found now.
    bool start() {
        static std::once_flag once;
        std::call_once(once, [] { mpg123_init(); }); // a no-op in new versions, needed by old ones
        handle_ = mpg123_new(nullptr, nullptr);
        if (!handle_) return false;
        // Gapless: the encoder's silence at either end is left out, so the loop's last sample meets its
        // first.
        mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
        // Out in the mixer's rate, channels and samples whatever the file's (a mono file is heard on both
        // sides at its full level, as the mixer plays a mono effect).
        mpg123_format_none(handle_);
        const int encoding = out_.floatSamples ? MPG123_ENC_FLOAT_32 : MPG123_ENC_SIGNED_16;
        if (mpg123_format(handle_, out_.rate, out_.channels == 1 ? MPG123_MONO : MPG123_STEREO, encoding) !=
                MPG123_OK ||
            out_.channels > 2)
            return false;
        if (!openPass()) return false;
        const off_t samples = mpg123_length(handle_);
        if (samples > 0) lengthMs_ = double(samples) * 1000.0 / out_.rate;
        return fill() && !pending_.empty();
    }

    void read(std::uint8_t* out, int bytes) override {
        while (bytes > 0) {
            if (at_ == pending_.size() && !fill()) {
                std::memset(out, 0, std::size_t(bytes));
                return;
            }
            const int n = int(std::min<std::size_t>(std::size_t(bytes), pending_.size() - at_));
            std::memcpy(out, pending_.data() + at_, std::size_t(n));
            at_ += std::size_t(n);
            out += n;
            bytes -= n;
        }
    }
    bool finished() const override { return finished_.load(std::memory_order_acquire); }
    double lengthMs() const override { return lengthMs_; }

  private:
    bool openPass() {
        producedThisPass_ = false;
        return mpg123_open(handle_, file_.c_str()) == MPG123_OK;
    }

    // Decodes the next piece into `pending_`; false once the last pass is over.
    bool fill() {
        pending_.resize(16384);
        at_ = 0;
        while (!finished()) {
            std::size_t done = 0;
            const int r = mpg123_read(handle_, pending_.data(), pending_.size(), &done);
            if (done > 0) {
                producedThisPass_ = true;
                pending_.resize(done);
                return true;
            }
            if (r == MPG123_OK || r == MPG123_NEW_FORMAT) continue;
            nextPass(); // the file's end, or a decoder that gave up: what it gave is all there is
        }
        pending_.clear();
        return false;
    }

    // The end of a pass: the file again from the start, through the decoder opened afresh so that every pass
    // gives the first's samples, or the end of the stream.
    void nextPass() {
        mpg123_close(handle_);
        // A file that gave nothing in a whole pass would spin here forever.
        if (repeatsLeft_ == 0 || !producedThisPass_ || !openPass()) {
            finished_.store(true, std::memory_order_release);
            return;
        }
        if (repeatsLeft_ > 0) --repeatsLeft_;
    }

    std::string file_;
    MixFormat out_;
    int repeatsLeft_;
    mpg123_handle* handle_ = nullptr;
    double lengthMs_ = 0;
    std::vector<std::uint8_t> pending_;
    std::size_t at_ = 0;
    bool producedThisPass_ = false;
    std::atomic<bool> finished_{false};
};

} // namespace

bool MusicStream::available() {
    return true;
}

std::unique_ptr<MusicStream> MusicStream::open(const std::string& file, const MixFormat& format,
                                               int repeats) {
    auto stream = std::make_unique<Mpg123MusicStream>(file, format, repeats);
    if (!stream->start()) return nullptr;
    return stream;
}

} // namespace engine::detail
