#pragma once
// The laboratory driven as a player drives it: a profile made on the title screen, the story hub, the shop
// button; slots, catalogue objects and pop-up buttons found by their pictures; the progress file read back
// from the documents folder, and the game restarted on the same folder to see what it kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/archivio.h"
#include "core/formati.h"
#include "core/globali.h"
#include "screens/shop/shop.h"
#include "tests/menus/menus.h"
#include "toolkit/base/testi.h"

namespace velmi::test {

inline const std::string kShop = "image/navigazione/navigazione_small_shop.png";
inline const std::string kIndietro = "image/navigazione/navigazione_indietro.png";
inline const std::string kFumettoGrande = "image/shop/shop_fumettogrande.png";
inline const std::string kFumettoPiccolo = "image/shop/shop_fumettopiccolo.png";
inline const std::string kAnnulla = "image/shop/shop_tasti0001.png";
inline const std::string kAnnullaVendita = "image/shop/shop_tasti0003.png";
inline const std::string kOk = "image/shop/shop_tasti0004.png";
inline const std::string kOkSpento = "image/shop/shop_tasti0005.png";
inline const std::string kVuoto = "image/vuoto.png";
inline const std::string kBloccato = "image/shop/shop_oggetti0017.png";
inline const std::string kSlotVuoto = "image/shop/shop_slot0001.png";
inline const std::string kSlotPieno = "image/shop/shop_slot0002.png";
inline const std::string kSlotChiuso = "image/shop/shop_slot0003.png";

inline std::string figuraOggetto(int n) {
    return "image/shop/shop_oggetti" + std::string(n < 10 ? "000" : "00") + std::to_string(n) + ".png";
}

class Laboratorio : public ::testing::Test {
  protected:
    void SetUp() override {
        cartella_ = std::filesystem::temp_directory_path() /
                    ("velmi-shop-" + std::to_string(std::random_device{}()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(cartella_);
        avvia(true);
    }
    void TearDown() override {
        if (h_) {
            EXPECT_EQ(h_->contractErrors(), 0);
        }
        h_.reset();
        std::filesystem::remove_all(cartella_);
    }

    GameHarness& g() { return *h_; }

    // The game started on the documents folder of the test, up to the story hub.
    void avvia(bool nuovoProfilo, const std::string& lingua = "en", int larghezza = 1280, int altezza = 720) {
        auto o = opzioni(lingua, cartella_);
        o.width = larghezza;
        o.height = altezza;
        h_ = std::make_unique<GameHarness>(o);
        registraSchermata("shop", creaShop);
        if (nuovoProfilo)
            creaPrimoProfiloDaHome(g(), "Ada");
        else
            aspettaHome(g());
        vaiA(g(), kPlay, "myhome");
    }
    // Quits and starts the game again on the same documents folder.
    void riavvia() {
        EXPECT_EQ(h_->contractErrors(), 0);
        h_.reset();
        avvia(false);
    }
    // Changes the stored progress of the profile before the shop is opened, as earlier play would have.
    void conProgresso(const std::function<void()>& cambia) {
        cambia();
        salvaDati(G.bloccoAttuale);
    }

    void entra() {
        vaiA(g(), kShop, "shop");
        g().state();
    }
    // A touch on the background, clear of every control: the bubble goes and the slots grow in.
    void togliIntro() {
        const auto& m = g().runtime().metrics();
        g().tap(m.rightX - 40, 600);
        g().advance(1000);
    }
    void entraESfoglia() {
        entra();
        togliIntro();
        g().state();
    }

    // Touchable pictures with this prefix, row by row and left to right.
    std::vector<nlohmann::json> controlli(const std::string& prefisso) {
        std::vector<nlohmann::json> out;
        for (const auto& o : g().objects())
            if (o["touch"].get<bool>() && o["visible"].get<bool>() &&
                o["image"].get<std::string>().starts_with(prefisso))
                out.push_back(o);
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
            const double ya = a["y"], yb = b["y"];
            return std::abs(ya - yb) > 20 ? ya < yb : a["x"] < b["x"];
        });
        return out;
    }
    nlohmann::json slot(int i) {
        const auto s = controlli("image/shop/shop_slot");
        EXPECT_EQ(s.size(), 6u);
        return s.at(i - 1);
    }
    // The picture over slot i (the blank or an object).
    std::string figuraSlot(int i) {
        const auto s = slot(i);
        for (const auto& o : g().objects())
            if (!o["touch"].get<bool>() && o["kind"] == "image" &&
                std::abs(o["x"].get<double>() - s["x"].get<double>()) < 1 &&
                std::abs(o["y"].get<double>() - s["y"].get<double>()) < 1 && o["image"] != s["image"])
                return o["image"];
        return "";
    }
    // Catalogue object n: its picture, and the group of picture and price tag that answers touches.
    nlohmann::json voceCatalogo(int n) {
        std::vector<nlohmann::json> voci;
        for (const auto& o : g().objects())
            if (o["touch"].get<bool>() && o["kind"] == "group") voci.push_back(o);
        // Made in number order.
        std::sort(voci.begin(), voci.end(), [](const auto& a, const auto& b) { return a["id"] < b["id"]; });
        EXPECT_EQ(voci.size(), 16u);
        return voci.at(n - 1);
    }
    nlohmann::json oggetto(int n) {
        const int gruppo = voceCatalogo(n)["id"];
        for (const auto& o : g().objects())
            if (o["parent"] == gruppo && o["image"].get<std::string>().starts_with("image/shop/shop_oggetti"))
                return o;
        ADD_FAILURE() << "no picture for object " << n;
        return {};
    }
    void tocca(const nlohmann::json& o) { g().tap(o["x"], o["y"]); }
    void toccaSlot(int i) { tocca(slot(i)); }
    void toccaOggetto(int n) { tocca(oggetto(n)); }

