// The badge gallery: grey and coloured icons from the earned badges, which of them open, the pop-up's life
// from the tap to the next touch, taps told from drags, the strip's ends, the pause flag and the way back.
#include <cstdio>

#include "tests/badge/galleria.h"
#include "toolkit/base/testi.h"

namespace velmi::test {
namespace {

std::string ico(int k, bool colorata) {
    char nome[64];
    std::snprintf(nome, sizeof nome, "image/badge/badge_ico%s%04d.png", colorata ? "" : "_grigio", k);
    return nome;
}

std::string uniti(const std::vector<std::string>& righe, std::size_t da) {
    std::string s;
    for (std::size_t i = da; i < righe.size(); ++i)
        s += (s.empty() ? "" : " ") + righe[i];
    return s;
}

TEST_F(Galleria, ANewProfileShowsThirtyGreyBadgesAndTheSecretsStayShut) {
    apri();
    const auto tutte = icone();
    ASSERT_EQ(tutte.size(), 30u);
    for (int k = 1; k <= 30; ++k) {
        const auto& b = tutte[static_cast<std::size_t>(k - 1)];
        EXPECT_EQ(b.immagine, ico(k, false)) << k;
        EXPECT_NEAR(b.x, leftX() + 50 + 100 * k, kTolleranza) << k;
        EXPECT_NEAR(b.y, k % 2 ? 260 : 460, kTolleranza) << k;
        EXPECT_EQ(b.ascolta, k <= 24) << k;
    }
    EXPECT_FALSE(popUp());
    EXPECT_TRUE(h.findText("0 / 30"));

    // A badge that can never be earned still opens, with its grey icon and its own texts.
    tocca(5);
    auto p = popUp();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->icona, ico(5, false));
    ASSERT_GE(p->testi.size(), 2u);
    EXPECT_EQ(p->testi[0], "Lagoon Secret");
    EXPECT_EQ(uniti(p->testi, 1), "Kept for an adventure still to come: no game in this version earns it.");
    h.tap(leftX() + 300, kSottoIBadge);
    EXPECT_FALSE(popUp());

    allaFine();
    h.state();
    for (int k = 25; k <= 30; ++k) {
        tocca(k);
        EXPECT_FALSE(popUp()) << k;
    }
    EXPECT_TRUE(h.state()["events"]["sounds"].empty());
}

TEST_F(Galleria, EachBadgeOpensWithItsOwnPictureTitleAndDescription) {
    for (int k : {1, 11, 27, 30})
        guadagna(k);
    apri();
    EXPECT_EQ(icona(27).immagine, ico(27, true));
    EXPECT_TRUE(icona(27).ascolta);
    EXPECT_FALSE(icona(28).ascolta);
    for (int k = 1; k <= 30; ++k) {
        if (k >= 25 && !G.badge[k]) continue;
        SCOPED_TRACE(k);
        tocca(k);
        const auto p = popUp();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->icona, ico(k, G.badge[k]));
        ASSERT_GE(p->testi.size(), 2u);
        EXPECT_EQ(p->testi[0], testi.numerato("testo_badge_titolo_", k));
        EXPECT_EQ(uniti(p->testi, 1), testi.numerato("testo_badge_testo_", k));
        h.tap(leftX() + 120, kSottoIBadge);
        ASSERT_FALSE(popUp());
    }
    EXPECT_EQ(testi.numerato("testo_badge_titolo_", 27), "Treasure Hunter");
    // The corner counts what the profile holds.
    EXPECT_TRUE(h.findText("4 / 30"));
}

TEST_F(Galleria, ThePopUpComesAfterItsTapAndGoesAtTheNextTouch) {
    apri();
    const auto primo = icona(1), secondo = icona(2);
    h.tap(primo.x, primo.y);
    // The tap's own end has reached the background: the pop-up is still to come, 50 ms after it.
    EXPECT_FALSE(popUp());
    EXPECT_EQ(h.state()["events"]["sounds"], nlohmann::json::array({3}));
    h.advance(60);
    ASSERT_TRUE(popUp());

    // A tap on another badge only closes it; the next one opens that badge.
    h.tap(secondo.x, secondo.y);
    h.advance(100);
    EXPECT_FALSE(popUp());
    h.tap(secondo.x, secondo.y);
    h.advance(100);
    ASSERT_TRUE(popUp());
    EXPECT_EQ(popUp()->icona, ico(2, false));

    // A drag under the open pop-up moves the strip and closes it at the release (then the strip glides on
    // by 5 + 4 + 3 + 2 + 1).
    trascina(leftX() + 700, kSottoIBadge, -5, 10);
    EXPECT_FALSE(popUp());
    h.advance(500);
    EXPECT_NEAR(offset(), -50 - 15, kTolleranza);
    EXPECT_FALSE(popUp());
}

