/*
 * Turns the profile list and a profile's progress into text and back, working only in memory.
 * Progress is read in two steps: leggiTestoProgresso checks the whole text into a ProgressoLetto,
 * and applicaProgresso then copies that over the live progress, so a damaged text changes nothing.
 * The damaged profile list has a reader of its own, which keeps what it can instead of refusing
 * the whole. Progress fields are known by position alone, so the writing and the reading order
 * must change together.
 */
#include "core/formati.h"

#include <charconv>
#include <climits>

namespace velmi {

namespace {

// Gives at least one piece: empty text gives one empty piece, and "a@@b" split at "@" gives three,
// the middle one empty. The pieces are views into testo, which must outlive them.
std::vector<std::string_view> dividi(std::string_view testo, char separatore) {
    std::vector<std::string_view> pezzi;
    std::size_t inizio = 0;
    for (;;) {
        const std::size_t fine = testo.find(separatore, inizio);
        if (fine == std::string_view::npos) {
            pezzi.push_back(testo.substr(inizio));
            return pezzi;
        }
        pezzi.push_back(testo.substr(inizio, fine - inizio));
        inizio = fine + 1;
    }
}

bool spazio(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Only trailing white space is dropped; from_chars takes no leading space or plus sign, has to use
// up the rest, and reports overflow as an error. So "12\r\n" gives 12, while " 12", "12x" and an
// empty piece give nullopt.
std::optional<int> intero(std::string_view s, int minimo, int massimo) {
    while (!s.empty() && spazio(s.back()))
        s.remove_suffix(1);
    int v = 0;
    const char* fine = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), fine, v);
    if (s.empty() || ec != std::errc{} || ptr != fine || v < minimo || v > massimo) return std::nullopt;
    return v;
}

template <typename C> void aggiungiLista(std::string& out, const C& valori, char separatore) {
    bool primo = true;
    for (const int v : valori) {
        if (!primo) out += separatore;
        out += std::to_string(v);
        primo = false;
    }
}

// Values joined by "-": a locked slot's "-1" never occurs here, so "-" is always a separator.
std::optional<std::vector<Uno<int, kLivelli>>> righe(std::string_view campo, int massimo) {
    std::vector<Uno<int, kLivelli>> out;
    const auto valori = dividi(campo, '-');
    Uno<int, kLivelli> riga;
    for (std::size_t i = 0; i < valori.size(); ++i) {
        const auto v = intero(valori[i], 0, massimo);
        if (!v) return std::nullopt;
        riga[i % kLivelli + 1] = *v;
        // Only a full row is kept: 45 values give two rows, and the last five are checked for
        // range but dropped. The next row overwrites all 20 places before it is stored, so riga
        // needs no clearing.
        if (i % kLivelli == kLivelli - 1) out.push_back(riga);
    }
    return out;
}

std::optional<std::vector<int>> valori(std::string_view campo, int minimo) {
    std::vector<int> out;
    for (const auto pezzo : dividi(campo, '|')) {
        const auto v = intero(pezzo, minimo, INT_MAX);
        if (!v) return std::nullopt;
        out.push_back(*v);
    }
    return out;
}

} // namespace

std::string scriviBlocchi(const Blocchi& blocchi) {
    std::string out;
    for (int i = 1; i <= kProfili; ++i) {
        if (i > 1) out += kSeparatoreBlocchi;
        out += blocchi[i].nome;
        out += '|';
        out += std::to_string(blocchi[i].stato);
    }
    return out;
}

std::optional<Blocchi> leggiTestoBlocchi(std::string_view testo) {
    if (testo.size() > kMassimoSalvataggio) return std::nullopt;
    Blocchi blocchi;
    std::size_t pos = 0;
    for (int i = 1; i <= kProfili; ++i) {
        const std::size_t barra = testo.find('|', pos);
        // A "|" as the last byte has no state after it; stopping here also keeps the next line
        // inside the text.
        if (barra == std::string_view::npos || barra + 1 >= testo.size()) return std::nullopt;
        const char stato = testo[barra + 1];
        if (stato < '1' || stato > '3') return std::nullopt;
        blocchi[i] = {std::string(testo.substr(pos, barra - pos)), stato - '0'};
        pos = barra + 2;
        while (pos < testo.size() && spazio(testo[pos]))
            ++pos;
        // After the third record the list ends; older lists with records beyond it read as before, by their
        // first three.
        if (pos == testo.size()) return i == kProfili ? std::optional(blocchi) : std::nullopt;
        if (testo[pos] != kSeparatoreBlocchi) return std::nullopt;
        ++pos;
    }
    return blocchi;
}

