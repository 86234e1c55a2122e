/*
 * Synthesises the game's sound effects and lists them in a table that pairs a file name with a
 * render function and a peak level. A typical renderer layers instrument notes and filtered noise
 * into one dry mono signal at chosen sample offsets, sets its length, fades its edges and sends it
 * through withRoom, which adds a reverb tail. The order matters: the fade has to follow the
 * resize, so that notes cut short do not end in a click. Noise sources take fixed seeds, and the
 * gains inside a renderer set the balance between its layers, while the table holds the level of
 * the finished sound.
 */
#include "tools/sound/effects.h"

#include <algorithm>

#include "tools/sound/instruments.h"

namespace velmi::sound {

namespace {

// A mono sound through the stereo room, folded back to mono, with room for its tail.
Signal withRoom(const Signal& dry, double wet, double roomSize, double tailSeconds) {
    // The output outlasts the input by the tail; past the end of `dry` the loop feeds silence, so
    // the reverb is heard ringing out.
    Signal out(dry.size() + samplesFor(tailSeconds), 0.f);
    Reverb room(roomSize, 0.35);
    for (size_t i = 0; i < out.size(); ++i) {
        float x = i < dry.size() ? dry[i] : 0.f;
        float l, r;
        room.process(x, x, l, r);
        // The dry sound keeps its full level and the mean of both room channels is added on top,
        // scaled by `wet`.
        out[i] = static_cast<float>(x + wet * (l + r) * 0.5);
    }
    // The closing fade covers half the added tail, so a tail of 0.4 s fades over its last 0.2 s.
    softenEdges(out, 0.0003, tailSeconds * 0.5);
    return out;
}

// A burst of filtered noise whose low-pass falls from `fromHz` to `toHz`.
Signal rumble(double seconds, double fromHz, double toHz, double decay, uint32_t seed) {
    Signal s(samplesFor(seconds));
    Noise noise(seed);
    Biquad lp(Biquad::Kind::LowPass, fromHz, 0.8);
    Biquad lp2(Biquad::Kind::LowPass, fromHz, 0.7);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // The sweep is tied to the length of the sound: expDecay starts at 1, giving `fromHz`, and
        // falls towards 0, which leaves `toHz`.
        double cutoff = toHz + (fromHz - toHz) * expDecay(t, seconds * 0.18);
        lp.set(cutoff, 0.8);
        // Two low-passes in series cut the highs more steeply than one; the second sits 20%
        // higher.
        lp2.set(cutoff * 1.2, 0.7);
        // The 4 ms ramp starts the noise from zero, so the burst opens without a click.
        double env = std::min(1.0, t / 0.004) * expDecay(t, decay);
        s[i] = static_cast<float>(lp2.process(lp.process(noise.next())) * env);
    }
    return s;
}

// A deep sine thump falling in pitch, the round body of an explosion.
Signal thump(double seconds, double fromHz, double toHz, double decay) {
    Signal s(samplesFor(seconds));
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = toHz + (fromHz - toHz) * expDecay(t, 0.06);
        // Phase is summed in cycles, sample by sample, because the pitch moves; computing
        // sin(2πft) from a changing f would bend the pitch wrongly.
        phase += f / kRate;
        s[i] = static_cast<float>(std::sin(kTwoPi * phase) * std::min(1.0, t / 0.003) * expDecay(t, decay));
    }
    return s;
}

// One sharp crack of ice: a click ringing in a few narrow high resonances.
Signal crack(double centreHz, double velocity, uint32_t seed) {
    Signal s(samplesFor(0.12));
    Noise noise(seed);
    // The ratios 1.53 and 2.21 are not whole numbers, so the rings do not blend into one musical
    // note. A centre of 1000 Hz gives 1000, 1530 and 2210 Hz.
    Biquad a(Biquad::Kind::BandPass, centreHz, 14), b(Biquad::Kind::BandPass, centreHz * 1.53, 11),
        c(Biquad::Kind::BandPass, centreHz * 2.21, 9);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // The noise dies within a few milliseconds; what is heard after that is the filters
        // ringing on.
        float excitation = static_cast<float>(noise.next() * expDecay(t, 0.0025));
        double ring = a.process(excitation) + b.process(excitation) * 0.8 + c.process(excitation) * 0.6;
        double snap = excitation * 0.5;
        // Narrow bands let through little of the noise, hence the gain of 3 on the ring; the
        // unfiltered snap keeps the attack sharp.
        s[i] = static_cast<float>(velocity * (ring * 3.0 + snap) * expDecay(t, 0.03));
    }
    softenEdges(s, 0.0001, 0.02);
    return s;
}