    // Whether the visible texts, a wrapped text's lines joined again, hold the sentence.
    bool mostra(const std::string& frase) {
        std::string tutto;
        for (const auto& o : g().objects())
            if (o["kind"] == "text" && o["visible"].get<bool>()) tutto += o["text"].get<std::string>() + " ";
        return tutto.find(frase) != std::string::npos;
    }

    bool popUpAperto() { return g().findImage(kFumettoPiccolo).has_value(); }
    // The page on show: 1 while slot 1 is on screen, 2 while it sits one page to the left.
    int pagina() { return slot(1)["x"].get<double>() > 0 ? 1 : 2; }

    // The visible numbers drawn in a digit set, one per digit group in drawing order.
    std::vector<std::string> numeri(const std::string& set) {
        const std::string prefisso = "image/numeri/" + set + "/numero_000";
        std::vector<std::pair<int, std::vector<nlohmann::json>>> gruppi;
        for (const auto& o : g().objects()) {
            if (!o["visible"].get<bool>() || !o["image"].get<std::string>().starts_with(prefisso)) continue;
            const int genitore = o["parent"];
            if (gruppi.empty() || gruppi.back().first != genitore) gruppi.push_back({genitore, {}});
            gruppi.back().second.push_back(o);
        }
        std::vector<std::string> out;
        for (auto& [genitore, cifre] : gruppi) {
            std::sort(cifre.begin(), cifre.end(),
                      [](const auto& a, const auto& b) { return a["x"] < b["x"]; });
            std::string s;
            for (const auto& o : cifre)
                s += o["image"].get<std::string>()[prefisso.size()];
            out.push_back(s);
        }
        return out;
    }
    // The top-most of them: the counter, or the price on an open pop-up.
    std::string numero(const std::string& set) {
        const auto n = numeri(set);
        return n.empty() ? "" : n.back();
    }

    // The progress file of profile 1 as the game reads it.
    ProgressoLetto salvato() {
        const auto letto = leggiTestoProgresso(leggiFile(g(), nomeFileDati(1)));
        EXPECT_TRUE(letto.has_value());
        return letto.value_or(ProgressoLetto{});
    }

    std::filesystem::path cartella_;
    std::unique_ptr<GameHarness> h_;
};

} // namespace velmi::test
