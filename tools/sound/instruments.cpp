/*
 * Synthesises single notes and drum hits, each returned as a new mono signal. A function works
 * sample by sample: it turns the index into seconds, shapes oscillators or noise with filters, and
 * multiplies by an envelope and the velocity. Struck sounds die away by exponential decays and end
 * with softenEdges, while held ones follow an Adsr envelope and last for the hold plus the
 * release. No state outlives a call, so notes can be rendered in any order.
 */
#include "tools/sound/instruments.h"

#include <algorithm>

namespace velmi::sound {

namespace {

// Derives the noise seed from the note, so different notes differ and a repeated note sounds the
// same. The final OR makes it odd and so never zero: 440 Hz at 0.55 gives 3541960, then 3541961.
uint32_t seedFor(double frequency, double velocity) {
    return static_cast<uint32_t>(frequency * 7919.0 + velocity * 104729.0) | 1u;
}

} // namespace

// Frequency modulation: a second sine at 3.5 times the pitch bends the phase of the first, giving
// a metallic tone. `hold` only lengthens the signal; the decay does not depend on it.
Signal bell(double f, double hold, double velocity) {
    double length = hold + 1.6;
    Signal s(samplesFor(length));
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // The modulation depth falls faster than the loudness, so the strike is bright and the
        // ring that follows is nearly pure.
        double index = 2.2 * expDecay(t, 0.25);
        double modulator = std::sin(kTwoPi * f * 3.5 * t) * index;
        double amp = expDecay(t, 0.55) * std::min(1.0, t / 0.002);
        s[i] = static_cast<float>(
            velocity * amp *
            (std::sin(kTwoPi * f * t + modulator) * 0.8 + std::sin(kTwoPi * f * 2 * t) * 0.12));
    }
    softenEdges(s, 0.001, 0.05);
    return s;
}

// Sums five decaying sines in one pass per partial, then shapes the total in a last pass.
Signal glass(double f, double hold, double velocity) {
    // Partials of a struck glass rod/bowl: stretched, the higher ones dying fast.
    const double ratios[] = {1.0, 2.32, 4.25, 6.63, 9.38};
    const double gains[] = {1.0, 0.55, 0.32, 0.18, 0.1};
    const double decays[] = {0.9, 0.45, 0.22, 0.12, 0.07};
    double length = hold + 1.8;
    Signal s(samplesFor(length));
    for (int p = 0; p < 5; ++p) {
        double fp = f * ratios[p];
        // Partials close to half the sample rate would fold back as false low tones. The ratios
        // ascend, so once one is too high the rest are too.
        if (fp > kRate * 0.45) break;
        for (size_t i = 0; i < s.size(); ++i) {
            double t = static_cast<double>(i) / kRate;
            // Adding `p` radians gives each partial its own starting phase, so their peaks do not
            // all line up at the strike.
            s[i] += static_cast<float>(gains[p] * expDecay(t, decays[p]) * std::sin(kTwoPi * fp * t + p));
        }
    }
    // Those phases make the sum start away from zero; the 1.5 ms ramp removes the click. It must
    // come after all partials are added.
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        s[i] *= static_cast<float>(velocity * 0.55 * std::min(1.0, t / 0.0015));
    }
    softenEdges(s, 0.0005, 0.05);
    return s;
}

// The two upper tones fade in hundredths of a second and form the mallet's knock; the fundamental
// is left to ring.
Signal marimba(double f, double hold, double velocity) {
    double length = std::max(0.5, hold + 0.6);
    Signal s(samplesFor(length));
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double body = std::sin(kTwoPi * f * t) * expDecay(t, 0.35);
        double overtone = std::sin(kTwoPi * f * 3.93 * t) * 0.35 * expDecay(t, 0.06);
        double knock = std::sin(kTwoPi * f * 9.2 * t) * 0.12 * expDecay(t, 0.012);
        s[i] = static_cast<float>(velocity * std::min(1.0, t / 0.001) * (body + overtone + knock));
    }
    softenEdges(s, 0.0005, 0.05);
    return s;
}

Signal pluck(double f, double hold, double velocity, double brightness) {
    // Karplus-Strong: a burst of noise circulating in a delay line through a gentle low-pass.
    double length = hold + 1.2;
    Signal s(samplesFor(length));
    // The line holds one cycle of the note, so its length sets the pitch; it is cut to whole
    // samples and is never shorter than two.
    auto period = static_cast<size_t>(std::max(2.0, kRate / f));
    std::vector<float> line(period);
    Noise noise(seedFor(f, velocity));
    // A brighter pluck starts from noise with more highs: 0.55 puts the cutoff at 1500 + 3850 =
    // 5350 Hz.
    Biquad shape(Biquad::Kind::LowPass, 1500 + 7000 * brightness, 0.7);
    for (auto& x : line)
        x = shape.process(noise.next());
    // The loss per trip around the line runs from 0.992 (dull) to 0.996 (bright). It must stay
    // below 1 or the string would never fade.
    double decay = 0.996 - (1.0 - brightness) * 0.004;
    size_t at = 0;
    float previous = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        float current = line[at];
        // The two weights add up to 1, so only `decay` removes level overall. At brightness 0.55
        // they are 0.665 and 0.335; more weight on the current sample keeps more highs.
        float averaged = static_cast<float>(
            (current * (0.5 + brightness * 0.3) + previous * (0.5 - brightness * 0.3)) * decay);
        previous = current;
        // The slot is overwritten only after its old value was read, and comes round again one
        // period later.
        line[at] = averaged;
        at = (at + 1) % period;
        double t = static_cast<double>(i) / kRate;
        // After `hold` the string is damped as if by a finger; until then it fades by the loop
        // alone.
        double damp = t > hold ? expDecay(t - hold, 0.15) : 1.0;
        s[i] = static_cast<float>(current * velocity * damp);
    }
    softenEdges(s, 0.0005, 0.05);
    return s;
}