// A short tone falling in pitch with a noise tick on its front. It skips the room, so it stays dry
// and ends after 0.06 s.
Signal click() {
    Signal s(samplesFor(0.06));
    double phase = 0;
    Noise noise(0xc11c4u);
    Biquad band(Biquad::Kind::BandPass, 2500, 1.5);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // The pitch starts at 700 + 900 = 1600 Hz and drops to about 700 Hz within a few
        // hundredths of a second.
        phase += (700 + 900 * expDecay(t, 0.006)) / kRate;
        double tone = std::sin(kTwoPi * phase) * expDecay(t, 0.011);
        double tick = band.process(noise.next()) * expDecay(t, 0.0015) * 0.6;
        s[i] = static_cast<float>((tone + tick) * std::min(1.0, t / 0.0008));
    }
    softenEdges(s, 0.0002, 0.015);
    return s;
}

// Each bell note is doubled by a quiet glass note an octave (12 semitones) up, started at the same
// sample so the two fuse into one coin.
Signal buy() {
    // Two coins ringing, a fourth apart, then a glint above them.
    Signal s;
    mixInto(s, bell(noteFrequency(83), 0.05, 0.8), 0);                   // B5
    mixInto(s, glass(noteFrequency(95), 0.02, 0.25), 0);                 // B6 shine
    mixInto(s, bell(noteFrequency(88), 0.2, 0.95), samplesFor(0.085));   // E6
    mixInto(s, glass(noteFrequency(100), 0.02, 0.3), samplesFor(0.085)); // E7 shine
    mixInto(s, glass(noteFrequency(107), 0.02, 0.18), samplesFor(0.2));  // B7 glint
    // The instruments ring longer than this, so the mix is cut to 1.0 s and faded; the room then
    // adds 0.4 s, for 1.4 s in all.
    s.resize(samplesFor(1.0));
    softenEdges(s, 0.0003, 0.3);
    return withRoom(s, 0.25, 0.6, 0.4);
}

Signal sell() {
    // A falling run of chimes: the coins go away.
    const int notes[] = {91, 88, 84, 79, 76}; // G6 E6 C6 G5 E5
    Signal s;
    // Notes start 75 ms apart and each is softer than the last, from 0.9 down to 0.58, so the run
    // fades as it falls.
    for (int i = 0; i < 5; ++i)
        mixInto(s, glass(noteFrequency(notes[i]), 0.05, 0.9 - i * 0.08), samplesFor(0.075 * i));
    s.resize(samplesFor(1.3));
    softenEdges(s, 0.0003, 0.4);
    return withRoom(s, 0.3, 0.6, 0.4);
}

// Two wooden notes rising a fifth (79 to 86), with a soft bubble under the first.
Signal dialogNext() {
    Signal s;
    mixInto(s, marimba(noteFrequency(79), 0.05, 0.7), 0);               // G5
    mixInto(s, marimba(noteFrequency(86), 0.1, 0.8), samplesFor(0.07)); // D6
    mixInto(s, bubble(520, 0.09, 0.35), samplesFor(0.01));
    s.resize(samplesFor(0.5));
    softenEdges(s, 0.0003, 0.2);
    return withRoom(s, 0.2, 0.5, 0.3);
}