TEST_F(Galleria, ATouchThatMovedTenUnitsIsADrag) {
    struct Caso {
        double dx;
        bool apre;
    };
    // The strip follows the finger to the left, so the touch ends on the badge it began on either way.
    for (const Caso c :
         {Caso{9, true}, Caso{-9, true}, Caso{10, false}, Caso{-10, false}, Caso{-30, false}}) {
        SCOPED_TRACE(c.dx);
        apri();
        const auto b = icona(3);
        h.touch(Fase::Began, b.x, b.y);
        h.touch(Fase::Moved, b.x + c.dx / 2, b.y);
        h.touch(Fase::Moved, b.x + c.dx, b.y);
        h.touch(Fase::Ended, b.x + c.dx, b.y);
        h.advance(100);
        EXPECT_EQ(popUp().has_value(), c.apre);
    }
    // A touch that began on the bare background and ends on a badge opens nothing.
    h.tap(leftX() + 120, kSottoIBadge);
    const auto b = icona(3);
    h.touch(Fase::Began, b.x, kSottoIBadge);
    h.touch(Fase::Moved, b.x, b.y);
    h.touch(Fase::Ended, b.x, b.y);
    h.advance(100);
    EXPECT_FALSE(popUp());
}

TEST_F(Galleria, WhileThePauseFlagIsSetNothingReacts) {
    apri();
    bloccaInput();
    tocca(1);
    EXPECT_FALSE(popUp());
    trascina(leftX() + 700, kSottoIBadge, -30, 5);
    h.advance(500);
    EXPECT_NEAR(offset(), 0, kTolleranza);
    ASSERT_TRUE(h.tapImage(kIndietro));
    h.advance(1400);
    EXPECT_EQ(arriviHub, 0);
    EXPECT_TRUE(h.state()["events"]["sounds"].empty());
    sbloccaInput();
    tocca(1);
    EXPECT_TRUE(popUp());
}

TEST_F(Galleria, BackLeadsToTheStoryHubAlsoWithThePopUpOpen) {
    apri();
    tocca(4);
    ASSERT_TRUE(popUp());
    ASSERT_TRUE(h.tapImage(kIndietro));
    // The button took the touch: the pop-up stays until the screen goes.
    EXPECT_TRUE(popUp());
    h.advance(1400);
    EXPECT_EQ(arriviHub, 1);

    // A new visit starts at badge 1 with the pop-up shut.
    apri();
    EXPECT_FALSE(popUp());
    EXPECT_NEAR(offset(), 0, kTolleranza);
}

// Badge 1 rests 150 from the left edge and badge 30 150 from the right, whatever the screen's shape, and
// the strip never passes them while it glides.
class GalleriaSchermo : public Galleria, public ::testing::WithParamInterface<std::pair<int, int>> {
  protected:
    GalleriaSchermo() : Galleria(opzioniGalleria("en", GetParam().first, GetParam().second)) {}
};

TEST_P(GalleriaSchermo, TheStripStopsAtBothEnds) {
    apri();
    const double limite = -(15 - 1) * 200 + h.runtime().metrics().displayWidth - 400;
    trascina(leftX() + 300, kSottoIBadge, 60, 4);
    h.advance(1000);
    EXPECT_NEAR(icona(1).x, leftX() + 150, kTolleranza);
    // Two flings: one carries the strip 480 + 1830 at most, less than its length on a narrow screen.
    for (int volta = 0; volta < 2; ++volta) {
        trascina(leftX() + 700, kSottoIBadge, -60, 8);
        for (int f = 0; f < 70; ++f) {
            h.advance(1000.0 / 60);
            ASSERT_GE(offset(), limite - kTolleranza);
        }
    }
    EXPECT_NEAR(icona(30).x, rightX() - 150, kTolleranza);
}

INSTANTIATE_TEST_SUITE_P(Schermi, GalleriaSchermo,
                         ::testing::Values(std::pair{1280, 720}, std::pair{1024, 768}));

} // namespace
} // namespace velmi::test
