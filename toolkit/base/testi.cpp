/*
 * Loads one language's JSON table into a map and serves texts, dialogue scripts and dialogue lines
 * from it. carica reads the file under a size cap and passes its bytes to caricaDaJson, which
 * sorts each entry into one of three kinds by its JSON shape. Reads go through trova, which
 * reports a missing key, while contiene looks without reporting. Texts are returned by reference
 * into the map, so a caller must not keep one across a reload or svuota; dialogues are returned as
 * copies.
 */
#include "toolkit/base/testi.h"

#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "engine/options.h"
#include "engine/runtime.h"
#include "toolkit/base/stringhe.h"

namespace velmi {

TabellaTesti testi;

namespace {

// Far larger than any table; a bigger file is not one.
constexpr std::streamsize kMassimaTabella = 4 * 1024 * 1024;

bool intero(const nlohmann::json& v) {
    return v.is_number_integer() || v.is_number_unsigned();
}

// One malformed step rejects the whole script, so a dialogue is never stored with steps missing.
std::optional<std::vector<PassoDialogo>> comeCopione(const nlohmann::json& v) {
    std::vector<PassoDialogo> passi;
    for (const auto& passo : v) {
        // The array and size tests come first because a constant JSON value may be indexed only
        // where an element exists.
        if (!passo.is_array() || passo.size() != 2 || !passo[0].is_string() || !intero(passo[1]))
            return std::nullopt;
        passi.push_back({passo[0].get<std::string>(), passo[1].get<int>()});
    }
    return passi;
}

std::optional<RigaDialogo> comeRiga(const nlohmann::json& v) {
    // The shape is [speaker, [left, right], text]: [1, [2, 0], "Ciao"] gives parlante 1, sinistra
    // 2, destra 0.
    if (v.size() != 3 || !intero(v[0]) || !v[1].is_array() || v[1].size() != 2 || !intero(v[1][0]) ||
        !intero(v[1][1]) || !v[2].is_string())
        return std::nullopt;
    return RigaDialogo{v[0].get<int>(), v[1][0].get<int>(), v[1][1].get<int>(), v[2].get<std::string>()};
}

} // namespace

std::string fileTesti(const std::string& lingua) {
    const bool nota = lingua == "it" || lingua == "en" || lingua == "ru" || lingua == "tr";
    return engine::assetPath("testi_velmi_" + (nota ? lingua : std::string("en")) + ".json");
}

void TabellaTesti::svuota() {
    valori_.clear();
}

bool TabellaTesti::carica(const std::string& lingua) {
    // Emptied before anything can fail, so a failed load leaves no texts of the previous language.
    svuota();
    std::ifstream file(fileTesti(lingua), std::ios::binary);
    if (!file) return false;
    std::string json;
    // The extra byte tells a file of exactly the maximum size, which is accepted, from a longer
    // one.
    json.resize(static_cast<std::size_t>(kMassimaTabella) + 1);
    file.read(json.data(), kMassimaTabella + 1);
    if (file.gcount() > kMassimaTabella) return false;
    // A file shorter than the buffer leaves the stream in a failed state, so the count of bytes
    // read is what matters here, not the stream's state.
    json.resize(static_cast<std::size_t>(file.gcount()));
    return caricaDaJson(json);
}

bool TabellaTesti::caricaDaJson(std::string_view json) {
    svuota();
    // With exceptions off, malformed JSON gives a discarded value, which is not an object and so
    // fails the next test.
    const nlohmann::json tabella = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (!tabella.is_object()) return false;
    for (const auto& [chiave, v] : tabella.items()) {
        if (v.is_string()) {
            valori_.emplace(chiave, v.get<std::string>());
        } else if (v.is_array() && !v.empty() && v[0].is_array()) {
            // A script starts with an array and a dialogue line with a number, so the first
            // element tells them apart.
            if (auto copione = comeCopione(v)) valori_.emplace(chiave, std::move(*copione));
        } else if (v.is_array()) {
            // An empty array comes here too, and comeRiga refuses it by its size.
            if (auto riga = comeRiga(v)) valori_.emplace(chiave, std::move(*riga));
        }
        // An entry of any other shape is no text of the game and is left out.
    }
    return true;
}

const TabellaTesti::Valore* TabellaTesti::trova(std::string_view chiave) const {
    auto it = valori_.find(chiave);
    if (it == valori_.end()) {
        engine::reportContractError("missing text \"" + std::string(chiave) + "\"");
        return nullptr;
    }
    return &it->second;
}

bool TabellaTesti::contiene(std::string_view chiave) const {
    return valori_.find(chiave) != valori_.end();
}

const std::string& TabellaTesti::operator[](std::string_view chiave) const {
    // Static, because the function returns a reference that must outlive the call.
    static const std::string nessuno;
    const Valore* v = trova(chiave);
    if (!v) return nessuno;
    if (const auto* testo = std::get_if<std::string>(v)) return *testo;
    engine::reportContractError("\"" + std::string(chiave) + "\" is a dialogue, not a text");
    return nessuno;
}

const std::string& TabellaTesti::numerato(std::string_view prefisso, int numero) const {
    return (*this)[std::string(prefisso) + to5Num(numero, 4)];
}

std::vector<PassoDialogo> TabellaTesti::dialogo(int mondo, int numero) const {
    const Valore* v = trova("dialogo_" + std::to_string(mondo) + "_" + std::to_string(numero));
    // A key of another kind gives an empty script without a report; trova reports only missing
    // keys.
    if (const auto* copione = v ? std::get_if<std::vector<PassoDialogo>>(v) : nullptr) return *copione;
    return {};
}

std::optional<RigaDialogo> TabellaTesti::rigaDialogo(int mondo, int numero, int riga) const {
    const Valore* v = trova("testo_dialogo_" + std::to_string(mondo) + "_" + std::to_string(numero) + "_" +
                            std::to_string(riga));
    if (const auto* r = v ? std::get_if<RigaDialogo>(v) : nullptr) return *r;
    return std::nullopt;
}

} // namespace velmi