// One recipe for both blasts: `heavy` makes the layers longer, lower and slower to fade, and adds
// debris.
Signal explosion(bool heavy) {
    double length = heavy ? 1.6 : 1.0;
    Signal s;
    mixInto(s, thump(length, heavy ? 110 : 150, heavy ? 32 : 45, heavy ? 0.32 : 0.2), 0, 1.0);
    mixInto(s, rumble(length, heavy ? 2600 : 3800, heavy ? 110 : 180, heavy ? 0.42 : 0.24, heavy ? 77u : 55u),
            0, heavy ? 1.3 : 1.1);
    if (heavy) {
        // Debris settling after the blast.
        Noise place(0xdeb715u);
        // The debris reuses the ice crack at low centres and low velocity. The last piece starts
        // by 0.8 s and lasts 0.12 s, so it ends inside the 1.6 s blast and no resize is needed.
        for (int i = 0; i < 9; ++i) {
            double at = place.uniform(0.15, 0.8);
            mixInto(s, crack(place.uniform(500, 1400), place.uniform(0.08, 0.18), 100u + i), samplesFor(at));
        }
    }
    softenEdges(s, 0.0003, length * 0.3);
    return withRoom(s, 0.35, 0.7, 0.5);
}

Signal objectUsed() {
    // A magic whoosh rising into a sparkling burst.
    Signal s(samplesFor(0.35));
    Noise noise(0x0b1ec7u);
    Biquad band(Biquad::Kind::BandPass, 400, 2.0);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // The centre rises by equal ratios in equal times, from 400 Hz to 4800 Hz over 0.35 s,
        // which the ear hears as a steady climb; halfway it is near 1386 Hz.
        band.set(400 * std::pow(12.0, t / 0.35), 2.2);
        // The level grows from 0 to full at the end of the whoosh, leading into the burst.
        double env = std::pow(t / 0.35, 1.5);
        s[i] = static_cast<float>(band.process(noise.next()) * env * 2.0);
    }
    // A glint at the touch itself, so the sound answers at once while the whoosh builds.
    mixInto(s, glass(noteFrequency(96), 0.02, 0.35), 0);
    mixInto(s, glass(noteFrequency(91), 0.02, 0.25), samplesFor(0.04));
    // The burst starts 20 ms before the whoosh ends at 0.35 s, so no gap opens between them.
    size_t burst = samplesFor(0.33);
    mixInto(s, thump(0.6, 180, 60, 0.12), burst, 0.7);
    mixInto(s, rumble(0.6, 5000, 400, 0.12, 0x5ee5u), burst, 0.5);
    Noise sparkle(0x5a7u);
    const int scale[] = {84, 86, 88, 91, 93, 96, 98, 100};
    // Sparkles are 30 ms apart with at most 20 ms of jitter, so they sound uneven but never swap
    // order.
    for (int i = 0; i < 8; ++i)
        mixInto(s, glass(noteFrequency(scale[i]), 0.02, sparkle.uniform(0.15, 0.3)),
                burst + samplesFor(0.03 * i + sparkle.uniform(0, 0.02)));
    s.resize(samplesFor(1.3));
    softenEdges(s, 0.0003, 0.4);
    return withRoom(s, 0.35, 0.7, 0.4);
}

// A low thump and a short rumble carry the break, and sixteen small cracks over them make the
// fragments.
Signal rocksBreak() {
    Signal s;
    mixInto(s, thump(0.5, 220, 70, 0.08), 0, 0.8);
    mixInto(s, rumble(0.5, 2200, 300, 0.07, 0xa0c4u), 0, 0.9);
    // Stone fragments: dry, woody knocks at scattered pitches.
    Noise place(0x570e5u);
    for (int i = 0; i < 16; ++i) {
        // Multiplying two random numbers crowds the knocks towards the start, within the first
        // 0.35 s, as in a real collapse.
        double at = place.uniform(0.0, 0.35) * place.uniform(0.3, 1.0);
        // A seed per fragment gives each its own noise. The centres lie well below those used for
        // ice in thaw.
        Signal grain = crack(place.uniform(700, 2400), place.uniform(0.2, 0.5), 300u + i);
        mixInto(s, grain, samplesFor(at));
    }
    s.resize(samplesFor(0.9));
    softenEdges(s, 0.0003, 0.3);
    return withRoom(s, 0.18, 0.5, 0.3);
}

