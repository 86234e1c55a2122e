#include "engine/detail/music_stream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace engine::detail {

namespace {

struct FormatCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ResamplerFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};

// One pass over the file: its demuxer and decoder, opened afresh for each pass.
struct Pass {
    std::unique_ptr<AVFormatContext, FormatCloser> format;
    std::unique_ptr<AVCodecContext, CodecCloser> codec;
    int index = -1;

    // With `measure`, a file whose headers leave its length out is read ahead until it is known.
    bool open(const std::string& file, bool measure) {
        AVFormatContext* raw = nullptr;
        if (avformat_open_input(&raw, file.c_str(), nullptr, nullptr) < 0) return false;
        format.reset(raw);
        // Not read ahead for the stream's details (the first decoded frame tells its rate and channels), so
        // the first sound stream of the file is the one, as a sound file has one.
        index = -1;
        for (unsigned i = 0; i < raw->nb_streams && index < 0; ++i)
            if (raw->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) index = int(i);
        if (index < 0) return false;
        if (measure && lengthMs() <= 0 && avformat_find_stream_info(raw, nullptr) < 0) return false;
        AVStream* stream = raw->streams[index];
        const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
        if (!decoder) return false;
        codec.reset(avcodec_alloc_context3(decoder));
        if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0) return false;
        codec->thread_count = 1;
        codec->pkt_timebase = stream->time_base;
        return avcodec_open2(codec.get(), decoder, nullptr) >= 0;
    }

    double lengthMs() const {
        const AVStream* stream = format->streams[index];
        if (stream->duration > 0) return double(stream->duration) * av_q2d(stream->time_base) * 1000.0;
        if (format->duration > 0) return double(format->duration) * 1000.0 / AV_TIME_BASE;
        return 0;
    }
};

class FfmpegMusicStream final : public MusicStream {
  public:
    FfmpegMusicStream(std::string file, const MixFormat& format, int repeats)
        : file_(std::move(file)), out_(format), repeatsLeft_(repeats) {}

    // Opens the file and decodes its first frame, so a file that opens but does not decode is found now.
    bool start() {
        if (!pass_.open(file_, true)) return false;
        lengthMs_ = pass_.lengthMs();
        return decodeMore();
    }
    ~FfmpegMusicStream() override { av_channel_layout_uninit(&inLayout_); }

    void read(std::uint8_t* out, int bytes) override {
        while (bytes > 0) {
            if (at_ == pending_.size() && !decodeMore()) {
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
    // Decodes the next frame into `pending_`; false once the last pass is over.
    bool decodeMore() {
        pending_.clear();
        at_ = 0;
        while (!finished()) {
            const int r = avcodec_receive_frame(pass_.codec.get(), frame_.get());
            if (r == 0) {
                convert();
                av_frame_unref(frame_.get());
                if (!pending_.empty()) return true;
                continue;
            }
            if (r == AVERROR_EOF) {
                nextPass();
                continue;
            }
            if (r != AVERROR(EAGAIN)) { // a decoder that gave up: what it gave is all there is
                nextPass();
                continue;
            }
            if (av_read_frame(pass_.format.get(), packet_.get()) < 0) {
                avcodec_send_packet(pass_.codec.get(), nullptr); // the file's end: the decoder gives its last
                continue;
            }
            if (packet_->stream_index == pass_.index) avcodec_send_packet(pass_.codec.get(), packet_.get());
            av_packet_unref(packet_.get()); // a damaged packet is skipped
        }
        return false;
    }

    void convert() {
        const AVFrame& f = *frame_;
        if (!resampler_ && !startResampler(*frame_)) return;
        // A frame in another format than the first (a file that changes midway, or was replaced) is left out.
        if (f.sample_rate != inRate_ || f.format != inFormat_ ||
            av_channel_layout_compare(&f.ch_layout, &inLayout_) != 0)
            return;
        const int room = swr_get_out_samples(resampler_.get(), f.nb_samples);
        if (room <= 0) return;
        pending_.resize(std::size_t(room) * std::size_t(out_.bytesPerFrame()));
        std::uint8_t* to = pending_.data();
        const int got = swr_convert(resampler_.get(), &to, room,
                                    const_cast<const std::uint8_t**>(f.extended_data), f.nb_samples);
        pending_.resize(std::size_t(std::max(got, 0)) * std::size_t(out_.bytesPerFrame()));
        producedThisPass_ = producedThisPass_ || got > 0;
    }

    // Set up from the first frame to the mixer's rate, channels and samples.
    bool startResampler(AVFrame& f) {
        if (f.sample_rate <= 0 || f.ch_layout.nb_channels <= 0) return false;
        AVChannelLayout layout;
        av_channel_layout_default(&layout, out_.channels);
        SwrContext* raw = nullptr;
        const int r =
            swr_alloc_set_opts2(&raw, &layout, out_.floatSamples ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_S16,
                                out_.rate, &f.ch_layout, AVSampleFormat(f.format), f.sample_rate, 0, nullptr);
        av_channel_layout_uninit(&layout);
        std::unique_ptr<SwrContext, ResamplerFree> resampler(raw);
        if (r < 0) return false;
        // A mono file plays at full level on every side, as the mixer plays a mono effect (the resampler's
        // own mix would take 3 dB off).
        if (f.ch_layout.nb_channels == 1) {
            const std::vector<double> everySide(std::size_t(out_.channels), 1.0);
            if (swr_set_matrix(raw, everySide.data(), 1) < 0) return false;
        }
        if (swr_init(raw) < 0 || av_channel_layout_copy(&inLayout_, &f.ch_layout) < 0) return false;
        inRate_ = f.sample_rate;
        inFormat_ = f.format;
        resampler_ = std::move(resampler);
        return true;
    }

    // The end of a pass: the next one from a fresh decoder (the resampler carries on, so its seam is as
    // smooth as the rest), or the end of the stream.
    void nextPass() {
        // A file that gave nothing in a whole pass would spin here forever.
        if (repeatsLeft_ == 0 || !producedThisPass_ || !pass_.open(file_, false)) {
            finished_.store(true, std::memory_order_release);
            return;
        }
        if (repeatsLeft_ > 0) --repeatsLeft_;
        producedThisPass_ = false;
    }

    std::string file_;
    MixFormat out_;
    int repeatsLeft_;
    Pass pass_;
    std::unique_ptr<SwrContext, ResamplerFree> resampler_;
    int inRate_ = 0;
    int inFormat_ = 0;
    AVChannelLayout inLayout_{};
    double lengthMs_ = 0;
    std::unique_ptr<AVFrame, FrameFree> frame_{av_frame_alloc()};
    std::unique_ptr<AVPacket, PacketFree> packet_{av_packet_alloc()};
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
    av_log_set_level(AV_LOG_FATAL); // a damaged file plays as silence, without a word
    auto stream = std::make_unique<FfmpegMusicStream>(file, format, repeats);
    if (!stream->start()) return nullptr;
    return stream;
}

} // namespace engine::detail
