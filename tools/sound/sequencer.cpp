/*
 * Turns note and chord text into MIDI numbers timed in beats, and mixes rendered voices into a
 * stereo loop that repeats without a gap. Notes and drum patterns both end up in `place`, which
 * adds each voice to a dry buffer and a reverb send buffer, both exactly one loop long and treated
 * as rings, so a tail running past the end continues at the start. Rendering reads those buffers
 * without changing them, so everything that should sound must be added first.
 */
#include "tools/sound/sequencer.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace velmi::sound {

namespace {

int pitchClass(char letter) {
    switch (letter) {
    case 'C':
        return 0;
    case 'D':
        return 2;
    case 'E':
        return 4;
    case 'F':
        return 5;
    case 'G':
        return 7;
    case 'A':
        return 9;
    case 'B':
        return 11;
    }
    throw std::invalid_argument(std::string("not a note letter: ") + letter);
}

// Reads "C#", "Bb", "E" at the front of `text`; returns the pitch class and how many characters it used.
std::pair<int, size_t> readRoot(const std::string& text) {
    int pc = pitchClass(text.at(0));
    size_t used = 1;
    if (text.size() > 1 && (text[1] == '#' || text[1] == 'b')) {
        pc += text[1] == '#' ? 1 : -1;
        used = 2;
    }
    // Wraps into 0..11: Cb gives -1 and becomes 11, B# gives 12 and becomes 0. The octave is lost
    // here, so parseLine has to restore it.
    return {(pc + 12) % 12, used};
}

} // namespace

std::vector<Note> parseLine(const std::string& line, double startBeat, double velocity) {
    std::vector<Note> notes;
    std::istringstream in(line);
    std::string token;
    double beat = startBeat;
    while (in >> token) {
        auto colon = token.find(':');
        if (colon == std::string::npos) throw std::invalid_argument("a note needs a length: " + token);
        // Lengths are written in eighths and a beat is a quarter, so "A5:3" lasts 1.5 beats.
        double beats = std::stod(token.substr(colon + 1)) / 2.0;
        std::string name = token.substr(0, colon);
        // A rest adds no note but still moves the beat on.
        if (name != "-") {
            auto [pc, used] = readRoot(name);
            int octave = std::stoi(name.substr(used));
            // A flat or sharp that crosses the octave line (Cb, B#) keeps the written octave's letter.
            int midi = 12 * (octave + 1) + pc;
            // B#4 first comes out as 60 and is lifted to 72, one above B4; Cb4 comes out as 71 and
            // drops to 59, the same key as B3.
            if (name[0] == 'B' && pc == 0) midi += 12;
            if (name[0] == 'C' && pc == 11) midi -= 12;
            notes.push_back({beat, beats, static_cast<double>(midi), velocity});
        }
        beat += beats;
    }
    return notes;
}

int chordRoot(const std::string& symbol, int octave) {
    return 12 * (octave + 1) + readRoot(symbol).first;
}

// Builds the chord in root position: "Am" at octave 4 gives 69, 72, 76. A 7 adds the note ten
// semitones above the root, so "G7" gives 67, 71, 74, 77.
std::vector<int> chordNotes(const std::string& symbol, int octave) {
    auto [pc, used] = readRoot(symbol);
    std::string quality = symbol.substr(used);
    bool minor = !quality.empty() && quality[0] == 'm';
    bool seventh = quality.find('7') != std::string::npos;
    int root = 12 * (octave + 1) + pc;
    std::vector<int> notes = {root, root + (minor ? 3 : 4), root + 7};
    if (seventh) notes.push_back(root + 10);
    return notes;
}

// Bars have four beats. Only the total length is rounded to whole frames; the beat length stays
// fractional so that rounding doesn't build up over the loop.
Loop::Loop(double bpm, int bars)
    : framesPerBeat_(kRate * 60.0 / bpm), bars_(bars),
      frames_(static_cast<size_t>(std::llround(framesPerBeat_ * bars * 4))), dry_(frames_), send_(frames_) {}