// The run and the chord share the same four notes, so the chord sounds as the run held.
Signal levelPassed() {
    // A bright arpeggio up to the octave, then the major chord ringing with a shimmer.
    const int run[] = {72, 76, 79, 84}; // C5 E5 G5 C6
    Signal s;
    for (int i = 0; i < 4; ++i) {
        mixInto(s, marimba(noteFrequency(run[i]), 0.1, 0.7), samplesFor(0.11 * i));
        mixInto(s, bell(noteFrequency(run[i] + 12), 0.05, 0.25), samplesFor(0.11 * i));
    }
    // The last run note starts at 0.33 s; the chord follows 0.13 s later, slightly more than the
    // 0.11 s step.
    size_t chord = samplesFor(0.46);
    for (int note : {72, 76, 79, 84})
        mixInto(s, bell(noteFrequency(note), 0.8, 0.38), chord);
    // The two pads put the root and fifth an octave under the chord to give it body.
    mixInto(s, pad(noteFrequency(60), 0.9, 0.5), chord);
    mixInto(s, pad(noteFrequency(67), 0.9, 0.35), chord);
    const int sparkle[] = {96, 100, 103, 108, 103, 108};
    for (int i = 0; i < 6; ++i)
        mixInto(s, glass(noteFrequency(sparkle[i]), 0.02, 0.15), chord + samplesFor(0.06 * i));
    // The chord bells would last until 0.46 + 0.8 + 1.6 = 2.86 s; the cut at 2.4 s is hidden by
    // the long fade below.
    s.resize(samplesFor(2.4));
    softenEdges(s, 0.0003, 0.7);
    return withRoom(s, 0.35, 0.75, 0.6);
}

// A larger `size` gives more cracks, lower pitches and a longer sound. The table uses 1 to 3; the
// `tinkles` array has six entries and size + 1 are read, so `size` must not exceed 5.
Signal thaw(int size) {
    // Ice cracking open, a few glassy tinkles, and the first drop of water.
    int cracks = 2 + size * 2;
    Noise place(0x1ce0u + size);
    Signal s;
    for (int i = 0; i < cracks; ++i) {
        // The 25 ms of jitter is less than the 35 ms step, so the cracks stay in order while
        // losing their regular beat.
        double at = 0.035 * i + place.uniform(0, 0.025);
        double centre = place.uniform(2200, 5200) * (1.0 - size * 0.08);
        // Ten seeds are set aside per size: size 1 uses 910 to 913 and size 3 uses 930 to 937, so
        // no two cracks share their noise.
        mixInto(s, crack(centre, place.uniform(0.6, 1.0), 900u + size * 10u + i), samplesFor(at));
    }
    const int tinkles[] = {100, 103, 98, 105, 101, 108};
    // Each size lowers the tinkles by two semitones: size 1 plays 98 and 101, size 3 starts from
    // 94.
    for (int i = 0; i < size + 1; ++i)
        mixInto(s, glass(noteFrequency(tinkles[i] - size * 2), 0.02, 0.18), samplesFor(0.05 + 0.06 * i));
    mixInto(s, bubble(600 - size * 80, 0.08, 0.35), samplesFor(0.18 + 0.04 * size));
    s.resize(samplesFor(0.6 + 0.2 * size));
    softenEdges(s, 0.0001, 0.25);
    return withRoom(s, 0.25, 0.55, 0.35);
}

// A dry blip that glides upward, short enough to follow rapid touches.
Signal select() {
    Signal s(samplesFor(0.14));
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // The pitch climbs from 1000 Hz towards 1900 Hz, the reverse of the fall in click.
        phase += (1000 + 900 * (1.0 - expDecay(t, 0.02))) / kRate;
        double x = std::sin(kTwoPi * phase) + 0.25 * std::sin(2 * kTwoPi * phase);
        s[i] = static_cast<float>(x * std::min(1.0, t / 0.001) * expDecay(t, 0.035));
    }
    softenEdges(s, 0.0002, 0.03);
    return s;
}

