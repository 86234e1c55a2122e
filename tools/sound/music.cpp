#include "tools/sound/music.h"

#include <sstream>
#include <stdexcept>

#include "tools/sound/instruments.h"
#include "tools/sound/sequencer.h"

namespace velmi::sound {

namespace {

// The loops peak well below full scale so that the effects, which peak near it, stand about 6 dB over the
// music in the game's mix.
constexpr double kMusicPeakDb = -8.0;

// A chord chart: one symbol a bar, or two joined by '|' for half a bar each, from `startBar` of the loop.
struct ChordSpan {
    std::string symbol;
    double beat, beats;
};

std::vector<ChordSpan> readChart(const std::string& chart, int startBar = 0) {
    std::vector<ChordSpan> spans;
    std::istringstream in(chart);
    std::string bar;
    double beat = startBar * 4.0;
    while (in >> bar) {
        auto split = bar.find('|');
        if (split == std::string::npos) {
            spans.push_back({bar, beat, 4});
        } else {
            spans.push_back({bar.substr(0, split), beat, 2});
            spans.push_back({bar.substr(split + 1), beat + 2, 2});
        }
        beat += 4;
    }
    return spans;
}

std::vector<Note> padChords(const std::vector<ChordSpan>& chart, int octave, double velocity) {
    std::vector<Note> notes;
    for (const auto& span : chart)
        for (int n : chordNotes(span.symbol, octave))
            notes.push_back({span.beat, span.beats * 0.97, double(n), velocity});
    return notes;
}

// Broken chords in eighths (or sixteenths), up through the chord and back.
std::vector<Note> arpeggio(const std::vector<ChordSpan>& chart, int octave, double stepBeats,
                           double velocity) {
    std::vector<Note> notes;
    for (const auto& span : chart) {
        auto tones = chordNotes(span.symbol, octave);
        tones.push_back(tones[0] + 12);
        const int order[] = {0, 1, 2, 3, 2, 1};
        int steps = static_cast<int>(span.beats / stepBeats + 0.5);
        for (int i = 0; i < steps; ++i) {
            double accent = i % 2 == 0 ? 1.0 : 0.75;
            notes.push_back(
                {span.beat + i * stepBeats, stepBeats * 0.9, double(tones[order[i % 6]]), velocity * accent});
        }
    }
    return notes;
}

// A bass line from the chart: each entry of `figure` is (beat within the chord, length in beats, interval
// above the root in semitones).
struct BassStep {
    double at, beats;
    int interval;
    double velocity;
};

std::vector<Note> bassLine(const std::vector<ChordSpan>& chart, int octave,
                           const std::vector<BassStep>& figure) {
    std::vector<Note> notes;
    for (const auto& span : chart) {
        int root = chordRoot(span.symbol, octave);
        for (const auto& step : figure) {
            if (step.at >= span.beats) continue;
            notes.push_back({span.beat + step.at, std::min(step.beats, span.beats - step.at),
                             double(root + step.interval), step.velocity});
        }
    }
    return notes;
}

// A melody must fill its section exactly, or every bar after a slip would sit off the beat.
std::vector<Note> melodyFor(const std::string& line, int startBar, int bars, double velocity) {
    double eighths = 0;
    std::istringstream in(line);
    for (std::string token; in >> token;)
        eighths += std::stod(token.substr(token.find(':') + 1));
    if (eighths != bars * 8.0)
        throw std::logic_error("a melody does not fill its section: " + line.substr(0, 40));
    return parseLine(line, startBar * 4.0, velocity);
}

std::vector<Note> transposed(std::vector<Note> notes, int semitones, double velocityScale) {
    for (auto& n : notes)
        n.midi += semitones, n.velocity *= velocityScale;
    return notes;
}

std::vector<Note> joined(std::vector<Note> a, const std::vector<Note>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each tune is one loop of three or four sections: its theme, a contrasting middle with another colour and a
// lighter beat, (for the boss a build-up,) and the theme again, fuller. The last bars of the closing theme
// lead back into the first, so the seam falls where the tune itself turns round.

// The menu: an easy-going C major tune at 105 bpm, marimba over harp-like broken chords, a round bass,
// shaker and a soft kick; its middle floats on a flute over slow chords. 48 bars, about 110 seconds.
Stereo menuTune() {
    const int bars = 16;
    Loop loop(105, 3 * bars);
    const std::string themeChart = "C Am F G C Am Dm|G C  F G Em Am F G F|G C";
    const std::string theme =
        "E5:2 G5:2 C6:2 G5:2  A5:3 G5:1 E5:4  F5:2 A5:2 C6:2 A5:2  B5:3 A5:1 G5:4 "
        "E5:2 G5:2 C6:2 E6:2  D6:3 C6:1 A5:4  F5:2 A5:2 B5:2 D6:2  C6:6 -:2 "
        "A5:2 C6:2 F6:3 E6:1  D6:2 B5:2 G5:4  G5:2 B5:2 E6:3 D6:1  C6:2 A5:2 E5:4 "
        "F5:1 G5:1 A5:2 C6:2 F6:2  E6:2 D6:2 B5:2 G5:2  A5:2 C6:2 B5:2 D6:2  C6:4 G5:2 E5:2";
    auto chartA = readChart(themeChart, 0);
    auto chartB = readChart("F G Em Am Dm G C Am F G Em Am Dm Em|F G C", bars);
    auto chartC = readChart(themeChart, 2 * bars);
    auto themeA = melodyFor(theme, 0, bars, 0.9);
    auto themeC = melodyFor(theme, 2 * bars, bars, 0.95);
    auto middle = melodyFor("A5:4 C6:2 A5:2  B5:4 D6:2 B5:2  G5:3 A5:1 B5:2 E6:2  C6:6 -:2 "
                            "D6:2 F6:2 E6:2 D6:2  B5:4 G5:4  C6:2 E6:2 G6:2 E6:2  C6:4 A5:4 "
                            "F5:2 A5:2 C6:4  D6:2 B5:2 G5:4  E5:2 G5:2 B5:2 E6:2  E6:3 D6:1 C6:4 "
                            "A5:2 D6:2 F6:2 D6:2  B5:2 G5:2 A5:2 C6:2  D6:3 C6:1 B5:2 D6:2  C6:4 G5:2 E5:2",
                            bars, bars, 0.85);

    loop.addNotes(marimba, joined(themeA, themeC), 0.55, 0.1, 0.35);
    // In the closing theme the melody is doubled an octave up, very softly, on a bell: light from above.
    loop.addNotes(bell, transposed(themeC, 12, 0.5), 0.12, -0.3, 0.5);
    loop.addNotes(softLead, middle, 0.5, 0.05, 0.5);
    loop.addNotes(bell, transposed(middle, 12, 0.35), 0.08, 0.3, 0.6);
    loop.addNotes([](double f, double h, double v) { return pluck(f, h, v, 0.45); },
                  joined(arpeggio(chartA, 4, 0.5, 0.6), arpeggio(chartC, 4, 0.5, 0.65)), 0.28, -0.35, 0.4);
    loop.addNotes([](double f, double h, double v) { return pluck(f, h, v, 0.3); },
                  arpeggio(chartB, 4, 1.0, 0.5), 0.3, -0.35, 0.5);
    loop.addNotes(pad, padChords(chartA, 4, 0.5), 0.16, 0.0, 0.6);
    loop.addNotes(pad, padChords(chartB, 4, 0.6), 0.22, 0.0, 0.7);
    loop.addNotes(pad, padChords(chartC, 4, 0.5), 0.16, 0.0, 0.6);
    const std::vector<BassStep> walk = {
        {0, 1.4, 0, 1.0}, {1.5, 0.5, 7, 0.7}, {2, 1.4, 12, 0.85}, {3.5, 0.5, 7, 0.6}};
    loop.addNotes(bass, joined(bassLine(chartA, 2, walk), bassLine(chartC, 2, walk)), 0.5, 0.0, 0.05);
    loop.addNotes(bass, bassLine(chartB, 2, {{0, 1.9, 0, 0.9}, {2, 1.9, 7, 0.7}}), 0.45, 0.0, 0.1);
    for (int from : {0, 2 * bars}) {
        loop.addPattern(kick, "x.......o.......", 0.5, 0.0, 0.05, from, from + bars);
        loop.addPattern([](double v) { return tom(300, v); }, "....x.......x...", 0.16, -0.2, 0.3, from + 8,
                        from + bars);
    }
    loop.addPattern(shaker, "-.o.-.o.-.o.-.oo", 0.3, 0.35, 0.15);
    loop.addPattern(kick, "x...............", 0.35, 0.0, 0.1, bars + 8, 2 * bars);
    return loop.render(kMusicPeakDb);
}

// The game: a bright G major tune at 126 bpm with a driving bass, a chip-like lead and a full beat; its
// middle drops to a half-time beat under marimba in the relative minor. 48 bars, about 91 seconds.
Stereo gameTune() {
    const int bars = 16;
    Loop loop(126, 3 * bars);
    const std::string themeChart = "G Em C D G Em C D  C D Bm Em C D Am|D G";
    const std::string theme = "G5:1 B5:1 D6:1 B5:1 G5:1 B5:1 D6:2  E6:1 D6:1 B5:1 G5:1 E5:2 G5:2 "
                              "C6:1 B5:1 A5:1 G5:1 E5:1 G5:1 C6:2  D6:3 C6:1 B5:1 A5:1 F#5:2 "
                              "G5:1 B5:1 D6:1 G6:1 F#6:1 D6:1 B5:2  C6:1 B5:1 G5:1 E5:1 G5:1 B5:1 E6:2 "
                              "E6:1 D6:1 C6:1 A5:1 C6:1 E6:1 G6:2  F#6:2 E6:1 D6:1 A5:2 -:2 "
                              "E5:2 G5:1 C6:3 B5:1 C6:1  D6:2 A5:1 F#5:3 E5:1 F#5:1 "
                              "B5:2 D6:1 F#6:3 E6:1 D6:1  E6:4 B5:2 G5:2 "
                              "C6:1 E6:1 G6:2 E6:1 C6:1 G5:2  A5:1 D6:1 F#6:2 D6:1 A5:1 F#5:2 "
                              "E6:2 C6:2 D6:2 F#6:2  G6:3 D6:1 B5:2 A5:1 F#5:1";
    auto chartA = readChart(themeChart, 0);
    auto chartB = readChart("Em C G D Em C Am D C D G Em Am C D D", bars);
    auto chartC = readChart(themeChart, 2 * bars);
    auto themeA = melodyFor(theme, 0, bars, 0.9);
    auto themeC = melodyFor(theme, 2 * bars, bars, 0.95);
    auto middle = melodyFor("B5:2 E6:2 D6:2 B5:2  C6:4 G5:4  D6:2 B5:2 G5:2 B5:2  A5:6 -:2 "
                            "G5:2 B5:2 E6:2 G6:2  E6:4 C6:4  A5:2 C6:2 E6:2 C6:2  D6:4 F#6:4 "
                            "G6:3 E6:1 C6:4  F#6:3 D6:1 A5:4  B5:2 D6:2 G6:4  E6:2 D6:2 B5:4 "
                            "C6:2 E6:2 A6:4  G6:2 E6:2 C6:4  D6:2 E6:2 F#6:2 A6:2  F#6:4 -:4",
                            bars, bars, 0.85);

    auto bothThemes = joined(themeA, themeC);
    loop.addNotes(squareLead, bothThemes, 0.42, 0.15, 0.3);
    loop.addNotes(marimba, bothThemes, 0.22, -0.15, 0.3);
    loop.addNotes(bell, transposed(themeC, 12, 0.4), 0.1, -0.3, 0.45);
    loop.addNotes(marimba, middle, 0.5, 0.1, 0.45);
    loop.addNotes(softLead, transposed(middle, -12, 0.6), 0.16, -0.2, 0.5);
    loop.addNotes([](double f, double h, double v) { return pluck(f, h, v, 0.7); },
                  joined(arpeggio(chartA, 4, 0.25, 0.5), arpeggio(chartC, 4, 0.25, 0.5)), 0.2, -0.4, 0.3);
    loop.addNotes([](double f, double h, double v) { return pluck(f, h, v, 0.5); },
                  arpeggio(chartB, 4, 0.5, 0.5), 0.2, -0.4, 0.4);
    loop.addNotes(pad, padChords(chartA, 4, 0.45), 0.12, 0.0, 0.5);
    loop.addNotes(pad, padChords(chartB, 4, 0.6), 0.2, 0.0, 0.6);
    loop.addNotes(pad, padChords(chartC, 4, 0.45), 0.12, 0.0, 0.5);
    const std::vector<BassStep> drive = {{0, 0.45, 0, 1.0},   {0.5, 0.45, 0, 0.6}, {1, 0.45, 12, 0.8},
                                         {1.5, 0.45, 0, 0.6}, {2, 0.45, 7, 0.9},   {2.5, 0.45, 0, 0.6},
                                         {3, 0.45, 12, 0.8},  {3.5, 0.45, 10, 0.6}};
    loop.addNotes(bass, joined(bassLine(chartA, 2, drive), bassLine(chartC, 2, drive)), 0.48, 0.0, 0.04);
    loop.addNotes(bass, bassLine(chartB, 2, {{0, 1.4, 0, 1.0}, {1.5, 0.45, 7, 0.6}, {2, 1.9, 12, 0.8}}), 0.46,
                  0.0, 0.06);
    for (int from : {0, 2 * bars}) {
        int to = from + bars;
        loop.addPattern(kick, "x.....o.x.......", 0.62, 0.0, 0.04, from, to);
        loop.addPattern(snare, "....x.......x..-", 0.34, 0.05, 0.25, from, to);
        loop.addPattern([](double v) { return hat(v); }, "o-x-o-x-o-x-o-xo", 0.14, 0.3, 0.1, from, to);
        loop.addPattern([](double v) { return hat(v, true); }, "..............x.", 0.1, 0.3, 0.1, from + 7,
                        from + 8);
        loop.addPattern([](double v) { return hat(v, true); }, "..............x.", 0.1, 0.3, 0.1, to - 1, to);
        loop.addPattern(shaker, "-o-o-o-o-o-o-o-o", 0.12, -0.35, 0.1, from + 8, to);
    }
    // The middle: a half-time beat, and a snare run in its last bar to lift the theme back in.
    loop.addPattern(kick, "x.........x.....", 0.5, 0.0, 0.05, bars, 2 * bars - 1);
    loop.addPattern(snare, "........x.......", 0.3, 0.05, 0.35, bars, 2 * bars - 1);
    loop.addPattern([](double v) { return hat(v); }, "x...o...x...o...", 0.12, 0.3, 0.15, bars, 2 * bars);
    loop.addPattern(snare, "x.......x.x.xxxx", 0.28, 0.05, 0.3, 2 * bars - 1, 2 * bars);
    return loop.render(kMusicPeakDb);
}

// The boss: A minor at 140 bpm, a restless sixteenth-note bass, stabbing strings, toms and a saw lead; a
// darker middle of long string lines over toms, then a build-up of bass and drums alone before the theme
// returns. 56 bars, about 96 seconds.
Stereo bossTune() {
    const int bars = 16, build = 8;
    const int middleAt = bars, buildAt = 2 * bars, returnAt = 2 * bars + build;
    Loop loop(140, returnAt + bars);
    const std::string themeChart = "Am Am F E Am Am Dm E  F G Em Am Dm E F|E Am";
    const std::string theme =
        "A5:3 C6:1 B5:2 A5:2  E5:4 -:2 E5:1 F5:1  G5:3 F5:1 E5:2 D5:2  E5:4 G#5:4 "
        "A5:2 C6:2 E6:2 D6:1 C6:1  B5:2 A5:2 E5:4  F5:2 A5:2 D6:2 C6:1 A5:1  B5:3 G#5:1 E5:4 "
        "C6:2 A5:2 F5:2 A5:2  D6:2 B5:2 G5:2 B5:2  E6:3 D6:1 B5:2 G5:2  A5:4 C6:2 E6:2 "
        "F6:3 E6:1 D6:2 A5:2  G#5:2 B5:2 E6:4  C6:2 A5:2 B5:2 G#5:2  A5:6 -:2";
    auto chartA = readChart(themeChart, 0);
    auto chartB = readChart("F F G G Em Em Am Am Dm Dm E E F G E E", middleAt);
    auto chartBuild = readChart("Am Am F F Dm Dm E E", buildAt);
    auto chartC = readChart(themeChart, returnAt);
    auto themeA = melodyFor(theme, 0, bars, 0.85);
    auto themeC = melodyFor(theme, returnAt, bars, 0.9);
    auto middle =
        melodyFor("A5:8  C6:4 A5:4  B5:8  D6:4 B5:4  G5:8  B5:4 E6:4  C6:8  E6:4 C6:4 "
                  "D6:8  F6:4 D6:4  E6:6 D6:2  B5:4 G#5:4  A5:4 C6:4  B5:4 D6:4  E6:4 G#6:4  B6:4 -:4",
                  middleAt, bars, 0.8);

    auto bothThemes = joined(themeA, themeC);
    loop.addNotes(sawLead, bothThemes, 0.4, 0.1, 0.35);
    loop.addNotes(softLead, transposed(bothThemes, -12, 0.6), 0.2, -0.2, 0.3);
    loop.addNotes(softLead, middle, 0.3, 0.1, 0.5);
    loop.addNotes(pad, transposed(middle, -12, 0.7), 0.14, -0.1, 0.6);
    // Strings stab the chord on the off-beats, through the build-up too.
    std::vector<Note> stabs;
    for (const auto* chart : {&chartA, &chartBuild, &chartC})
        for (const auto& span : *chart)
            for (double at : {0.5, 1.5, 2.5, 3.5})
                if (at < span.beats)
                    for (int n : chordNotes(span.symbol, 4))
                        stabs.push_back({span.beat + at, 0.3, double(n), 0.7});
    loop.addNotes(strings, stabs, 0.16, -0.3, 0.35);
    for (const auto* chart : {&chartA, &chartB, &chartC})
        loop.addNotes(pad, padChords(*chart, 3, 0.5), 0.14, 0.0, 0.5);
    std::vector<BassStep> ostinato;
    for (int i = 0; i < 16; ++i)
        ostinato.push_back({i * 0.25, 0.22, i % 4 == 2 ? 12 : (i % 8 == 7 ? 7 : 0), i % 4 == 0 ? 1.0 : 0.6});
    for (const auto* chart : {&chartA, &chartBuild, &chartC})
        loop.addNotes(bass, bassLine(*chart, 2, ostinato), 0.42, 0.0, 0.03);
    loop.addNotes(bass, bassLine(chartB, 2, {{0, 1.4, 0, 1.0}, {1.5, 0.5, 0, 0.6}, {2, 1.9, 7, 0.8}}), 0.42,
                  0.0, 0.05);
    for (int from : {0, returnAt}) {
        int to = from + bars;
        loop.addPattern(kick, "x..x..x...x..x..", 0.6, 0.0, 0.04, from, to);
        loop.addPattern(snare, "....x.......x...", 0.32, 0.0, 0.3, from, to);
        loop.addPattern([](double v) { return hat(v); }, "x-o-x-o-x-o-x-oo", 0.12, 0.3, 0.1, from, to);
        loop.addPattern([](double v) { return tom(110, v); }, "..........x.o.o.", 0.32, -0.25, 0.25, from + 7,
                        from + 8);
        loop.addPattern([](double v) { return tom(90, v); }, "........x.x.o.oo", 0.32, 0.25, 0.25, to - 1,
                        to);
    }
    // The middle: toms on the beat, the snare only on four.
    loop.addPattern([](double v) { return tom(90, v); }, "x.......x.o.....", 0.3, -0.2, 0.3, middleAt,
                    buildAt);
    loop.addPattern(snare, "............x...", 0.26, 0.0, 0.35, middleAt, buildAt);
    loop.addPattern([](double v) { return hat(v); }, "x...x...x...x...", 0.1, 0.3, 0.15, middleAt, buildAt);
    // The build-up: kick and hats thicken bar by bar, toms roll into the theme.
    loop.addPattern(kick, "x.......x.......", 0.55, 0.0, 0.04, buildAt, buildAt + 4);
    loop.addPattern(kick, "x...x...x...x...", 0.6, 0.0, 0.04, buildAt + 4, returnAt);
    loop.addPattern([](double v) { return hat(v); }, "x-x-x-x-x-x-x-x-", 0.12, 0.3, 0.1, buildAt, returnAt);
    loop.addPattern([](double v) { return tom(110, v); }, "x.x.x.x.o.o.o.o.", 0.3, -0.25, 0.25, returnAt - 2,
                    returnAt - 1);
    loop.addPattern([](double v) { return tom(90, v); }, "xxxxoooo----xxxx", 0.32, 0.25, 0.25, returnAt - 1,
                    returnAt);
    return loop.render(kMusicPeakDb);
}

} // namespace

const std::vector<MusicRecipe>& musicRecipes() {
    static const std::vector<MusicRecipe> recipes = {
        {"Menu.mp3", menuTune},
        {"Game.mp3", gameTune},
        {"Boss.mp3", bossTune},
    };
    return recipes;
}

} // namespace velmi::sound
