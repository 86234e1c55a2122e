/*
 * Maps a device's language name to one of four codes; unlisted values, even "it-IT", become "en".
 */
#include "core/lingua.h"

namespace velmi {

std::string normalizzaLingua(const std::string& lingua) {
    if (lingua == "Italiano (Italia)") return "it";
    if (lingua == "it" || lingua == "en" || lingua == "ru" || lingua == "tr") return lingua;
    return "en";
}

} // namespace velmi