Signal bubbles() {
    Signal s;
    Noise place(0xb0bb1e5u);
    for (int i = 0; i < 22; ++i) {
        // The first bubble is pinned to 0 so the sound answers at once; the others gather towards
        // the start of the following second.
        double at = i == 0 ? 0.0 : place.uniform(0.0, 1.0) * place.uniform(0.4, 1.0);
        double f = place.uniform(280, 1100);
        mixInto(s, bubble(f, place.uniform(0.03, 0.09), place.uniform(0.35, 0.8)), samplesFor(at));
    }
    // The latest bubble ends by 1.0 + 0.09 = 1.09 s, so this length cuts none of them.
    s.resize(samplesFor(1.35));
    softenEdges(s, 0.0003, 0.3);
    return withRoom(s, 0.3, 0.6, 0.3);
}

Signal harpGlide() {
    // Up two octaves of C major pentatonic, fingers across the strings.
    const int steps[] = {0, 2, 4, 7, 9};
    Signal s;
    int n = 0;
    for (int octave = 0; octave < 3; ++octave) {
        for (int step : steps) {
            // The third octave gives only its first note, so the glide has 5 + 5 + 1 = 11 notes,
            // from 60 to 84.
            if (octave == 2 && step > 0) break;
            int midi = 60 + octave * 12 + step;
            // The gaps shrink as `n` grows, so the glide speeds up: the first gap is about 64 ms,
            // and note 10 starts at 0.572 s instead of 0.65 s.
            double at = 0.065 * n * (1.0 - n * 0.012);
            mixInto(s, pluck(noteFrequency(midi), 1.0, 0.55, 0.55), samplesFor(at));
            ++n;
        }
    }
    s.resize(samplesFor(2.4));
    softenEdges(s, 0.0003, 0.8);
    return withRoom(s, 0.4, 0.75, 0.6);
}

Signal splash() {
    // The hit of the water surface, its spray, then the bubbles rising after it.
    Signal s(samplesFor(0.9));
    Noise noise(0x5b1a5u);
    Biquad lp(Biquad::Kind::LowPass, 5000, 0.7), hp(Biquad::Kind::HighPass, 180, 0.7);
    Biquad band(Biquad::Kind::BandPass, 900, 1.2);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        lp.set(900 + 5200 * expDecay(t, 0.12), 0.7);
        // The centre swings about seven times a second, which gives the water its sloshing
        // movement.
        band.set(500 + 500 * std::sin(kTwoPi * 7 * t) + 400 * expDecay(t, 0.1), 1.4);
        // One noise sample feeds both filter paths, so spray and slosh sound like parts of the
        // same water.
        float n = noise.next();
        double spray = hp.process(lp.process(n)) * std::min(1.0, t / 0.006) * expDecay(t, 0.18);
        double slosh = band.process(n) * std::min(1.0, t / 0.05) * expDecay(t, 0.3) * 1.5;
        s[i] = static_cast<float>(spray + slosh);
    }
    mixInto(s, thump(0.3, 160, 70, 0.06), 0, 0.5);
    Noise place(0x5b1ea5u);
    // Bubbles start between 0.2 s and 1.2 s, once the loudest spray has passed.
    for (int i = 0; i < 14; ++i)
        mixInto(s, bubble(place.uniform(300, 900), place.uniform(0.04, 0.09), place.uniform(0.2, 0.5)),
                samplesFor(0.2 + place.uniform(0, 1.0) * place.uniform(0.3, 1.0)));
    s.resize(samplesFor(1.6));
    softenEdges(s, 0.0003, 0.4);
    return withRoom(s, 0.3, 0.65, 0.4);
}

