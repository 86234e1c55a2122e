// The video decoder on FFmpeg, built as the module the engine loads for the first video.
#include "engine/detail/video_module.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <deque>
#include <utility>

namespace engine {
namespace fs = std::filesystem;

namespace {

// Packets of pictures read ahead while looking for sound; a sane file never gets near this.
constexpr std::size_t maxQueuedPackets = 2000;

// FFmpeg's free functions take the address of the pointer and null it. Here that is only the
// deleter's own copy, which is enough, as unique_ptr lets go of its pointer itself.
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
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

// Opens the file and reads enough of it to learn its streams. A failed avformat_open_input leaves
// nothing to free, so raw is owned only after it has succeeded; from there each return closes the
// file.
FormatPtr openFormat(const fs::path& file) {
    av_log_set_level(AV_LOG_FATAL); // a damaged video is skipped without a word, like a missing one
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, file.c_str(), nullptr, nullptr) < 0) return nullptr;
    FormatPtr format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) return nullptr;
    return format;
}

// A decoder set up from the stream's own parameters, or null when FFmpeg has none for this codec
// or it won't open. The caller decides whether that is fatal: it is for pictures, not for sound.
CodecPtr openCodec(AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return nullptr;
    CodecPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx || avcodec_parameters_to_context(ctx.get(), stream->codecpar) < 0) return nullptr;
    ctx->thread_count = 1; // the game's one core
    // Tells the decoder the unit of the packets' timestamps, which it can't learn from the
    // packets.
    ctx->pkt_timebase = stream->time_base;
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0) return nullptr;
    return ctx;
}

// Length in milliseconds, or 0 when unknown. The container's own length comes first, in
// microseconds: 12500000 gives 12500. Otherwise the stream's is used, in its time base: 1125000
// ticks of 1/90000 s also give 12500.
double durationOf(const AVFormatContext* format, const AVStream* video) {
    if (format->duration > 0) return double(format->duration) * 1000.0 / AV_TIME_BASE;
    if (video->duration > 0) return double(video->duration) * av_q2d(video->time_base) * 1000.0;
    return 0;
}

// Pictures per second, the average rate before the stream's base rate: 30000/1001 gives about
// 29.97. The result is 0 when neither is usable, so a caller must check before dividing by it.
double rateOf(const AVStream* video) {
    AVRational r = video->avg_frame_rate.num > 0 ? video->avg_frame_rate : video->r_frame_rate;
    return r.num > 0 && r.den > 0 ? av_q2d(r) : 0;
}

// Reads a file's facts without opening a decoder, so success doesn't promise that the video can be
// decoded. Unlike open, it refuses a file of unknown length.
std::optional<VideoInfo> probe(const fs::path& file) {
    FormatPtr format = openFormat(file);
    if (!format) return std::nullopt;
    int v = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (v < 0) return std::nullopt;
    AVStream* video = format->streams[v];
    if (video->codecpar->width <= 0 || video->codecpar->height <= 0) return std::nullopt;
    VideoInfo info;
    info.durationMs = durationOf(format.get(), video);
    info.width = video->codecpar->width;
    info.height = video->codecpar->height;
    info.frameRate = rateOf(video);
    info.hasAudio = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    if (info.durationMs <= 0) return std::nullopt;
    return info;
}

// State of one open video. Sound and pictures come interleaved from one file, so reading for
// either also meets packets of the other: sound is decoded into `sound` straight away, while
// pictures stay compressed in `videoPackets` until nextPicture wants them.
struct Impl {
    FormatPtr format;
    CodecPtr video, audio;
    int videoIndex = -1, audioIndex = -1;
    VideoInfo info;
    AudioFormat audioFormat;

    std::deque<PacketPtr> videoPackets;
    bool fileEnded = false; // no more packets to read
    // videoFlushed means the decoder was told that no packets follow, though it may still hold
    // pictures; videoEnded means it has given the last one.
    bool videoFlushed = false;
    bool videoEnded = false;
    // True until open has set up a sound decoder, so a video without usable sound counts as
    // finished with it from the start.
    bool audioDone = true;

    FramePtr frame{av_frame_alloc()};
    FramePtr audioFrame{av_frame_alloc()};
    PacketPtr packet{av_packet_alloc()};

    SwsContext* sws = nullptr;
    int outWidth = 0, outHeight = 0;
    std::vector<std::uint8_t> scaled; // Y, U, V of a converted picture

    SwrContext* swr = nullptr;
    std::vector<std::uint8_t> sound;
    // Length of all the sound decoded so far. Taking the bytes away doesn't lower it, so it can be
    // compared with a position in the video.
    double soundMs = 0;

    ~Impl() {
        sws_freeContext(sws);
        swr_free(&swr);
    }

