#pragma once
// The save files in the documents folder: the profile list "datiblocchiapp.txt" and one progress file
// "datiapp_<n>.txt" per profile. Every write replaces the file whole through a temporary file, so an
// interrupted save leaves the old file. A file that is present but damaged reads as absent and is first kept
// aside as "<name>.damaged", so nothing the player had is lost; a new profile moves an old file of its slot
// aside as "<name>.old".
#include <string>
#include <utility>

namespace velmi {

inline constexpr const char* kFileBlocchi = "datiblocchiapp.txt";
std::string nomeFileDati(int n); // "datiapp_<n>.txt"

// (ok, content): ok is false and content "" when the file is missing or empty. A file larger than any save
// is moved aside unread as "<name>.damaged", and anything else in the file's place that cannot be read (a
// folder, a FIFO, a socket, a link loop, a file without read permission) as "<name>.unreadable"; either
// reads as missing, and the name is free for the next save.
std::pair<bool, std::string> readFile(const std::string& nome);
// False when the file could not be written; the player is told once (see avviso_salvataggio.h), and the
// save is pending: riprovaSalvataggi writes it when it can, and readFile gives those bytes meanwhile.
bool writeFile(const std::string& nome, const std::string& contenuto);
// The same, waiting until the file and its folder entry are on the disk.
bool scriviSuDisco(const std::string& nome, const std::string& contenuto);
void deleteFile(const std::string& nome);
// Writes, to the disk, the latest bytes of every file whose save failed (a full disk since freed); what
// fails again stays pending. Called at a suspend, at the end of the run, at each screen switch and every
// half minute.
void riprovaSalvataggi();
// A new run: nothing of an earlier run is pending.
void azzeraSalvataggiInSospeso();

void salvaBlocchi();
// Reads the list, loads the progress of every slot in state 3 in order (the last one stays active) and
// recomputes the worlds. A list that lost its active slot makes its first stored profile active; a damaged or
// missing list is rebuilt from the progress files that read, so no profile with progress is forgotten.
void leggiBlocchi();
// Writes the list, then the progress in memory as profile n's file. A file of profile n that the progress in
// memory did not come from is never written over: the save then keeps only the list.
void salvaDati(int n);
// The same, waiting until both files are on the disk: for a level's result, a profile switch and a purchase.
void salvaDatiSuDisco(int n);
// Makes n the active profile and loads its file over the progress in memory; without a file the memory stays.
// A damaged or unreadable file is kept aside and the profile starts from the defaults (keeping the badge
// counters). One that cannot even be moved aside leaves the profile unsaved, and the player is told at once.
void leggiDati(int n);
// Puts the defaults of a new profile into memory, keeping the badge counters and earned badges.
void resetArray();
// The progress in memory becomes profile n's, for a new profile in slot n: an old file left in the slot is
// moved aside first, unless it holds just what the memory holds.
void prendiSlot(int n);

} // namespace velmi
