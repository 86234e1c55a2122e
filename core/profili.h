#pragma once
// The profile operations of the title and settings screens, as the save files see them. The screens add their
// own counters and events around them.
#include <string>

namespace velmi {

// The first profile, made when all three slots are empty: slot 1 takes the name and becomes active, and the
// progress in memory becomes its first file.
void creaPrimoProfilo(const std::string& nome);

// Slot i goes to state s (1 empty, 2 stored, 3 active). Making a slot active first stores the active one,
// then the list is written and read back, which loads the newly active profile.
void cambiaStatoBlocco(int i, int s);

// A new profile in empty slot i: the defaults of a new profile, keeping the badge counters in memory, made
// active at once.
void creaProfilo(int i, const std::string& nome);

// Deletes the stored profile in slot i (state 2 only; the active profile cannot be deleted): the slot becomes
// empty, its progress file goes, and its name is forgotten in memory. The saved list keeps the old name
// beside state 1, where it is never shown.
void eliminaProfilo(int i);

} // namespace velmi
