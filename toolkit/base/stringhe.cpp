/*
 * Cuts strings at a separator, pads numbers with zeros, encodes code points as UTF-8 and repairs
 * stray Latin-1 vowels. The functions share no state and return new strings. The repair walks the
 * text once, asking sequenzaUTF8 at each position whether a whole character starts there; only a
 * byte that fails that test is looked up by vocaleLatin1.
 */
#include "toolkit/base/stringhe.h"

#include <array>

namespace velmi {

std::vector<std::string> split(std::string_view testo, char separatore) {
    constexpr std::size_t kMassimoPezzi = 10001;
    std::vector<std::string> pezzi;
    std::size_t inizio = 0;
    while (pezzi.size() < kMassimoPezzi) {
        const std::size_t fine = testo.find(separatore, inizio);
        // With no separator left, the tail is the last piece. A separator at the very end leaves
        // inizio equal to the length, which substr accepts, so "a," gives "a" and "".
        if (fine == std::string_view::npos) {
            pezzi.emplace_back(testo.substr(inizio));
            break;
        }
        pezzi.emplace_back(testo.substr(inizio, fine - inizio));
        inizio = fine + 1;
    }
    return pezzi;
}

std::string to5Num(std::string_view valore, int larghezza) {
    std::string testo(valore);
    // The sign is tested first because a negative width cast to size_t would become a huge count
    // of zeros.
    if (larghezza > 0 && testo.size() < static_cast<std::size_t>(larghezza))
        testo.insert(0, static_cast<std::size_t>(larghezza) - testo.size(), '0');
    return testo;
}

std::string to5Num(long long valore, int larghezza) {
    return to5Num(std::to_string(valore), larghezza);
}

std::string CodeToUTF8(std::int64_t codice) {
    std::string out;
    if (codice < 0 || codice > 0xFFFF || (codice >= 0xD800 && codice <= 0xDFFF)) return out;
    const auto c = static_cast<std::uint32_t>(codice);
    if (c <= 0x7F) {
        out += static_cast<char>(c);
    } else if (c <= 0x7FF) {
        // The top five bits go in the lead byte and the low six in the second: 232 (è) gives 0xC0
        // | 3 = 0xC3, then 0x80 | 40 = 0xA8.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

namespace {

bool continuazione(unsigned char b, unsigned char da = 0x80, unsigned char a = 0xBF) {
    return b >= da && b <= a;
}

// The length of the well-formed UTF-8 sequence that starts at `i`, or 0 when none does there.
std::size_t sequenzaUTF8(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = b(i);
    const std::size_t resto = s.size() - i;
    if (lead < 0x80) return 1;
    // Leads 0xC0 and 0xC1 are refused, since they could only spell ASCII in two bytes. Testing
    // resto first keeps b from reading past the end.
    if (lead >= 0xC2 && lead <= 0xDF) return resto >= 2 && continuazione(b(i + 1)) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // The second byte has a narrower range after two leads: 0xE0 needs at least 0xA0, which
        // bars overlong forms, and 0xED at most 0x9F, which bars the surrogates.
        const unsigned char da = lead == 0xE0 ? 0xA0 : 0x80, a = lead == 0xED ? 0x9F : 0xBF;
        return resto >= 3 && continuazione(b(i + 1), da, a) && continuazione(b(i + 2)) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // Likewise 0xF0 bars overlong forms, and 0xF4 stops at U+10FFFF.
        const unsigned char da = lead == 0xF0 ? 0x90 : 0x80, a = lead == 0xF4 ? 0x8F : 0xBF;
        return resto >= 4 && continuazione(b(i + 1), da, a) && continuazione(b(i + 2)) &&
                       continuazione(b(i + 3))
                   ? 4
                   : 0;
    }
    return 0;
}

// à è é ì ò ù À Á È É Ì Í Ò Ó Ù Ú as single Latin-1 bytes.
bool vocaleLatin1(unsigned char b) {
    static constexpr std::array<unsigned char, 16> vocali = {224, 232, 233, 236, 242, 249, 192, 193,
                                                             200, 201, 204, 205, 210, 211, 217, 218};
    for (unsigned char v : vocali)
        if (v == b) return true;
    return false;
}

} // namespace

std::string CodificaUTF8(std::string_view testo) {
    std::string out;
    out.reserve(testo.size() + 8);
    std::size_t i = 0;
    while (i < testo.size()) {
        // A byte that begins a well-formed UTF-8 character is part of that character, never a Latin-1 vowel:
        // "ș" (200 153) or a combining accent (204 129) in a nickname must come through whole.
        if (const std::size_t n = sequenzaUTF8(testo, i)) {
            out.append(testo.substr(i, n));
            i += n;
            continue;
        }
        const auto b = static_cast<unsigned char>(testo[i]);
        if (vocaleLatin1(b)) {
            out += static_cast<char>(195);
            // Code points 192 to 255 are encoded as 195 and the code minus 64, so è, 232, becomes
            // 195 168.
            out += static_cast<char>(b - 64);
        } else {
            // Other stray bytes are copied as they are, so the result need not be valid UTF-8.
            out += testo[i];
        }
        ++i;
    }
    return out;
}

} // namespace velmi