Signal softLead(double f, double hold, double velocity) {
    Adsr env{0.02, 0.15, 0.75, 0.18};
    // The signal covers the release and 10 ms more, so the envelope can finish inside it and no
    // edge fade is used.
    Signal s(samplesFor(hold + env.release + 0.01));
    Oscillator tri(Oscillator::Shape::Triangle), sine(Oscillator::Shape::Sine);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // Vibrato of 0.4% grows in over the first 0.3 s, so the note starts in tune and short
        // notes stay almost straight.
        double vibrato = 1.0 + 0.004 * std::sin(kTwoPi * 5.2 * t) * std::min(1.0, t / 0.3);
        double x = tri.next(f * vibrato) * 0.6 + sine.next(f * 2 * vibrato) * 0.15;
        s[i] = static_cast<float>(x * env.at(t, hold) * velocity);
    }
    return s;
}

Signal squareLead(double f, double hold, double velocity) {
    Adsr env{0.003, 0.12, 0.35, 0.08};
    Signal s(samplesFor(hold + env.release + 0.01));
    Oscillator sq(Oscillator::Shape::Square), sine(Oscillator::Shape::Sine);
    Biquad lp(Biquad::Kind::LowPass, 3000, 0.8);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // The filter closes from 5400 Hz towards 1200 Hz at each note, giving a plucked front; the
        // sine below bypasses it and keeps the pitch solid.
        lp.set(1200 + 4200 * expDecay(t, 0.08), 0.9);
        double x = lp.process(sq.next(f)) * 0.4 + sine.next(f) * 0.35;
        s[i] = static_cast<float>(x * env.at(t, hold) * velocity);
    }
    return s;
}

Signal sawLead(double f, double hold, double velocity) {
    Adsr env{0.01, 0.2, 0.6, 0.15};
    Signal s(samplesFor(hold + env.release + 0.01));
    // The second saw starts at another phase, so the two do not begin in step and double up at the
    // attack.
    Oscillator a(Oscillator::Shape::Saw), b(Oscillator::Shape::Saw, 0.37);
    Biquad lp(Biquad::Kind::LowPass, 2000, 1.2);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // A slow 0.7 Hz swing keeps long notes moving. The cutoff cannot drop below 900 - 300 =
        // 600 Hz.
        lp.set(900 + 2600 * expDecay(t, 0.25) + 300 * std::sin(kTwoPi * 0.7 * t), 1.4);
        double vibrato = 1.0 + 0.005 * std::sin(kTwoPi * 5.5 * t) * std::min(1.0, t / 0.4);
        // The saws sit 0.4% above and below the pitch and beat against each other: at 440 Hz,
        // about 3.5 times a second.
        double x = (a.next(f * vibrato * 1.004) + b.next(f * vibrato * 0.996)) * 0.3;
        s[i] = static_cast<float>(lp.process(static_cast<float>(x)) * env.at(t, hold) * velocity);
    }
    return s;
}

Signal bass(double f, double hold, double velocity) {
    Adsr env{0.004, 0.18, 0.55, 0.06};
    Signal s(samplesFor(hold + env.release + 0.01));
    Oscillator sine(Oscillator::Shape::Sine), saw(Oscillator::Shape::Saw);
    Biquad lp(Biquad::Kind::LowPass, 700, 0.9);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        lp.set(250 + 900 * expDecay(t, 0.07), 1.0);
        // The sine carries the low note unfiltered; only the saw passes the closing filter and
        // adds the attack.
        double x = sine.next(f) * 0.7 + lp.process(saw.next(f)) * 0.45;
        s[i] = static_cast<float>(x * env.at(t, hold) * velocity);
    }
    return s;
}

// The slow 0.35 s attack and 0.6 s release make this a background layer rather than a melody
// voice.
Signal pad(double f, double hold, double velocity) {
    Adsr env{0.35, 0.4, 0.8, 0.6};
    Signal s(samplesFor(hold + env.release + 0.01));
    Oscillator a(Oscillator::Shape::Saw, 0.1), b(Oscillator::Shape::Saw, 0.6), c(Oscillator::Shape::Triangle);
    Biquad lp(Biquad::Kind::LowPass, 1100, 0.7);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // The triangle plays an octave below the detuned saws and gives the pad its depth.
        double x = (a.next(f * 1.005) + b.next(f * 0.995)) * 0.22 + c.next(f * 0.5) * 0.3;
        s[i] = static_cast<float>(lp.process(static_cast<float>(x)) * env.at(t, hold) * velocity);
    }
    return s;
}