    // Sets up the sound decoder and a resampler from the file's layout, sample type and rate to
    // those asked for in audioFormat, which must be filled in before. On false the caller leaves
    // audioDone true and the video plays silent.
    bool openAudio() {
        AVStream* stream = format->streams[audioIndex];
        audio = openCodec(stream);
        if (!audio) return false;
        AVChannelLayout outLayout;
        av_channel_layout_default(&outLayout, audioFormat.channels);
        const AVSampleFormat outFormat = audioFormat.floatSamples ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_S16;
        int r = swr_alloc_set_opts2(&swr, &outLayout, outFormat, audioFormat.rate, &audio->ch_layout,
                                    audio->sample_fmt, audio->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&outLayout);
        return r >= 0 && swr_init(swr) >= 0;
    }

    // One packet from the file: sound is decoded at once, pictures wait in their queue.
    void readPacket() {
        if (fileEnded) return;
        if (av_read_frame(format.get(), packet.get()) < 0) {
            fileEnded = true;
            // A null packet makes the decoder hand out the frames it still holds; without it the
            // last bit of sound would be lost.
            if (!audioDone) decodeAudio(nullptr);
            audioDone = true;
            return;
        }
        // nextPicture reads only while the queue is empty and readAudioUntil stops at the limit,
        // so the size check here is a last guard. The clone holds its own reference to the data
        // and outlives the unref below.
        if (packet->stream_index == videoIndex && videoPackets.size() < maxQueuedPackets) {
            videoPackets.emplace_back(av_packet_clone(packet.get()));
        } else if (packet->stream_index == audioIndex && !audioDone) {
            decodeAudio(packet.get());
        }
        av_packet_unref(packet.get());
    }

    // Decodes one packet, or drains the decoder when p is null, and appends the converted sound to
    // `sound`. One packet can give no frames or several, hence the loop.
    void decodeAudio(const AVPacket* p) {
        if (avcodec_send_packet(audio.get(), p) < 0 && p) return; // a damaged packet is skipped
        while (avcodec_receive_frame(audio.get(), audioFrame.get()) >= 0) {
            // This is an upper bound that includes samples the resampler held back earlier. The
            // buffer grows by that much, then is cut to what was really written. At a rate of
            // 48000, 1024 samples written add about 21.3 ms to soundMs.
            const int outSamples = swr_get_out_samples(swr, audioFrame->nb_samples);
            if (outSamples > 0) {
                const size_t at = sound.size();
                sound.resize(at + size_t(outSamples) * size_t(audioFormat.bytesPerFrame()));
                std::uint8_t* out = sound.data() + at;
                int got = swr_convert(swr, &out, outSamples,
                                      const_cast<const std::uint8_t**>(audioFrame->extended_data),
                                      audioFrame->nb_samples);
                got = std::max(got, 0);
                sound.resize(at + size_t(got) * size_t(audioFormat.bytesPerFrame()));
                soundMs += got * 1000.0 / audioFormat.rate;
            }
            av_frame_unref(audioFrame.get());
        }
    }

    // Describes the decoded frame as a picture in three planes, Y, U and V. The planes are
    // borrowed from `frame` or `scaled`, so they hold only until the next nextPicture call, which
    // drops or overwrites them.
    bool toPicture(VideoPicture& out) {
        const AVStream* stream = format->streams[videoIndex];
        const int64_t pts =
            frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
        const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
        // Times count from the stream's start, as some files don't begin at 0: with a start of
        // 9000 and a time base of 1/90000, a pts of 12600 becomes 40 ms.
        out.ptsMs = pts != AV_NOPTS_VALUE ? double(pts - start) * av_q2d(stream->time_base) * 1000.0 : 0;
        const int w = outWidth > 0 ? outWidth : frame->width;
        const int h = outHeight > 0 ? outHeight : frame->height;
        const auto fmt = AVPixelFormat(frame->format);
        // A frame already in this layout and size is passed on without copying. Its pitches may be
        // wider than the picture, so a reader must step by them and not by the width.
        if ((fmt == AV_PIX_FMT_YUV420P || fmt == AV_PIX_FMT_YUVJ420P) && w == frame->width &&
            h == frame->height) {
            for (int i = 0; i < 3; ++i) {
                out.planes[i] = frame->data[i];
                out.pitches[i] = frame->linesize[i];
            }
        } else {
            // Keeps the converter while sizes and format stay the same and replaces it when they
            // change, in mid-file too.
            sws = sws_getCachedContext(sws, frame->width, frame->height, fmt, w, h, AV_PIX_FMT_YUV420P,
                                       SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (!sws) return false;
            // Colour planes have half the size, rounded up so that an odd edge keeps its colour. A
            // 5x3 picture takes 15 bytes of Y and 3x2 = 6 each of U and V, 27 in all.
            const int cw = (w + 1) / 2, ch = (h + 1) / 2;
            scaled.resize(size_t(w) * h + 2 * size_t(cw) * ch);
            std::uint8_t* dst[4] = {scaled.data(), scaled.data() + size_t(w) * h,
                                    scaled.data() + size_t(w) * h + size_t(cw) * ch, nullptr};
            int pitch[4] = {w, cw, cw, 0};
            sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, pitch);
            for (int i = 0; i < 3; ++i) {
                out.planes[i] = dst[i];
                out.pitches[i] = pitch[i];
            }
        }
        out.width = w;
        out.height = h;
        return true;
    }

