#include "tools/sound/music.h"

#include <sstream>
#include <stdexcept>

#include "tools/sound/instruments.h"
#include "tools/sound/sequencer.h"

namespace velmi::sound {

namespace {

// A chord chart: one symbol a bar, or two joined by '|' for half a bar each.
struct ChordSpan {
    std::string symbol;
    double beat, beats;
};

std::vector<ChordSpan> readChart(const std::string& chart) {
    std::vector<ChordSpan> spans;
    std::istringstream in(chart);
    std::string bar;
    double beat = 0;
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

// A melody must fill the loop exactly, or every bar after a slip would sit off the beat.
std::vector<Note> melodyFor(const Loop& loop, const std::string& line, double velocity) {
    double eighths = 0;
    std::istringstream in(line);
    for (std::string token; in >> token;)
        eighths += std::stod(token.substr(token.find(':') + 1));
    if (eighths / 2.0 != loop.beats())
        throw std::logic_error("a melody does not fill its loop: " + line.substr(0, 40));
    return parseLine(line, 0, velocity);
}

// The menu: an easy-going C major tune at 105 bpm, marimba over harp-like broken chords, a round bass,
// shaker and a soft kick. Sixteen bars, about 37 seconds.
Stereo menuTune() {
    Loop loop(105, 16);
    auto chart = readChart("C Am F G C Am Dm|G C  F G Em Am F G F|G C");
    std::string melody = "E5:2 G5:2 C6:2 G5:2  A5:3 G5:1 E5:4  F5:2 A5:2 C6:2 A5:2  B5:3 A5:1 G5:4 "
                         "E5:2 G5:2 C6:2 E6:2  D6:3 C6:1 A5:4  F5:2 A5:2 B5:2 D6:2  C6:6 -:2 "
                         "A5:2 C6:2 F6:3 E6:1  D6:2 B5:2 G5:4  G5:2 B5:2 E6:3 D6:1  C6:2 A5:2 E5:4 "
                         "F5:1 G5:1 A5:2 C6:2 F6:2  E6:2 D6:2 B5:2 G5:2  A5:2 C6:2 B5:2 D6:2  C6:4 G5:2 E5:2";
    auto lead = melodyFor(loop, melody, 0.9);
    loop.addNotes(marimba, lead, 0.55, 0.1, 0.35);
    // The melody doubled an octave up, very softly, on a bell: light from above the water.
    std::vector<Note> shine = lead;
    for (auto& n : shine)
        n.midi += 12, n.velocity *= 0.5;
    loop.addNotes(bell, shine, 0.12, -0.3, 0.5);
    loop.addNotes([](double f, double h, double v) { return pluck(f, h, v, 0.45); },
                  arpeggio(chart, 4, 0.5, 0.6), 0.28, -0.35, 0.4);
    loop.addNotes(pad, padChords(chart, 4, 0.5), 0.16, 0.0, 0.6);
    loop.addNotes(
        bass,
        bassLine(chart, 2, {{0, 1.4, 0, 1.0}, {1.5, 0.5, 7, 0.7}, {2, 1.4, 12, 0.85}, {3.5, 0.5, 7, 0.6}}),
        0.5, 0.0, 0.05);
    loop.addPattern(kick, "x.......o.......", 0.5, 0.0, 0.05);
    loop.addPattern(shaker, "-.o.-.o.-.o.-.oo", 0.3, 0.35, 0.15);
    loop.addPattern([](double v) { return tom(300, v); }, "....x.......x...", 0.16, -0.2, 0.3, 8, 16);
    return loop.render(-1.3);
}

// The game: a bright G major tune at 126 bpm with a driving bass, a chip-like lead and a full beat.
// Sixteen bars, about 30 seconds.
Stereo gameTune() {
    Loop loop(126, 16);
    auto chart = readChart("G Em C D G Em C D  C D Bm Em C D Am|D G");
    std::string melody = "G5:1 B5:1 D6:1 B5:1 G5:1 B5:1 D6:2  E6:1 D6:1 B5:1 G5:1 E5:2 G5:2 "
                         "C6:1 B5:1 A5:1 G5:1 E5:1 G5:1 C6:2  D6:3 C6:1 B5:1 A5:1 F#5:2 "
                         "G5:1 B5:1 D6:1 G6:1 F#6:1 D6:1 B5:2  C6:1 B5:1 G5:1 E5:1 G5:1 B5:1 E6:2 "
                         "E6:1 D6:1 C6:1 A5:1 C6:1 E6:1 G6:2  F#6:2 E6:1 D6:1 A5:2 -:2 "
                         "E5:2 G5:1 C6:3 B5:1 C6:1  D6:2 A5:1 F#5:3 E5:1 F#5:1 "
                         "B5:2 D6:1 F#6:3 E6:1 D6:1  E6:4 B5:2 G5:2 "
                         "C6:1 E6:1 G6:2 E6:1 C6:1 G5:2  A5:1 D6:1 F#6:2 D6:1 A5:1 F#5:2 "
                         "E6:2 C6:2 D6:2 F#6:2  G6:3 D6:1 B5:2 A5:1 F#5:1";
    auto lead = melodyFor(loop, melody, 0.9);
    loop.addNotes(squareLead, lead, 0.42, 0.15, 0.3);
    loop.addNotes(marimba, lead, 0.22, -0.15, 0.3);
    loop.addNotes([](double f, double h, double v) { return pluck(f, h, v, 0.7); },
                  arpeggio(chart, 4, 0.25, 0.5), 0.2, -0.4, 0.3);
    loop.addNotes(pad, padChords(chart, 4, 0.45), 0.12, 0.0, 0.5);
    loop.addNotes(bass,
                  bassLine(chart, 2,
                           {{0, 0.45, 0, 1.0},
                            {0.5, 0.45, 0, 0.6},
                            {1, 0.45, 12, 0.8},
                            {1.5, 0.45, 0, 0.6},
                            {2, 0.45, 7, 0.9},
                            {2.5, 0.45, 0, 0.6},
                            {3, 0.45, 12, 0.8},
                            {3.5, 0.45, 10, 0.6}}),
                  0.48, 0.0, 0.04);
    loop.addPattern(kick, "x.....o.x.......", 0.62, 0.0, 0.04);
    loop.addPattern(snare, "....x.......x..-", 0.34, 0.05, 0.25);
    loop.addPattern([](double v) { return hat(v); }, "o-x-o-x-o-x-o-xo", 0.14, 0.3, 0.1);
    loop.addPattern([](double v) { return hat(v, true); }, "..............x.", 0.1, 0.3, 0.1, 7, 8);
    loop.addPattern([](double v) { return hat(v, true); }, "..............x.", 0.1, 0.3, 0.1, 15, 16);
    loop.addPattern(shaker, "-o-o-o-o-o-o-o-o", 0.12, -0.35, 0.1, 8, 16);
    return loop.render(-1.3);
}

// The boss: A minor at 140 bpm, a restless sixteenth-note bass, stabbing strings, toms and a saw lead.
// Sixteen bars, about 27 seconds.
Stereo bossTune() {
    Loop loop(140, 16);
    auto chart = readChart("Am Am F E Am Am Dm E  F G Em Am Dm E F|E Am");
    std::string melody =
        "A5:3 C6:1 B5:2 A5:2  E5:4 -:2 E5:1 F5:1  G5:3 F5:1 E5:2 D5:2  E5:4 G#5:4 "
        "A5:2 C6:2 E6:2 D6:1 C6:1  B5:2 A5:2 E5:4  F5:2 A5:2 D6:2 C6:1 A5:1  B5:3 G#5:1 E5:4 "
        "C6:2 A5:2 F5:2 A5:2  D6:2 B5:2 G5:2 B5:2  E6:3 D6:1 B5:2 G5:2  A5:4 C6:2 E6:2 "
        "F6:3 E6:1 D6:2 A5:2  G#5:2 B5:2 E6:4  C6:2 A5:2 B5:2 G#5:2  A5:6 -:2";
    auto lead = melodyFor(loop, melody, 0.85);
    loop.addNotes(sawLead, lead, 0.4, 0.1, 0.35);
    std::vector<Note> low = lead;
    for (auto& n : low)
        n.midi -= 12, n.velocity *= 0.6;
    loop.addNotes(softLead, low, 0.2, -0.2, 0.3);
    // Strings stab the chord on the off-beats.
    std::vector<Note> stabs;
    for (const auto& span : chart)
        for (double at : {0.5, 1.5, 2.5, 3.5})
            if (at < span.beats)
                for (int n : chordNotes(span.symbol, 4))
                    stabs.push_back({span.beat + at, 0.3, double(n), 0.7});
    loop.addNotes(strings, stabs, 0.16, -0.3, 0.35);
    loop.addNotes(pad, padChords(chart, 3, 0.5), 0.14, 0.0, 0.5);
    std::vector<BassStep> ostinato;
    for (int i = 0; i < 16; ++i)
        ostinato.push_back({i * 0.25, 0.22, i % 4 == 2 ? 12 : (i % 8 == 7 ? 7 : 0), i % 4 == 0 ? 1.0 : 0.6});
    loop.addNotes(bass, bassLine(chart, 2, ostinato), 0.42, 0.0, 0.03);
    loop.addPattern(kick, "x..x..x...x..x..", 0.6, 0.0, 0.04);
    loop.addPattern(snare, "....x.......x...", 0.32, 0.0, 0.3);
    loop.addPattern([](double v) { return hat(v); }, "x-o-x-o-x-o-x-oo", 0.12, 0.3, 0.1);
    loop.addPattern([](double v) { return tom(110, v); }, "..........x.o.o.", 0.32, -0.25, 0.25, 7, 8);
    loop.addPattern([](double v) { return tom(90, v); }, "........x.x.o.oo", 0.32, 0.25, 0.25, 15, 16);
    return loop.render(-1.3);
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
