#pragma once
// Text helpers of the screens: splitting at a separator, leading zeros, and the repair of Latin-1 accented
// vowels into UTF-8 that every text operation applies before it shows a text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmi {

// The pieces between occurrences of `separatore`, in order, empty ones included: n separators give n + 1
// pieces and "" gives one empty piece. At most 10,001 pieces; whatever follows the last of them is dropped.
std::vector<std::string> split(std::string_view testo, char separatore);

// The decimal text of `valore` with "0" in front until it is `larghezza` long; longer texts are left as they
// are.
std::string to5Num(long long valore, int larghezza);
std::string to5Num(std::string_view valore, int larghezza);

// The UTF-8 bytes of a code point up to 65535; "" above that and for the surrogate halves, which UTF-8 cannot
// carry.
std::string CodeToUTF8(std::int64_t codice);

// Turns the Latin-1 bytes of à è é ì ò ù À Á È É Ì Í Ò Ó Ù Ú into their UTF-8 encoding. Text that is already
// UTF-8 is returned unchanged, so converting twice is the same as converting once.
std::string CodificaUTF8(std::string_view testo);

} // namespace velmi