void Loop::place(const Signal& voice, double beat, double gain, double pan, double send) {
    // Rounding from the absolute beat keeps each onset within half a frame of its place. The
    // modulo also catches a beat at or past the loop's end.
    auto start = static_cast<size_t>(std::llround(beat * framesPerBeat_)) % frames_;
    // Equal-power pan, -1 left .. 1 right.
    double angle = (pan + 1.0) * std::numbers::pi / 4.0;
    // The factor sqrt(2) makes the centre neutral: pan 0 gives cos(pi/4) * sqrt(2) = 1 on both
    // sides, while pan -1 gives about 1.41 left and 0 right.
    auto left = static_cast<float>(gain * std::cos(angle) * std::sqrt(2.0));
    auto right = static_cast<float>(gain * std::sin(angle) * std::sqrt(2.0));
    auto sendGain = static_cast<float>(send);
    for (size_t i = 0; i < voice.size(); ++i) {
        size_t at = (start + i) % frames_;
        dry_.left[at] += voice[i] * left;
        dry_.right[at] += voice[i] * right;
        send_.left[at] += voice[i] * left * sendGain;
        send_.right[at] += voice[i] * right * sendGain;
    }
}

void Loop::addNotes(const PitchedVoice& voice, const std::vector<Note>& notes, double gain, double pan,
                    double reverbSend) {
    // Voices take their hold in seconds: one beat at 140 bpm is about 0.43 s.
    double secondsPerBeat = framesPerBeat_ / kRate;
    for (const auto& note : notes)
        place(voice(noteFrequency(note.midi), note.beats * secondsPerBeat, note.velocity), note.beat, gain,
              pan, reverbSend);
}

void Loop::addPattern(const HitVoice& voice, const std::string& steps, double gain, double pan,
                      double reverbSend, int fromBar, int toBar) {
    // `toBar` is exclusive, and a negative value means up to the end of the loop.
    if (toBar < 0) toBar = bars_;
    // The string always spans one bar, so 16 characters step by 0.25 beat and 8 by 0.5.
    double stepBeats = 4.0 / static_cast<double>(steps.size());
    for (int bar = fromBar; bar < toBar; ++bar) {
        for (size_t i = 0; i < steps.size(); ++i) {
            double velocity = steps[i] == 'x' ? 1.0 : steps[i] == 'o' ? 0.65 : steps[i] == '-' ? 0.35 : 0.0;
            if (velocity > 0) place(voice(velocity), bar * 4.0 + i * stepBeats, gain, pan, reverbSend);
        }
    }
}

Stereo Loop::render(double peakDb, double roomSize) {
    // Two turns through the ring: the first fills the room, the second is the room as it sounds while the
    // loop repeats, tails of the end already sounding over the start.
    Reverb room(roomSize, 0.35);
    Stereo wet(frames_);
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < frames_; ++i) {
            float l, r;
            room.process(send_.left[i], send_.right[i], l, r);
            // The reverb must process both passes to carry its state across the seam, but only the
            // second is kept.
            if (pass == 1) wet.left[i] = l, wet.right[i] = r;
        }
    }
    Stereo out(frames_);
    for (size_t i = 0; i < frames_; ++i) {
        out.left[i] = dry_.left[i] + wet.left[i];
        out.right[i] = dry_.right[i] + wet.right[i];
    }
    // A soft knee takes the edge off drum peaks so the loop sits loud without clipping.
    scaleToPeak(out, 0);
    // Dividing by tanh(drive) keeps full scale at 1 while quieter samples rise: 0.5 becomes
    // tanh(0.8) / tanh(1.6), about 0.72.
    const float drive = 1.6f;
    const float norm = std::tanh(drive);
    for (float* plane : {out.left.data(), out.right.data()})
        for (size_t i = 0; i < frames_; ++i)
            plane[i] = std::tanh(plane[i] * drive) / norm;
    // The curve can shift the mean of a lopsided waveform, so the offset is removed after it, and
    // the peak is set last to land on `peakDb`.
    removeOffset(out);
    scaleToPeak(out, peakDb);
    return out;
}

} // namespace velmi::sound
