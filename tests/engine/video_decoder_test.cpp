// The video decoder on small MP4 files made here with the ffmpeg command line (H.264 + AAC, as the story
// videos).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/detail/video_decoder.h"
#include "tests/engine/video_clips.h"

namespace fs = std::filesystem;

namespace {

using velmi::test::makeClip;
using velmi::test::writeBytes;
// The same folder makeClip writes to, so the files the tests damage or make up lie beside the good
// clip and one removal clears them all.
fs::path testDir() {
    return velmi::test::clipDir();
}

class VideoDecoderTest : public ::testing::Test {
  protected:
    // Runs once after the suite's last test, not after each: makeClip returns a file that already
    // exists, so ffmpeg encodes clip.mp4 a single time.
    static void TearDownTestSuite() { fs::remove_all(testDir()); }
    void SetUp() override {
        clip = makeClip("clip.mp4", "320x240", true);
        // makeClip gives an empty path when ffmpeg fails, and an empty path does not exist, so the
        // failure stops here and the test body is skipped.
        ASSERT_TRUE(fs::exists(clip)) << "ffmpeg could not make the test clip";
    }
    fs::path clip;
};

TEST_F(VideoDecoderTest, ProbeReadsDurationSizeAndSound) {
    auto info = engine::probeVideo(clip);
    ASSERT_TRUE(info);
    EXPECT_NEAR(info->durationMs, 2000, 60);
    EXPECT_EQ(info->width, 320);
    EXPECT_EQ(info->height, 240);
    EXPECT_NEAR(info->frameRate, 25, 0.01);
    EXPECT_TRUE(info->hasAudio);

    auto silent = engine::probeVideo(makeClip("silent.mp4", "160x120", false));
    ASSERT_TRUE(silent);
    EXPECT_FALSE(silent->hasAudio);
}

TEST_F(VideoDecoderTest, DecodesEveryPictureInOrderAndTheWholeSound) {
    // The clip's tone is made at 48000 Hz, so asking for 44100 also puts the resampling to the
    // test.
    const engine::AudioFormat format{44100, 2, false};
    auto decoder = engine::VideoDecoder::open(clip, format);
    ASSERT_TRUE(decoder);
    int pictures = 0;
    // Below zero, so that a first picture at 0 ms still counts as later than the last one.
    double lastPts = -1;
    std::vector<std::uint8_t> sound;
    engine::VideoPicture p;
    while (decoder->nextPicture(p)) {
        ++pictures;
        EXPECT_GT(p.ptsMs, lastPts);
        lastPts = p.ptsMs;
        EXPECT_EQ(p.width, 320);
        ASSERT_NE(p.planes[0], nullptr);
        // Sound is read half a second ahead of the picture and taken out on each round, so the
        // pieces join up in order.
        decoder->readAudioUntil(p.ptsMs + 500);
        auto more = decoder->takeAudio();
        sound.insert(sound.end(), more.begin(), more.end());
    }
    // A time far past the end, which drains the sound left after the last picture.
    decoder->readAudioUntil(1e9);
    auto rest = decoder->takeAudio();
    sound.insert(sound.end(), rest.begin(), rest.end());

    // 2 s at 25 a second is 50 pictures 40 ms apart, so the last one starts at 49 * 40 = 1960 ms.
    EXPECT_EQ(pictures, 50);
    EXPECT_NEAR(lastPts, 1960, 1);
    const size_t frames = sound.size() / size_t(format.bytesPerFrame());
    EXPECT_NEAR(double(frames) / format.rate * 1000, 2000, 60);
    EXPECT_TRUE(decoder->audioEnded());
    // The tone is there: a clear level in the middle of the clip, not silence.
    std::vector<std::int16_t> samples(sound.size() / 2);
    std::memcpy(samples.data(), sound.data(), samples.size() * 2);
    double sum = 0;
    // Only the middle half is summed, from one quarter to three quarters, which is why the mean
    // below divides by half the sample count.
    for (size_t i = samples.size() / 4; i < samples.size() * 3 / 4; ++i)
        sum += double(samples[i]) * samples[i];
    EXPECT_GT(std::sqrt(sum / double(samples.size() / 2)), 1000);
}

TEST_F(VideoDecoderTest, ScalesPicturesToTheSizeAsked) {
    auto decoder = engine::VideoDecoder::open(clip, std::nullopt);
    ASSERT_TRUE(decoder);
    // The clip is 4:3 and this size is 16:9: the picture must fill exactly what was asked, not
    // keep its shape.
    decoder->setOutputSize(640, 360);
    engine::VideoPicture p;
    ASSERT_TRUE(decoder->nextPicture(p));
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 360);
    // A row may be padded beyond its width, so the pitch is only bounded from below.
    EXPECT_GE(p.pitches[0], 640);
    // The clip does have sound, but the decoder was opened without an audio format and so hands
    // none out.
    EXPECT_TRUE(decoder->takeAudio().empty());
}

TEST_F(VideoDecoderTest, UnplayableFilesOpenToNothing) {
    std::ifstream in(clip, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    writeBytes(testDir() / "empty.mp4", "");
    writeBytes(testDir() / "text.mp4", "<html>not a video</html>");
    writeBytes(testDir() / "head.mp4", bytes.substr(0, 64));
    std::string noise(20000, '\0');
    // A fixed pattern instead of random bytes, so each run sees the same file: it starts 13, 151
    // and repeats every 251 bytes.
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    writeBytes(testDir() / "noise.mp4", noise);
    for (const char* name : {"missing.mp4", "empty.mp4", "text.mp4", "head.mp4", "noise.mp4"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(engine::probeVideo(testDir() / name));
        EXPECT_FALSE(engine::VideoDecoder::open(testDir() / name, engine::AudioFormat{}));
    }
}

TEST_F(VideoDecoderTest, DamagedMiddleEndsWithoutHanging) {
    std::ifstream in(clip, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    // The index stays whole (it comes first); the pictures are cut in the middle and scribbled over.
    bytes.resize(bytes.size() / 2);
    // For a clip of 100000 bytes, 50000 are kept and every seventh byte from 25000 on is
    // overwritten.
    for (size_t i = bytes.size() / 2; i < bytes.size(); i += 7)
        bytes[i] = char(i);
    writeBytes(testDir() / "cut.mp4", bytes);
    auto decoder = engine::VideoDecoder::open(testDir() / "cut.mp4", engine::AudioFormat{});
    ASSERT_TRUE(decoder);
    engine::VideoPicture p;
    int pictures = 0;
    // The cap of 1000 ends the loop if the decoder keeps returning pictures without end; the whole
    // clip has just 50.
    while (decoder->nextPicture(p) && pictures < 1000)
        ++pictures;
    EXPECT_LT(pictures, 50);
}

} // namespace