Signal whoosh() {
    Signal s(samplesFor(0.5));
    Noise noise(0x3005u);
    Biquad band(Biquad::Kind::BandPass, 300, 1.8);
    Oscillator tone(Oscillator::Shape::Sine);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double u = t / 0.5;
        // The band opens from 300 Hz to 2900 Hz at about 0.21 s and closes again, like something
        // passing by.
        band.set(300 + 2600 * std::sin(std::numbers::pi * std::pow(u, 0.8)), 1.8);
        // Quick to rise (the page moves at the touch), slow to fade.
        double env = std::sin(std::numbers::pi * std::sqrt(u));
        // The envelope peaks at a quarter of the length, 0.125 s. Squaring it softens both ends,
        // and as it reaches zero by itself no softenEdges call is needed.
        env *= env;
        s[i] = static_cast<float>(band.process(noise.next()) * env * 2.2 +
                                  tone.next(300 + 500 * u) * env * 0.06);
    }
    return withRoom(s, 0.2, 0.5, 0.25);
}

Signal objectsAppear() {
    // A quick upward twinkle over a soft swell: something magical is laid out.
    Signal s;
    mixInto(s, pad(noteFrequency(67), 0.7, 0.5), 0);
    mixInto(s, pad(noteFrequency(74), 0.7, 0.4), 0);
    const int run[] = {79, 83, 86, 91, 95, 98, 103};
    // The seven glass notes start within 0.3 s, while the pads are still swelling.
    for (int i = 0; i < 7; ++i)
        mixInto(s, glass(noteFrequency(run[i]), 0.02, 0.45), samplesFor(0.05 * i));
    Signal shimmer(samplesFor(1.0));
    Noise noise(0x5111u);
    Biquad hp(Biquad::Kind::HighPass, 8000, 0.7);
    for (size_t i = 0; i < shimmer.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // The half sine is zero at 0 s and at 1 s, which fits only because `shimmer` lasts exactly
        // 1.0 s; change both together.
        shimmer[i] = static_cast<float>(hp.process(noise.next()) * std::sin(std::numbers::pi * t) * 0.06);
    }
    mixInto(s, shimmer, 0);
    s.resize(samplesFor(1.5));
    softenEdges(s, 0.0003, 0.5);
    return withRoom(s, 0.4, 0.75, 0.5);
}

// Rising glassy arpeggios; the longer the chain, the higher and longer the run.
Signal chainChime(int notes) {
    // Ten entries, one per note, so `notes` must not exceed 10.
    const int run[] = {72, 76, 79, 84, 88, 91, 96, 100, 103, 108}; // C major, up from C5
    // Longer chains play faster, which keeps the run from dragging: 3 notes step by 55 ms, 10
    // notes by 45 ms.
    double step = notes <= 3 ? 0.055 : notes <= 5 ? 0.05 : 0.045;
    Signal s;
    for (int i = 0; i < notes; ++i) {
        // Velocity climbs from 0.55 to 0.9 over the run; the max keeps a single note from dividing
        // by zero.
        double velocity = 0.55 + 0.35 * i / std::max(1, notes - 1);
        mixInto(s, glass(noteFrequency(run[i]), 0.03, velocity), samplesFor(step * i));
        mixInto(s, bell(noteFrequency(run[i]), 0.02, 0.2), samplesFor(step * i));
    }
    // Long runs close with a held three-note chord on the next step: with 10 notes it starts at
    // 0.45 s.
    if (notes >= 8) {
        size_t end = samplesFor(step * notes);
        for (int note : {96, 100, 103})
            mixInto(s, glass(noteFrequency(note), 0.2, 0.3), end);
    }
    // The length follows the run: 3 notes give 0.165 + 0.6 = 0.765 s, 10 notes give 0.45 + 1.0 =
    // 1.45 s.
    s.resize(samplesFor(step * notes + (notes >= 8 ? 1.0 : 0.6)));
    softenEdges(s, 0.0003, 0.3);
    return withRoom(s, 0.3, 0.65, 0.4);
}

