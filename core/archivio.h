#pragma once
// The save files in the documents folder: the profile list "datiblocchiapp.txt" and one progress file
// "datiapp_<n>.txt" per profile. Every write replaces the file whole through a temporary file, so an
// interrupted save leaves the old file. A file that is present but damaged reads as absent, and is first
// copied aside as
// "<name>.damaged" so nothing the player had is lost.
#include <string>
#include <utility>

namespace velmi {

inline constexpr const char* kFileBlocchi = "datiblocchiapp.txt";
std::string nomeFileDati(int n); // "datiapp_<n>.txt"

// (ok, content): ok is false and content "" when the file is missing or empty.
std::pair<bool, std::string> readFile(const std::string& nome);
bool writeFile(const std::string& nome, const std::string& contenuto);
void deleteFile(const std::string& nome);

void salvaBlocchi();
// Reads the list, loads the progress of every slot in state 3 in order (the last one stays active) and
// recomputes the worlds.
void leggiBlocchi();
// Writes the list, then the progress in memory as profile n's file.
void salvaDati(int n);
// Makes n the active profile and loads its file over the progress in memory; without a file the memory stays.
void leggiDati(int n);
// Puts the defaults of a new profile into memory, keeping the badge counters and earned badges.
void resetArray();

} // namespace velmi
