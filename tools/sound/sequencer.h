#pragma once

// A small sequencer that renders a loop of whole bars. Everything is mixed into a ring of exactly the
// loop's length: a note or reverb tail running past the end continues at the start, so the loop's last
// sample leads straight into its first and the seam cannot be heard.

#include <functional>
#include <string>
#include <vector>

#include "tools/sound/synth.h"

namespace velmi::sound {

using PitchedVoice = std::function<Signal(double frequency, double hold, double velocity)>;
using HitVoice = std::function<Signal(double velocity)>;

struct Note {
    double beat;  // from the start of the loop, in quarter notes
    double beats; // held for
    double midi;
    double velocity = 1.0;
};

// A melody line written as "E5:2 G5:1.5 -:2 C#6:1", each length in eighth notes, "-" a rest.
std::vector<Note> parseLine(const std::string& line, double startBeat = 0, double velocity = 1.0);

// A chord symbol ("C", "Am", "F#m", "G7", "Bb") as its notes around `octave` (C of that octave is the root's
// lowest place); the root comes first.
std::vector<int> chordNotes(const std::string& symbol, int octave);
int chordRoot(const std::string& symbol, int octave);

class Loop {
  public:
    Loop(double bpm, int bars);

    size_t frames() const { return frames_; }
    double beats() const { return bars_ * 4.0; }

    void addNotes(const PitchedVoice& voice, const std::vector<Note>& notes, double gain, double pan,
                  double reverbSend);
    // One bar of sixteenth steps, repeated over the loop: 'x' full, 'o' medium, '-' soft, '.' rest.
    void addPattern(const HitVoice& voice, const std::string& steps, double gain, double pan,
                    double reverbSend, int fromBar = 0, int toBar = -1);

    // Dry mix plus the room, gently saturated and brought to the given peak.
    Stereo render(double peakDb, double roomSize = 0.8);

  private:
    void place(const Signal& voice, double beat, double gain, double pan, double send);

    double framesPerBeat_;
    int bars_;
    size_t frames_;
    Stereo dry_, send_;
};

} // namespace velmi::sound