// Praise and stars: a short rising chime a step higher each time (`step` 0, 1, 2).
Signal praiseChime(int step, double bright) {
    const int base = 79 + 4 * step; // G5, B5, D#6: each praise lifts the run
    const int run[] = {base, base + 4, base + 7, base + 12};
    Signal s;
    for (int i = 0; i < 4; ++i) {
        // The four notes of a major chord grow louder, from 0.5 to 0.86, so the chime lifts;
        // `bright` sets only the bell an octave above.
        mixInto(s, glass(noteFrequency(run[i]), 0.05, 0.5 + 0.12 * i), samplesFor(0.06 * i));
        mixInto(s, bell(noteFrequency(run[i] + 12), 0.03, bright), samplesFor(0.06 * i));
    }
    s.resize(samplesFor(0.24 + 0.7));
    softenEdges(s, 0.0003, 0.3);
    return withRoom(s, 0.3, 0.65, 0.4);
}

// The 1000-point banner: a bright arpeggio up two octaves with the chord ringing at the top.
Signal thousandFanfare() {
    const int run[] = {72, 76, 79, 84, 88, 91, 96};
    Signal s;
    for (int i = 0; i < 7; ++i)
        mixInto(s, glass(noteFrequency(run[i]), 0.04, 0.5 + 0.06 * i), samplesFor(0.05 * i));
    // The chord enters 60 ms after the last run note, at 0.30 s, and repeats the run's top four
    // notes.
    for (int note : {84, 88, 91, 96})
        mixInto(s, bell(noteFrequency(note), 0.3, 0.35), samplesFor(0.36));
    s.resize(samplesFor(1.6));
    softenEdges(s, 0.0003, 0.5);
    return withRoom(s, 0.4, 0.75, 0.5);
}

} // namespace

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. Building it renders nothing; a sound is made when its `render` is called. Lambdas fix the
// arguments of renderers that take some.
const std::vector<EffectRecipe>& effectRecipes() {
    static const std::vector<EffectRecipe> recipes = {
        {"Buy.mp3", buy, -3},
        {"click.mp3", click, -6},
        {"DialogAvanti.mp3", dialogNext, -5},
        {"exploNEW.mp3", [] { return explosion(false); }, -2.5},
        {"exploNEW2.mp3", [] { return explosion(true); }, -2},
        {"Game_Explo2.mp3", objectUsed, -3},
        {"Game_Explo3.mp3", rocksBreak, -3},
        {"Game_PassaLivello.mp3", levelPassed, -3},
        {"Game_sciolta1.mp3", [] { return thaw(1); }, -4},
        {"Game_sciolta2.mp3", [] { return thaw(2); }, -3.5},
        {"Game_sciolta3.mp3", [] { return thaw(3); }, -3},
        {"Game_Select.mp3", select, -6},
        {"Home_Bolle.mp3", bubbles, -4},
        {"Home_Credits.mp3", harpGlide, -3},
        {"Home_UscitaWater.mp3", splash, -3},
        {"PLAYMenu.mp3", whoosh, -5},
        {"Sell.mp3", sell, -3},
        {"Shop_ApparizOggetti.mp3", objectsAppear, -4},
        {"defaultPLINshort.mp3", [] { return chainChime(3); }, -4},
        {"defaultPLINmedium.mp3", [] { return chainChime(6); }, -3.5},
        {"defaultPLINlong.mp3", [] { return chainChime(10); }, -3},
        {"Festa_lode1.mp3", [] { return praiseChime(0, 0.2); }, -4},
        {"Festa_lode2.mp3", [] { return praiseChime(1, 0.25); }, -3.5},
        {"Festa_lode3.mp3", [] { return praiseChime(2, 0.3); }, -3},
        {"Festa_mille.mp3", thousandFanfare, -3},
        {"Festa_stella1.mp3", [] { return praiseChime(0, 0.35); }, -4},
        {"Festa_stella2.mp3", [] { return praiseChime(1, 0.35); }, -3.5},
        {"Festa_stella3.mp3", [] { return praiseChime(2, 0.35); }, -3},
    };
    return recipes;
}

} // namespace velmi::sound
