/*
 * Mixes synthesised notes and effects into one mono signal, then adds reverb to make the two
 * output channels. Pitches are offsets from a root note chosen by world, so the same score is
 * transposed from card to card. Most cues sit at fixed seconds, while the pad, the bubbles and the
 * final cut follow the requested length, so a change in picture timing means moving the cues by
 * hand.
 */
#include "tools/video/story_sound.h"

#include <algorithm>

#include "tools/sound/instruments.h"

namespace velmi::video {

using namespace sound;

namespace {

// A low tone sliding down: Korvak's comic retreat.
Signal slideDown(double fromHz, double toHz, double seconds) {
    Signal s(samplesFor(seconds));
    Oscillator saw(Oscillator::Shape::Saw), sine(Oscillator::Shape::Sine);
    Biquad lp(Biquad::Kind::LowPass, 600, 1.5);
    for (size_t i = 0; i < s.size(); ++i) {
        double u = static_cast<double>(i) / s.size();
        // The pitch falls by equal ratios, so halfway it is the geometric mean of both ends; a 3%
        // wobble runs six times a second.
        double f = fromHz * std::pow(toHz / fromHz, u) * (1 + 0.03 * std::sin(kTwoPi * 6 * u * seconds));
        // Full attack is reached at u = 0.05, 55 ms into a 1.1 s slide, which avoids a click at
        // the start.
        double env = std::min(1.0, u * 20) * (1 - u);
        s[i] = static_cast<float>((lp.process(saw.next(f)) * 0.6 + sine.next(f) * 0.5) * env);
    }
    return s;
}

Signal swell(double seconds, uint32_t seed) {
    Signal s(samplesFor(seconds));
    Noise noise(seed);
    Biquad band(Biquad::Kind::BandPass, 800, 1.5);
    for (size_t i = 0; i < s.size(); ++i) {
        double u = static_cast<double>(i) / s.size();
        // The band centre climbs slowly, then fast: 500 Hz at first, 1500 Hz halfway, close to
        // 4500 Hz at the end.
        band.set(500 + 4000 * u * u, 1.5);
        s[i] = static_cast<float>(band.process(noise.next()) * u * u * 1.5);
    }
    return s;
}

} // namespace

Stereo storySound(int world, double seconds) {
    const int keys[] = {0, 2, 4, 5, 7, 9};
    // Clamping keeps the index inside the table: world 3 gives 64, and world 9 gets the key of
    // world 6.
    int root = 60 + keys[std::clamp(world, 1, 6) - 1];
    auto at = [](double s) { return samplesFor(s); };
    auto hz = [](int midi) { return noteFrequency(midi); };

    Signal mono;
    // The water all through: a warm chord and bubbles.
    for (int n : {root - 12, root - 5, root + 4})
        mixInto(mono, pad(hz(n), seconds - 1.2, 0.5), 0, 0.5);
    Noise place(0x57041u + world);
    for (int i = 0; i < 16; ++i)
        mixInto(mono, bubble(place.uniform(300, 900), place.uniform(0.04, 0.09), place.uniform(0.15, 0.35)),
                at(place.uniform(0.2, seconds - 0.8)));
    // The girl rises.
    const int rise[] = {0, 4, 7, 12};
    for (int i = 0; i < 4; ++i)
        mixInto(mono, marimba(hz(root + rise[i]), 0.2, 0.6), at(0.3 + 0.28 * i), 0.8);
    // The light gathers: a glassy run that quickens.
    const int steps[] = {0, 2, 4, 7, 9, 12, 14, 16, 19, 21, 24};
    double when = 1.6;
    for (int i = 0; i < 11; ++i) {
        mixInto(mono, glass(hz(root + 12 + steps[i]), 0.02, 0.35 + 0.03 * i), at(when), 0.7);
        // Gaps shrink from 0.2 s to 0.083 s, putting the last note at about 3.02 s, just before
        // the change at 3.3 s.
        when += 0.2 - 0.013 * i;
    }
    // Starting at 1.7 s and lasting 1.6 s, the swell peaks exactly as the chord strikes.
    mixInto(mono, swell(1.6, 0x5e11u + world), at(1.7), 0.35);
    // The change: a bright chord with a soft boom under it.
    for (int n : {root + 12, root + 16, root + 19, root + 24})
        mixInto(mono, bell(hz(n), 1.0, 0.5), at(3.3), 0.6);
    for (int n : {root + 24, root + 31})
        mixInto(mono, glass(hz(n), 0.1, 0.4), at(3.3), 0.6);
    mixInto(mono, kick(0.7), at(3.3), 0.6);
    // Korvak slides away into the deep.
    mixInto(mono, slideDown(hz(root - 17), hz(root - 31), 1.1), at(3.8), 0.45);
    // Tidora's theme.
    const int theme[] = {7, 12, 16, 14, 19};
    const double beats[] = {0, 0.25, 0.5, 0.9, 1.2};
    for (int i = 0; i < 5; ++i)
        mixInto(mono, bell(hz(root + 12 + theme[i]), 0.3, 0.6), at(4.4 + beats[i]), 0.7);
    // A harp closes the card.
    for (int i = 0; i < 8; ++i)
        mixInto(mono, pluck(hz(root + rise[i % 4] + 12 * (i / 4)), 0.8, 0.45, 0.5), at(5.8 + 0.06 * i), 0.6);
    // Cuts ringing tails or pads with silence to match the requested length.
    mono.resize(samplesFor(seconds), 0.f);

    // The room, then out with the picture's fade.
    Stereo out(mono.size());
    Reverb room(0.8, 0.3);
    for (size_t i = 0; i < mono.size(); ++i) {
        float l, r;
        room.process(mono[i], mono[i], l, r);
        out.left[i] = mono[i] + l * 0.6f;
        out.right[i] = mono[i] + r * 0.6f;
    }
    size_t fade = samplesFor(0.6);
    // Counts back from the last frame, which gets gain 0; the card must last at least 0.6 s.
    for (size_t i = 0; i < fade; ++i) {
        auto k = static_cast<float>(static_cast<double>(i) / fade);
        out.left[out.frames() - 1 - i] *= k;
        out.right[out.frames() - 1 - i] *= k;
    }
    softenEdges(out.left, 0.01, 0.0);
    softenEdges(out.right, 0.01, 0.0);
    scaleToPeak(out, -2);
    return out;
}

} // namespace velmi::video
