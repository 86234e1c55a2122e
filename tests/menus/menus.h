#pragma once
// Driving the menus the way a player does: the game booted headless, the opening waited out, buttons found by
// their pictures, the save files read back from the documents folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/schermate.h"
#include "tests/harness/game_harness.h"

namespace velmi::test {

inline const std::string kPlay = "image/home/home_play.png";
inline const std::string kImpostazioniHome = "image/home/home_impostazioni.png";
inline const std::string kConferma = "image/impostazioni/impostazioni_nick_conferma.png";
inline const std::string kChiudi = "image/impostazioni/impostazioni_tastipopup0002.png";
inline const std::string kPopUpUscita = "image/uscita/uscita_popup.png";
inline const std::string kSep = "\xA7"; // between the records of the profile list

// The first visit: 2000 ms of logos, then the fade and the rise (400 + 1000 ms), with room to spare.
inline constexpr double kFineApertura = 3600;
// A switch replaces the screen 1300 ms after it is asked for.
inline constexpr double kCambio = 1400;

inline HarnessOptions opzioni(const std::string& lingua = "en", std::filesystem::path documenti = {}) {
    HarnessOptions o;
    o.lang = lingua;
    o.documents = std::move(documenti);
    return o;
}

inline std::string leggiFile(const GameHarness& g, const std::string& nome) {
    std::ifstream in(g.documents() / nome, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool esisteFile(const GameHarness& g, const std::string& nome) {
    return std::filesystem::exists(g.documents() / nome);
}

inline nlohmann::json globali(GameHarness& g) {
    return g.state()["globals"];
}

inline bool textFieldAperto(GameHarness& g) {
    for (const auto& o : g.objects())
        if (o["kind"] == "textfield") return true;
    return false;
}

inline std::string testoCampo(GameHarness& g) {
    for (const auto& o : g.objects())
        if (o["kind"] == "textfield") return o["text"];
    return {};
}

inline std::vector<int> suoni(const nlohmann::json& stato) {
    return stato["events"]["sounds"].get<std::vector<int>>();
}

inline bool contiene(const std::vector<std::string>& lista, const std::string& voce) {
    return std::find(lista.begin(), lista.end(), voce) != lista.end();
}

// Every visible object showing the image, top to bottom of the screen.
inline std::vector<nlohmann::json> visibiliPerAltezza(GameHarness& g, const std::string& prefisso) {
    std::vector<nlohmann::json> out;
    for (const auto& o : g.objects())
        if (o["image"].get<std::string>().starts_with(prefisso) && o["visible"].get<bool>()) out.push_back(o);
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a["y"] < b["y"]; });
    return out;
}

// The title screen after its opening.
inline void aspettaHome(GameHarness& g) {
    g.advance(kFineApertura);
    ASSERT_EQ(g.state()["screen"], "home");
}

// The first profile, made on the title screen as a new player makes it.
inline void creaPrimoProfiloDaHome(GameHarness& g, const std::string& nome) {
    aspettaHome(g);
    ASSERT_TRUE(g.tapImage(kPlay));
    ASSERT_TRUE(textFieldAperto(g));
    g.type(nome);
    ASSERT_TRUE(g.tapImage(kConferma));
    g.advance(150);
}

inline void vaiA(GameHarness& g, const std::string& immagine, const std::string& schermata) {
    ASSERT_TRUE(g.tapImage(immagine)) << immagine;
    g.advance(kCambio);
    ASSERT_EQ(g.state()["screen"], schermata);
    g.advance(600); // the curtain lifts
}

} // namespace velmi::test
