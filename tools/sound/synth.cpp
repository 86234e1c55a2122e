/*
 * Turns oscillator phase, envelope times, filter settings and room size into samples, and finishes
 * whole signals once they are rendered. Oscillator, Biquad and Reverb carry state from one call to
 * the next, so they are fed one sample at a time in playing order and each voice or channel needs
 * its own. Adsr keeps no state and can be asked about any time. The helpers at the end work in
 * place on complete buffers.
 */
#include "tools/sound/synth.h"

#include <algorithm>

namespace velmi::sound {

namespace {

// The polyBLEP residual that rounds the step of a saw or square at phase wrap.
double polyBlep(double t, double dt) {
    // Just before the wrap the residual climbs to 1, just after it starts at -1, so the saw's 1
    // and -1 both become 0 there. With dt at 0 neither branch is taken for a phase in [0, 1), so
    // nothing is divided by zero.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

} // namespace

float Oscillator::next(double frequency) {
    // Holding dt to at most half a cycle lets the single subtraction after the step bring the
    // phase back below 1.
    double dt = std::clamp(frequency / kRate, 0.0, 0.5);
    double out = 0;
    switch (shape_) {
    case Shape::Sine:
        out = std::sin(kTwoPi * phase_);
        break;
    case Shape::Saw:
        out = 2.0 * phase_ - 1.0 - polyBlep(phase_, dt);
        break;
    case Shape::Square: {
        double square = phase_ < 0.5 ? 1.0 : -1.0;
        square += polyBlep(phase_, dt);
        // The square falls at phase 0.5, so the phase is shifted half a cycle to put that edge at
        // the wrap, and the residual is subtracted because the step goes down.
        square -= polyBlep(std::fmod(phase_ + 0.5, 1.0), dt);
        out = square;
        break;
    }
    case Shape::Triangle: {
        // A leaky integral of the band-limited square.
        double square = phase_ < 0.5 ? 1.0 : -1.0;
        square += polyBlep(phase_, dt);
        square -= polyBlep(std::fmod(phase_ + 0.5, 1.0), dt);
        // Half a cycle is 0.5 / dt steps of 4 * dt, a travel of 2, which gives the triangle the
        // same height as the other shapes. The leak sheds about 5 percent of the state per cycle,
        // so an offset left by the starting phase fades away.
        triangleState_ = dt * square * 4.0 + (1.0 - dt * 0.05) * triangleState_;
        out = triangleState_;
        break;
    }
    }
    phase_ += dt;
    if (phase_ >= 1.0) phase_ -= 1.0;
    return static_cast<float>(out);
}

// With the default values and a hold of 0.055 s, the decay is half done at release and the level
// is 0.85; 0.05 s later half the release is left, squared to 0.25, giving 0.2125. An attack, decay
// or release of zero skips its division.
double Adsr::at(double t, double hold) const {
    if (t < 0) return 0;
    auto held = [&](double u) {
        if (u < attack) return u / attack;
        u -= attack;
        if (u < decay) return 1.0 - (1.0 - sustain) * (u / decay);
        return sustain;
    };
    if (t < hold) return held(t);
    // The release starts from the level actually reached, so a note let go during its attack does
    // not jump to the sustain level first.
    double level = held(hold);
    double u = t - hold;
    return u >= release ? 0.0 : level * (1.0 - u / release) * (1.0 - u / release);
}

// Only the coefficients change here; the past samples stay, which lets a sweep run on without a
// restart. q must not be zero. A Peak filter needs its gainDb on every call, since the default of
// 0 makes it flat.
void Biquad::set(double frequency, double q, double gainDb) {
    frequency = std::clamp(frequency, 10.0, kRate * 0.45);
    double w = kTwoPi * frequency / kRate;
    double cw = std::cos(w), sw = std::sin(w);
    double alpha = sw / (2.0 * q);
    double a0 = 1;
    switch (kind_) {
    case Kind::LowPass:
        b0_ = (1 - cw) / 2, b1_ = 1 - cw, b2_ = (1 - cw) / 2;
        a0 = 1 + alpha, a1_ = -2 * cw, a2_ = 1 - alpha;
        break;
    case Kind::HighPass:
        b0_ = (1 + cw) / 2, b1_ = -(1 + cw), b2_ = (1 + cw) / 2;
        a0 = 1 + alpha, a1_ = -2 * cw, a2_ = 1 - alpha;
        break;
    case Kind::BandPass: // constant peak gain of 1
        b0_ = alpha, b1_ = 0, b2_ = -alpha;
        a0 = 1 + alpha, a1_ = -2 * cw, a2_ = 1 - alpha;
        break;
    case Kind::Peak: {
        // The gain is split between numerator and denominator, hence 40 and not 20: for 6 dB a is
        // about 1.41, and the centre is raised by a * a, about 2.
        double a = std::pow(10.0, gainDb / 40.0);
        b0_ = 1 + alpha * a, b1_ = -2 * cw, b2_ = 1 - alpha * a;
        a0 = 1 + alpha / a, a1_ = -2 * cw, a2_ = 1 - alpha / a;
        break;
    }
    }
    b0_ /= a0, b1_ /= a0, b2_ /= a0, a1_ /= a0, a2_ /= a0;
}

float Biquad::process(float x) {
    double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_, x1_ = x, y2_ = y1_, y1_ = y;
    return static_cast<float>(y);
}

// The default room size of 0.8 gives a feedback of 0.924. Sizes up to 1 keep it at 0.98 or less,
// so the tail dies away; a feedback of 1 or more would not decay.
Reverb::Reverb(double roomSize, double damping)
    : feedback_(static_cast<float>(0.7 + 0.28 * roomSize)), damping_(static_cast<float>(damping)) {
    // Mutually prime delay lengths (in samples at 44.1 kHz), a little longer on the right for width.
    const size_t combLengths[] = {1116, 1188, 1277, 1356, 1422, 1491};
    const size_t allpassLengths[] = {556, 441, 341};
    for (int ch = 0; ch < 2; ++ch) {
        for (size_t n : combLengths)
            combs_[ch].push_back(Comb{std::vector<float>(n + ch * 23, 0.f)});
        for (size_t n : allpassLengths)
            allpasses_[ch].push_back(Allpass{std::vector<float>(n + ch * 23, 0.f)});
    }
}

float Reverb::comb(Comb& c, float x) {
    float y = c.buffer[c.at];
    // The one-pole low-pass sits inside the feedback path, so highs lose more on every pass than
    // lows and the tail darkens as it fades.
    c.store = y * (1 - damping_) + c.store * damping_;
    c.buffer[c.at] = x + c.store * feedback_;
    c.at = (c.at + 1) % c.buffer.size();
    return y;
}

float Reverb::allpass(Allpass& a, float x) {
    float delayed = a.buffer[a.at];
    float y = -x + delayed;
    a.buffer[a.at] = x + delayed * 0.5f;
    a.at = (a.at + 1) % a.buffer.size();
    return y;
}

void Reverb::process(float inLeft, float inRight, float& outLeft, float& outRight) {
    float in[2] = {inLeft, inRight};
    float out[2] = {0, 0};
    float mono = (inLeft + inRight) * 0.5f;
    for (int ch = 0; ch < 2; ++ch) {
        // Each side hears mostly the mono sum: an input of 1 on the left alone feeds 0.015 to the
        // left combs and 0.0075 to the right. The output is the room only, so the caller adds the
        // dry sound.
        float x = 0.015f * (mono + in[ch] * 0.5f);
        float sum = 0;
        for (auto& c : combs_[ch])
            sum += comb(c, x);
        for (auto& a : allpasses_[ch])
            sum = allpass(a, sum);
        out[ch] = sum;
    }
    outLeft = out[0];
    outRight = out[1];
}

// The target grows to fit and is never cut; a gap before the offset is filled with silence.
void mixInto(Signal& target, const Signal& source, size_t offset, double gain) {
    if (target.size() < offset + source.size()) target.resize(offset + source.size(), 0.f);
    for (size_t i = 0; i < source.size(); ++i)
        target[offset + i] += static_cast<float>(source[i] * gain);
}

float peakOf(const Signal& s) {
    float peak = 0;
    for (float x : s)
        peak = std::max(peak, std::fabs(x));
    return peak;
}

float peakOf(const Stereo& s) {
    return std::max(peakOf(s.left), peakOf(s.right));
}

void scaleToPeak(Signal& s, double peakDb) {
    float peak = peakOf(s);
    // Silence and empty signals have no peak to scale from and are left as they are. Otherwise a
    // peak of 0.5 brought to -20 dB gets a gain of 0.1 / 0.5 = 0.2.
    if (peak <= 0) return;
    auto gain = static_cast<float>(fromDecibels(peakDb) / peak);
    for (float& x : s)
        x *= gain;
}

void scaleToPeak(Stereo& s, double peakDb) {
    float peak = peakOf(s);
    if (peak <= 0) return;
    // One gain for both sides keeps the stereo balance.
    auto gain = static_cast<float>(fromDecibels(peakDb) / peak);
    for (float& x : s.left)
        x *= gain;
    for (float& x : s.right)
        x *= gain;
}

void removeOffset(Signal& s) {
    const float r = 0.9985f; // about 10.5 Hz at 44.1 kHz
    float previousIn = 0, previousOut = 0;
    for (float& x : s) {
        float out = x - previousIn + r * previousOut;
        // The input has to be kept before x is overwritten, because the next step needs the
        // unfiltered sample.
        previousIn = x;
        previousOut = out;
        x = out;
    }
}

void removeOffset(Stereo& loop) {
    for (auto* plane : {&loop.left, &loop.right}) {
        if (plane->empty()) continue;
        double sum = 0;
        for (float x : *plane)
            sum += x;
        auto mean = static_cast<float>(sum / static_cast<double>(plane->size()));
        for (float& x : *plane)
            x -= mean;
    }
}

void softenEdges(Signal& s, double fadeInSeconds, double fadeOutSeconds) {
    // The defaults give fades of 44 and 441 samples. In a sound shorter than that each fade is cut
    // to its length, and where the two overlap both factors apply.
    size_t in = std::min(s.size(), samplesFor(fadeInSeconds));
    size_t out = std::min(s.size(), samplesFor(fadeOutSeconds));
    for (size_t i = 0; i < in; ++i)
        s[i] *= static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * i / in));
    for (size_t i = 0; i < out; ++i)
        s[s.size() - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * i / out));
}

} // namespace velmi::sound
