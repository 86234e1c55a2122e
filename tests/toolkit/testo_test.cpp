// Single-line and word-wrapped text, measured with the real game font.
#include "toolkit/testo.h"

#include "toolkit/base/stringhe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/toolkit/headless.h"

namespace velmi {
namespace {

// The single-line test reads the 2 back from the fill, so the components must arrive unscaled.
const engine::Color kBlu{2, 106, 176};

class TestoTest : public test::Headless {
  protected:
    // The runtime of the test runs on `piattaforma`.
    void su(const std::string& piattaforma) {
        // The old runtime goes before the new one is made. Call this before creating the text to
        // be measured, as the tests here do.
        rt.reset();
        rt = std::make_unique<engine::Runtime>(test::opzioniHeadless(piattaforma));
    }
    // The bounds give the centre of the object, so the top edge lies half a height above it: a
    // centre at 300 with height 40 gives 280.
    static double alto(const engine::DisplayObject& o) {
        const auto b = o.contentBounds();
        return b.y - b.height / 2;
    }
    static double sinistra(const engine::DisplayObject& o) {
        const auto b = o.contentBounds();
        return b.x - b.width / 2;
    }
    static double destra(const engine::DisplayObject& o) {
        const auto b = o.contentBounds();
        return b.x + b.width / 2;
    }
    // Keeps the order of the children, which the tests take as the lines from top to bottom. A
    // child that is not a Text would come out as a null pointer.
    static std::vector<std::shared_ptr<engine::Text>> righe(const engine::Group& blocco) {
        std::vector<std::shared_ptr<engine::Text>> out;
        for (const auto& c : blocco.children())
            out.push_back(std::dynamic_pointer_cast<engine::Text>(c));
        return out;
    }
};

TEST_F(TestoTest, SingleLineIsPlacedAlignedAndShiftedByPlatform) {
    const struct {
        const char* piattaforma;
        const char* allineamento;
        // At size 30 the shift is 20 - 15 = 5, so with y = 300 the top edge is expected at 275 on
        // Android and at 280 on Linux.
        double spostamento; // 20 - size / 2 off Android and Windows
    } casi[] = {
        {"Android", "center", 0}, {"Windows", "left", 0}, {"Linux", "right", 5}, {"iPhone OS", "center", 5}};
    for (const auto& c : casi) {
        su(c.piattaforma);
        // The input ends in a single Latin-1 byte, and the text must come out with the same letter
        // as two bytes of UTF-8.
        auto t = testoSingolaRiga("Citt\xE0", "EB Garamond", 600, 300, kBlu, c.allineamento, 30);
        SCOPED_TRACE(std::string(c.piattaforma) + " " + c.allineamento);
        EXPECT_EQ(t->text(), "Citt\xC3\xA0");
        // With no width the left edge, centre and right edge would coincide, and the alignment
        // checks could not tell them apart.
        ASSERT_GT(t->width(), 0);
        EXPECT_NEAR(alto(*t), 300 - 25 + c.spostamento, 1e-9);
        if (std::string(c.allineamento) == "right")
            EXPECT_NEAR(destra(*t), 600, 1e-9);
        else if (std::string(c.allineamento) == "left")
            EXPECT_NEAR(sinistra(*t), 600, 1e-9);
        else
            EXPECT_NEAR(t->contentBounds().x, 600, 1e-9);
        EXPECT_EQ(t->fill().r, 2);
    }
}

TEST_F(TestoTest, WrappedRightAlignedLinesEndAtXAndStayWithinTheWidth) {
    su("Android");
    const std::string testo = "Are you sure you want to leave the World of Velmi? Come on, you can do it.";
    auto blocco = testoMultiriga(testo, "EB Garamond", 700, 200, 300, kBlu, "right", "top", 30, 36);
    const auto linee = righe(*blocco);
    ASSERT_GE(linee.size(), 3u);
    std::string rimesse;
    for (std::size_t k = 0; k < linee.size(); ++k) {
        SCOPED_TRACE("line " + std::to_string(k + 1));
        EXPECT_NEAR(destra(*linee[k]), 700, 1e-9);
        EXPECT_LE(linee[k]->width(), 300);
        // The lines step by the 36 passed as the last argument, not by the font size: the tops are
        // expected at 190, 226, 262 and so on.
        EXPECT_NEAR(alto(*linee[k]), 200 - 25 + 30 / 2.0 + 36.0 * k, 1e-9);
        rimesse += (k ? " " : "") + linee[k]->text();
    }
    EXPECT_EQ(rimesse, testo); // no word lost or repeated
    // Each line is as full as it can be: its next word would not have fitted.
    for (std::size_t k = 0; k + 1 < linee.size(); ++k) {
        // Rebuilds the line with the first word of the following one, at the same size 30. The
        // loop stops before the last line, which has no next word to try.
        auto prova =
            engine::newText(nullptr, linee[k]->text() + " " + split(linee[k + 1]->text(), ' ')[0], 30);
        EXPECT_GT(prova->width(), 300) << linee[k]->text();
    }
}

TEST_F(TestoTest, WordWiderThanTheWrapWidthKeepsTheFirstLineToItself) {
    su("Android");
    // The first word alone is wider than the 120 allowed. It must overflow whole, neither cut nor
    // preceded by an empty line, and the remaining words wrap as usual below it.
    auto blocco = testoMultiriga("Supercalifragilistichespiralidoso e poi", "EB Garamond", 400, 100, 120,
                                 kBlu, "left", "top", 30, 40);
    const auto linee = righe(*blocco);
    ASSERT_EQ(linee.size(), 2u);
    EXPECT_EQ(linee[0]->text(), "Supercalifragilistichespiralidoso");
    EXPECT_GT(linee[0]->width(), 120);
    EXPECT_NEAR(sinistra(*linee[0]), 400, 1e-9);
    EXPECT_EQ(linee[1]->text(), "e poi");
    EXPECT_NEAR(sinistra(*linee[1]), 400, 1e-9);
}

TEST_F(TestoTest, VerticalAnchorPlacesTheBlockByItsHeight) {
    const struct {
        const char* piattaforma;
        const char* ancora;
        // The share of the block's height by which it moves up: none for top, half for middle, all
        // of it for bottom.
        double fattoreAltezza; // of -h
        double spostamento;
    } casi[] = {{"Android", "top", 0, 0},
                {"Android", "middle", 0.5, 0},
                {"Android", "bottom", 1, 0},
                {"Linux", "middle", 0.5, 0},
                {"Linux", "top", 0, 0}};
    for (const auto& c : casi) {
        su(c.piattaforma);
        const double size = 40;
        auto blocco = testoMultiriga("Do you want to delete your profile? You will lose it for good.",
                                     "EB Garamond", 595, 320, 400, kBlu, "center", c.ancora, size, 40);
        SCOPED_TRACE(std::string(c.piattaforma) + " " + c.ancora);
        const auto linee = righe(*blocco);
        // With a single line the block's height would be just that line's, and the anchors would
        // not be tested on wrapped text.
        ASSERT_GE(linee.size(), 2u);
        // Measured from the top of the first line to the bottom of the last as drawn, so the check
        // does not depend on how many lines the font produces.
        const double h = (alto(*linee.back()) + linee.back()->height()) - alto(*linee.front());
        // At size 40 this is 20 - 20 = 0, so Linux is expected to place the block exactly where
        // Android does.
        const double piattaforma = std::string(c.piattaforma) == "Linux" ? 20 - size / 2 : 0;
        // For "top" this gives 320 - 25 + 20 = 315. With a block 80 high, "middle" would give 275
        // and "bottom" 235.
        EXPECT_NEAR(alto(*linee.front()), 320 - 25 - c.fattoreAltezza * h + size / 2 + piattaforma, 1e-9);
        for (const auto& l : linee)
            EXPECT_NEAR(l->contentBounds().x, 595, 1e-9);
    }
}

} // namespace
} // namespace velmi
