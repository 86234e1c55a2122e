#pragma once
// The text table of the game's language, loaded once at start-up from "testi_velmi_<lingua>.json" in the
// assets folder. A value is a text, a dialogue script (`dialogo_<w>_<n>`) or a dialogue line
// (`testo_dialogo_<w>_<n>_<k>`). A missing or damaged table leaves an empty table; a missing key reads as ""
// and is reported once as a broken contract, so tests see it.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmi {

// One step of a dialogue script: "testo" with a line number, or "trans" with transformation 1 or 2.
struct PassoDialogo {
    std::string tipo;
    int numero = 0;
    friend bool operator==(const PassoDialogo&, const PassoDialogo&) = default;
};

// One dialogue line: who speaks, the characters on the left and right (0 for an empty side), and the text.
struct RigaDialogo {
    int parlante = 0;
    int sinistra = 0;
    int destra = 0;
    std::string testo;
    friend bool operator==(const RigaDialogo&, const RigaDialogo&) = default;
};

class TabellaTesti {
  public:
    // Reads the table of `lingua` ("it", "en", "ru" or "tr"; anything else reads English) from the assets
    // folder. False, with an empty table, when the file is missing or damaged.
    bool carica(const std::string& lingua);
    // Reads a table from its JSON text. False, with an empty table, when it is not a table.
    bool caricaDaJson(std::string_view json);
    void svuota();

    // The text under `chiave`; "" when there is none.
    const std::string& operator[](std::string_view chiave) const;
    // The text under a numbered key: prefix plus the number in four digits ("testo_help_", 3 ->
    // testo_help_0003).
    const std::string& numerato(std::string_view prefisso, int numero) const;
    // The script of dialogue n of world w; empty when there is none.
    std::vector<PassoDialogo> dialogo(int mondo, int numero) const;
    // Line k of dialogue n of world w.
    std::optional<RigaDialogo> rigaDialogo(int mondo, int numero, int riga) const;

    bool contiene(std::string_view chiave) const;
    std::size_t size() const { return valori_.size(); }
    bool empty() const { return valori_.empty(); }

  private:
    using Valore = std::variant<std::string, std::vector<PassoDialogo>, RigaDialogo>;
    const Valore* trova(std::string_view chiave) const;
    std::map<std::string, Valore, std::less<>> valori_;
};

// The table of the running game's language.
extern TabellaTesti testi;

// The path of the table of `lingua` under the assets folder; an unknown language names the English table.
std::string fileTesti(const std::string& lingua);

} // namespace velmi