    // Asks the decoder for a picture first and feeds it one packet only when it wants more, since
    // a packet may give no picture yet or several. A picture that can't be converted is passed
    // over. False means the end, and stays so on later calls.
    bool nextPicture(VideoPicture& out) {
        while (!videoEnded) {
            av_frame_unref(frame.get());
            int r = avcodec_receive_frame(video.get(), frame.get());
            if (r >= 0) {
                if (toPicture(out)) return true;
                continue;
            }
            // EAGAIN asks for more input. Any other code, the end of the stream or an error,
            // finishes the pictures.
            if (r != AVERROR(EAGAIN)) {
                videoEnded = true;
                break;
            }
            while (videoPackets.empty() && !fileEnded)
                readPacket();
            if (!videoPackets.empty()) {
                PacketPtr p = std::move(videoPackets.front());
                videoPackets.pop_front();
                avcodec_send_packet(video.get(), p.get()); // a damaged packet is skipped
            } else if (!videoFlushed) {
                // Sent once, when the file and the queue are both used up. The loop then goes on
                // to collect the pictures the decoder was holding back for reordering.
                videoFlushed = true;
                avcodec_send_packet(video.get(), nullptr);
            } else {
                videoEnded = true;
            }
        }
        return false;
    }
};

class FfmpegVideo final : public detail::VideoStream {
  public:
    explicit FfmpegVideo(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

    const VideoInfo& info() const override { return impl_->info; }
    // Zero or less on a side keeps that side as it is in the file. The size counts from the next
    // decoded picture on.
    void setOutputSize(int width, int height) override {
        impl_->outWidth = std::max(width, 0);
        impl_->outHeight = std::max(height, 0);
    }
    bool nextPicture(VideoPicture& out) override { return impl_->nextPicture(out); }
    // Reads on until this much sound has been decoded since the start. Picture packets met on the
    // way pile up in the queue, and a full queue ends the reading early, so the caller may get
    // less than it asked for.
    void readAudioUntil(double ms) override {
        while (!impl_->audioDone && impl_->soundMs < ms && !impl_->fileEnded &&
               impl_->videoPackets.size() < maxQueuedPackets) {
            impl_->readPacket();
        }
    }
    std::vector<std::uint8_t> takeAudio() override { return std::exchange(impl_->sound, {}); }
    double audioDecodedMs() const override { return impl_->soundMs; }
    bool audioEnded() const override { return impl_->audioDone; }

  private:
    std::unique_ptr<Impl> impl_;
};

// Null when the pictures can't be decoded; trouble with the sound only makes the video silent.
// info.hasAudio tells what the file holds, so it can be true while no sound is decoded.
std::unique_ptr<detail::VideoStream> open(const fs::path& file, std::optional<AudioFormat> audio) {
    auto impl = std::make_unique<Impl>();
    impl->format = openFormat(file);
    if (!impl->format || !impl->frame || !impl->audioFrame || !impl->packet) return nullptr;
    impl->videoIndex = av_find_best_stream(impl->format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (impl->videoIndex < 0) return nullptr;
    AVStream* stream = impl->format->streams[impl->videoIndex];
    impl->video = openCodec(stream);
    if (!impl->video || impl->video->width <= 0 || impl->video->height <= 0) return nullptr;
    impl->info.durationMs = durationOf(impl->format.get(), stream);
    impl->info.width = impl->video->width;
    impl->info.height = impl->video->height;
    impl->info.frameRate = rateOf(stream);
    impl->audioIndex = av_find_best_stream(impl->format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    impl->info.hasAudio = impl->audioIndex >= 0;
    if (audio && impl->audioIndex >= 0) {
        impl->audioFormat = *audio;
        impl->audioDone = !impl->openAudio();
    }
    if (impl->audioDone) impl->audioIndex = -1; // its packets are simply dropped
    return std::make_unique<FfmpegVideo>(std::move(impl));
}

} // namespace

} // namespace engine

// The module's one entry point. It has C linkage so that it can be found by its plain name, and
// the table is static because the caller keeps a pointer to it.
extern "C" __attribute__((visibility("default"))) const engine::detail::VideoModule* velmiVideoModule() {
    static const engine::detail::VideoModule module{&engine::probe, &engine::open};
    return &module;
}