ProfiliLeggibili leggiProfiliDanneggiati(std::string_view testo) {
    ProfiliLeggibili letti;
    if (testo.size() > kMassimoSalvataggio) return letti;
    // Record by record as far as a "|" is found: the name before it, the state after it when it is a digit
    // 1-3 (0 when not), then on past a byte 167 if one follows; a lost separator costs no record.
    std::size_t pos = 0;
    for (int i = 1; i <= kProfili && pos <= testo.size(); ++i) {
        const std::size_t barra = testo.find('|', pos);
        if (barra == std::string_view::npos) break;
        letti.nomi[i] = std::string(testo.substr(pos, barra - pos));
        pos = barra + 1;
        // A wrong state byte is stepped over, but a separator standing where the state should be
        // is left for the check below. With § for byte 167, "Ana|x§Bo|2" gives Ana with 0 and Bo
        // with 2, and "Ana|§Bo|2" gives the same.
        if (pos < testo.size() && testo[pos] >= '1' && testo[pos] <= '3')
            letti.stati[i] = testo[pos++] - '0';
        else if (pos < testo.size() && testo[pos] != kSeparatoreBlocchi)
            ++pos;
        while (pos < testo.size() && spazio(testo[pos]))
            ++pos;
        if (pos < testo.size() && testo[pos] == kSeparatoreBlocchi) ++pos;
    }
    return letti;
}

std::string scriviProgresso(const Progresso& p) {
    std::string out;
    out.reserve(700);
    // Rows are joined by the same "-" as the values inside them, so 7 rows of 20 come out as one
    // run of 140 numbers, which righe cuts up again by counting.
    for (const TabellaLivelli* tabella : {&p.livelliStelle, &p.livelliPunti}) {
        bool primo = true;
        for (const auto& riga : *tabella) {
            if (!primo) out += '-';
            aggiungiLista(out, riga, '-');
            primo = false;
        }
        out += '@';
    }
    aggiungiLista(out, p.oggettiShop, '|');
    out += '@';
    aggiungiLista(out, p.badgeDati, '|');
    out += '@';
    out += std::to_string(p.puntiMagia);
    out += '@';
    out += std::to_string(p.puntiStella);
    return out;
}

std::optional<ProgressoLetto> leggiTestoProgresso(std::string_view testo) {
    if (testo.size() > kMassimoSalvataggio) return std::nullopt;
    const auto campi = dividi(testo, '@');
    // Fields past the sixth are ignored.
    if (campi.size() < 6) return std::nullopt;
    ProgressoLetto letto;
    auto stelle = righe(campi[0], 3);
    auto punti = righe(campi[1], INT_MAX);
    auto slot = valori(campi[2], -1);
    auto contatori = valori(campi[3], 0);
    const auto magia = intero(campi[4], 0, INT_MAX);
    const auto stella = intero(campi[5], 0, INT_MAX);
    if (!stelle || !punti || !slot || !contatori || !magia || !stella) return std::nullopt;
    // valori checks only a lower bound, so the upper one, the last object number, is checked here.
    for (const int s : *slot) {
        if (s > kOggetti) return std::nullopt;
    }
    letto.righeStelle = std::move(*stelle);
    letto.righePunti = std::move(*punti);
    letto.oggettiShop = std::move(*slot);
    letto.badgeDati = std::move(*contatori);
    letto.puntiMagia = *magia;
    letto.puntiStella = *stella;
    return letto;
}

void applicaProgresso(const ProgressoLetto& letto, Progresso& p) {
    // The vectors count from 0 and the tables in p from 1, hence the - 1. Each loop stops at the
    // shorter of the two: 40 counters read leave 41 to 46 as they were, and surplus entries are
    // ignored.
    for (std::size_t w = 1; w <= letto.righeStelle.size() && w <= kMondi; ++w)
        p.livelliStelle[w] = letto.righeStelle[w - 1];
    for (std::size_t w = 1; w <= letto.righePunti.size() && w <= kMondi; ++w)
        p.livelliPunti[w] = letto.righePunti[w - 1];
    for (std::size_t i = 1; i <= letto.oggettiShop.size() && i <= kSlot; ++i)
        p.oggettiShop[i] = letto.oggettiShop[i - 1];
    for (std::size_t i = 1; i <= letto.badgeDati.size() && i <= kContatori; ++i)
        p.badgeDati[i] = letto.badgeDati[i - 1];
    p.puntiMagia = letto.puntiMagia;
    p.puntiStella = letto.puntiStella;
}

} // namespace velmi
