#pragma once

// Single voices, each rendered to a mono signal that starts at the note's onset and holds its own tail.

#include "tools/sound/synth.h"

namespace velmi::sound {

// Pitched voices: frequency in Hz, the time the note is held in seconds, velocity 0..1.
Signal bell(double frequency, double hold, double velocity);    // soft FM bell, long ring
Signal glass(double frequency, double hold, double velocity);   // struck glass: bright inharmonic partials
Signal marimba(double frequency, double hold, double velocity); // woody mallet
Signal pluck(double frequency, double hold, double velocity, double brightness = 0.5); // plucked string
Signal softLead(double frequency, double hold, double velocity);   // rounded flute-like lead with vibrato
Signal squareLead(double frequency, double hold, double velocity); // short bright chip-like pluck
Signal sawLead(double frequency, double hold, double velocity);    // filtered detuned saws, for tension
Signal bass(double frequency, double hold, double velocity);       // round electric-like bass
Signal pad(double frequency, double hold, double velocity);        // slow warm chord voice
Signal strings(double frequency, double hold, double velocity);    // short bowed stabs

// Drums and small noises.
Signal kick(double velocity);
Signal snare(double velocity);
Signal hat(double velocity, bool open = false);
Signal shaker(double velocity);
Signal tom(double frequency, double velocity);

// A bubble: a sine whose pitch rises as it shrinks, as an air bubble does when it forms in water.
Signal bubble(double frequency, double seconds, double velocity);

} // namespace velmi::sound