Signal strings(double f, double hold, double velocity) {
    Adsr env{0.025, 0.1, 0.7, 0.12};
    Signal s(samplesFor(hold + env.release + 0.01));
    Oscillator a(Oscillator::Shape::Saw, 0.2), b(Oscillator::Shape::Saw, 0.7),
        c(Oscillator::Shape::Saw, 0.45);
    Biquad lp(Biquad::Kind::LowPass, 2400, 0.8);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // The third saw lies just off the octave above, so it shimmers against the other two and
        // does not merge with them.
        double x = (a.next(f * 1.006) + b.next(f * 0.994) + c.next(f * 2.001) * 0.4) * 0.2;
        s[i] = static_cast<float>(lp.process(static_cast<float>(x)) * env.at(t, hold) * velocity);
    }
    return s;
}

Signal kick(double velocity) {
    Signal s(samplesFor(0.45));
    double phase = 0;
    Noise noise(0x1234567u);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // The pitch drops from 158 Hz to about 48 Hz in the first tenth of a second, which is
        // heard as the punch of the beater.
        double f = 48 + 110 * expDecay(t, 0.035);
        phase += f / kRate;
        double body = std::sin(kTwoPi * phase) * expDecay(t, 0.16);
        double click = noise.next() * 0.25 * expDecay(t, 0.003);
        s[i] = static_cast<float>(velocity * (body + click));
    }
    softenEdges(s, 0.0003, 0.03);
    return s;
}

Signal snare(double velocity) {
    Signal s(samplesFor(0.3));
    Noise noise(0x2468aceu);
    Biquad band(Biquad::Kind::BandPass, 3200, 0.7);
    Biquad high(Biquad::Kind::HighPass, 900, 0.7);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // The noise wires ring longer than the 190 Hz body, so the hit begins as a knock and ends
        // as a rattle.
        double rattle = high.process(band.process(noise.next())) * 1.6 * expDecay(t, 0.07);
        double body = std::sin(kTwoPi * 190 * t) * 0.5 * expDecay(t, 0.04);
        s[i] = static_cast<float>(velocity * (rattle + body));
    }
    softenEdges(s, 0.0003, 0.03);
    return s;
}

Signal hat(double velocity, bool open) {
    Signal s(samplesFor(open ? 0.35 : 0.09));
    Noise noise(open ? 0x13579bdu : 0x0badf00du);
    Biquad high(Biquad::Kind::HighPass, 7000, 0.8);
    Biquad peak(Biquad::Kind::Peak, 10000, 1.5, 6);
    // An open hat rings about five times longer than a closed one; the signal length above is
    // chosen to match.
    double tau = open ? 0.12 : 0.022;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        s[i] =
            static_cast<float>(velocity * peak.process(high.process(noise.next())) * expDecay(t, tau) * 0.7);
    }
    softenEdges(s, 0.0003, 0.02);
    return s;
}

Signal shaker(double velocity) {
    Signal s(samplesFor(0.12));
    Noise noise(0xfeedbeefu);
    Biquad band(Biquad::Kind::BandPass, 6500, 1.2);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // The 20 ms rise is far slower than in the other drums, so the grains swish instead of
        // hitting.
        double env = std::min(1.0, t / 0.02) * expDecay(t, 0.03);
        s[i] = static_cast<float>(velocity * band.process(noise.next()) * env * 1.5);
    }
    softenEdges(s, 0.0003, 0.02);
    return s;
}

Signal tom(double f, double velocity) {
    Signal s(samplesFor(0.5));
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // The pitch starts at 1.6 times `f` and settles on it, like a drum skin relaxing after the
        // stroke.
        phase += f * (1.0 + 0.6 * expDecay(t, 0.04)) / kRate;
        s[i] = static_cast<float>(velocity * std::sin(kTwoPi * phase) * expDecay(t, 0.18));
    }
    softenEdges(s, 0.0003, 0.03);
    return s;
}

Signal bubble(double f, double seconds, double velocity) {
    Signal s(samplesFor(seconds));
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double u = t / seconds;
        // The pitch rises with the square of the elapsed part, slowly and then faster, to 2.4
        // times `f` at the end: 520 Hz ends near 1248 Hz.
        phase += f * (1.0 + 1.4 * u * u) / kRate;
        // The decay scales with the length, so short and long bubbles keep the same shape.
        double env = std::min(1.0, t / 0.002) * expDecay(t, seconds * 0.3);
        s[i] = static_cast<float>(velocity * std::sin(kTwoPi * phase) * env);
    }
    softenEdges(s, 0.0005, 0.01);
    return s;
}

} // namespace velmi::sound
