#pragma once

// The building blocks of the game's sounds: oscillators, envelopes, noise, filters and a small reverb,
// all at one sample rate and all deterministic, so every build renders the same files.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace velmi::sound {

inline constexpr int kRate = 44100;
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

using Signal = std::vector<float>;

struct Stereo {
    Signal left, right;
    explicit Stereo(size_t frames = 0) : left(frames, 0.f), right(frames, 0.f) {}
    size_t frames() const { return left.size(); }
};

inline size_t samplesFor(double seconds) {
    return static_cast<size_t>(std::lround(seconds * kRate));
}
inline double noteFrequency(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}
inline double fromDecibels(double db) {
    return std::pow(10.0, db / 20.0);
}

// White noise from a fixed seed (xorshift), never from the clock.
class Noise {
  public:
    explicit Noise(uint32_t seed = 0x9e3779b9u) : state_(seed ? seed : 1u) {}
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ / 4294967295.0 * 2.0 - 1.0);
    }
    double uniform(double lo, double hi) { return lo + (hi - lo) * (next() * 0.5 + 0.5); }

  private:
    uint32_t state_;
};

// A phase accumulator with band-limited saw and square (polyBLEP), so high notes do not alias into hiss.
class Oscillator {
  public:
    enum class Shape { Sine, Triangle, Saw, Square };
    explicit Oscillator(Shape shape, double phase = 0) : shape_(shape), phase_(phase) {}
    float next(double frequency);

  private:
    Shape shape_;
    double phase_;
    double triangleState_ = 0;
};

// Attack, decay, sustain, release in seconds; the note is held for `hold` seconds before its release.
struct Adsr {
    double attack = 0.005, decay = 0.1, sustain = 0.7, release = 0.1;
    double at(double t, double hold) const;
};

inline double expDecay(double t, double timeConstant) {
    return std::exp(-t / timeConstant);
}

// Robert Bristow-Johnson's biquad; its frequency may change every sample for sweeps.
class Biquad {
  public:
    enum class Kind { LowPass, HighPass, BandPass, Peak };
    Biquad(Kind kind, double frequency, double q, double gainDb = 0) : kind_(kind) {
        set(frequency, q, gainDb);
    }
    void set(double frequency, double q, double gainDb = 0);
    float process(float x);

  private:
    Kind kind_;
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// A gentle stereo room in the Schroeder manner: parallel damped combs, then allpasses.
class Reverb {
  public:
    Reverb(double roomSize = 0.8, double damping = 0.3);
    void process(float inLeft, float inRight, float& outLeft, float& outRight);

  private:
    struct Comb {
        std::vector<float> buffer;
        size_t at = 0;
        float store = 0;
    };
    struct Allpass {
        std::vector<float> buffer;
        size_t at = 0;
    };
    float comb(Comb& c, float x);
    float allpass(Allpass& a, float x);
    std::vector<Comb> combs_[2];
    std::vector<Allpass> allpasses_[2];
    float feedback_, damping_;
};

// Mixing helpers.
void mixInto(Signal& target, const Signal& source, size_t offset, double gain = 1.0);
float peakOf(const Signal& s);
float peakOf(const Stereo& s);
void scaleToPeak(Signal& s, double peakDb);
void scaleToPeak(Stereo& s, double peakDb);
// A gentle high-pass near 10 Hz: what a lopsided waveform or a saturator leaves off the centre line is taken
// away, so no sound pushes the speaker off its rest.
void removeOffset(Signal& s);
// A loop has no start to filter from: its mean is taken away instead, which keeps the seam as it was.
void removeOffset(Stereo& loop);
// Short raised-cosine fades so a sound never starts or stops on a step.
void softenEdges(Signal& s, double fadeInSeconds = 0.001, double fadeOutSeconds = 0.01);

} // namespace velmi::sound
