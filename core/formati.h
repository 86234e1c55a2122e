#pragma once
// The bytes of the profile list and of a progress file, written and read without touching any file, so the
// formats can be checked on their own.
//
// Profile list: for slots 1, 2, 3 the name, "|", the state as one digit; records joined by byte 167.
// Progress: stars (140, "-"), scores (140, "-"), slots (6, "|"), counters (46, "|"), magic points, total
// stars, the six fields joined by "@".
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/globali.h"

namespace velmi {

inline constexpr char kSeparatoreBlocchi = '\xA7'; // byte 167

// The game writes about 1 KB; a file far larger is no save of ours and is never read or parsed.
inline constexpr std::size_t kMassimoSalvataggio = 64 * 1024;

using Blocchi = Uno<SlotProfilo, kProfili>;

std::string scriviBlocchi(const Blocchi& blocchi);

// A list reads record by record: the name up to the first "|", one digit 1-3, then byte 167, or the end after
// the third record. Names whose UTF-8 holds byte 167 (ç, Ч) are thus kept whole. White space after a digit
// (a line end an editor added) is read as the end of that number. Anything else (fewer than three records, a
// state that is not 1-3) is a damaged list: nullopt.
std::optional<Blocchi> leggiTestoBlocchi(std::string_view testo);

// What can still be told from a damaged list: the name of each record as far as its "|" can be found, and its
// state where it is a digit 1-3 (0 where not).
struct ProfiliLeggibili {
    Uno<std::optional<std::string>, kProfili> nomi;
    Uno<int, kProfili> stati;
};
ProfiliLeggibili leggiProfiliDanneggiati(std::string_view testo);

// The stored progress of one profile as it sits in memory.
struct Progresso {
    TabellaLivelli livelliStelle;
    TabellaLivelli livelliPunti;
    Uno<int, kSlot> oggettiShop;
    Uno<int, kContatori> badgeDati;
    int puntiMagia = 0;
    int puntiStella = 0;
};

std::string scriviProgresso(const Progresso& p);

// A progress file as read: only complete rows of 20 count, and the slots and counters are as many as the file
// holds, so a short file changes only what it has.
struct ProgressoLetto {
    std::vector<Uno<int, kLivelli>> righeStelle;
    std::vector<Uno<int, kLivelli>> righePunti;
    std::vector<int> oggettiShop;
    std::vector<int> badgeDati;
    int puntiMagia = 0;
    int puntiStella = 0;
};

// White space after a number reads as its end. nullopt for a damaged file: fewer than six fields, a value
// that is not a plain integer, or a value outside its range (stars 0-3, slots -1..16, everything else not
// negative).
std::optional<ProgressoLetto> leggiTestoProgresso(std::string_view testo);

// Puts what was read over the progress in memory; rows, slots and counters the file lacks stay as they were.
void applicaProgresso(const ProgressoLetto& letto, Progresso& p);

} // namespace velmi
