// Mutated save files fed to the readers: nothing crashes, and whatever a reader accepts lies in the ranges
// the game relies on.
#include "tests/core/documenti.h"

#include "core/archivio.h"
#include "core/formati.h"
#include "engine/random.h"

namespace velmi {
namespace {

// Applies one to eight random edits to s, each a replacement, insertion, deletion, truncation or
// repetition. Every choice is drawn from caso, so a given seed yields the same sequence of files
// on each run.
std::string muta(std::string s, engine::Random& caso) {
    // An array rather than a string literal, so that the zero byte is an ordinary entry and sizeof
    // gives exactly 13, with 12 the last index.
    const char alfabeto[] = {'0', '1', '3', '9', '-', '|', '@', '\xA7', '\0', 'x', ' ', '\xC3', '\xFF'};
    const int mosse = caso.integer(1, 8);
    for (int m = 0; m < mosse; ++m) {
        // An earlier edit may have emptied s, so position 0 stands in; insertion and substr accept
        // it there, while replacement and erasure are skipped.
        const int dove = s.empty() ? 0 : caso.integer(0, static_cast<int>(s.size()) - 1);
        const char c = caso.integer(0, 1) ? alfabeto[caso.integer(0, sizeof alfabeto - 1)]
                                          : static_cast<char>(caso.integer(0, 255));
        switch (caso.integer(0, 4)) {
        case 0:
            if (!s.empty()) s[dove] = c;
            break;
        case 1:
            s.insert(s.begin() + dove, c);
            break;
        case 2:
            if (!s.empty()) s.erase(dove, caso.integer(1, 12));
            break;
        case 3:
            s = s.substr(0, dove); // truncated
            break;
        default:
            s.insert(dove, s.substr(dove, caso.integer(1, 40))); // a repeated stretch
        }
    }
    return s;
}

// Takes both Progresso and Globali, whose tables share these field names. A failed ASSERT leaves
// only this function, so callers must look at HasFatalFailure before going on.
template <typename Tabella> void controllaIntervalli(const Tabella& p) {
    for (int w = 1; w <= kMondi; ++w) {
        for (int l = 1; l <= kLivelli; ++l) {
            ASSERT_GE(p.livelliStelle[w][l], 0);
            ASSERT_LE(p.livelliStelle[w][l], 3);
            ASSERT_GE(p.livelliPunti[w][l], 0);
        }
    }
    for (const int s : p.oggettiShop) {
        ASSERT_GE(s, -1);
        ASSERT_LE(s, 16);
    }
    for (const int c : p.badgeDati)
        ASSERT_GE(c, 0);
    ASSERT_GE(p.puntiMagia, 0);
}

void controllaProfili() {
    ASSERT_GE(G.bloccoAttuale, 1);
    ASSERT_LE(G.bloccoAttuale, 3);
    for (const auto& slot : G.blocco) {
        ASSERT_GE(slot.stato, 1);
        ASSERT_LE(slot.stato, 3);
    }
}

struct Semi {
    std::string lista, progresso;
};

Semi semi() {
    Progresso p;
    p.livelliStelle[1][1] = 3;
    p.livelliPunti[1][1] = 4200;
    p.oggettiShop = {{12, 0, -1, 16, -1, -1}};
    p.badgeDati[12] = 999;
    p.puntiMagia = 650;
    p.puntiStella = 3;
    // The first name is split after \x87 because the hex escape would otherwise take the following
    // a as one more digit.
    return {scriviBlocchi({{{{"\xC3\x87"
                              "a",
                              3},
                             {"Bo", 2},
                             {"", 1}}}}),
            scriviProgresso(p)};
}

TEST(FuzzFormati, MutatedFilesNeverCrashAndReadIntoValidRanges) {
    const Semi seme = semi();
    engine::Random caso(20261223);
    int accettati = 0;
    for (int giro = 0; giro < 20000; ++giro) {
        const std::string l = muta(seme.lista, caso);
        const std::string d = muta(seme.progresso, caso);
        if (const auto blocchi = leggiTestoBlocchi(l)) {
            for (const auto& slot : *blocchi) {
                ASSERT_GE(slot.stato, 1) << ::testing::PrintToString(l);
                ASSERT_LE(slot.stato, 3) << ::testing::PrintToString(l);
            }
        }
        if (const auto letto = leggiTestoProgresso(d)) {
            ++accettati;
            // A new Progresso each time, so values left by one accepted file cannot hide or cause
            // a failure in the next.
            Progresso p;
            applicaProgresso(*letto, p);
            controllaIntervalli(p);
            if (HasFatalFailure()) {
                ADD_FAILURE() << "progress " << ::testing::PrintToString(d);
                return;
            }
        }
    }
    // The mutations must leave some files whole enough to be read, or the test checks nothing.
    EXPECT_GT(accettati, 500);
}

using FuzzSalvataggi = DocumentiFreschi;

TEST_F(FuzzSalvataggi, MutatedFilesInTheDocumentsFolderLeaveAPlayableProfile) {
    const Semi seme = semi();
    engine::Random caso(7);
    for (int giro = 0; giro < 150; ++giro) {
        G = Globali{};
        // About one round in four keeps the list intact, with slot 1 in state 3, so that mutated
        // progress is also tried beside a good list.
        const std::string l = caso.integer(0, 3) ? muta(seme.lista, caso) : seme.lista;
        const std::string d = muta(seme.progresso, caso);
        // Only these two files are rewritten each round; anything else in the folder carries over
        // to the next.
        scrivi(kFileBlocchi, l);
        scrivi(nomeFileDati(1), d);
        leggiBlocchi();
        controllaIntervalli(G);
        controllaProfili();
        if (HasFatalFailure()) {
            ADD_FAILURE() << "list " << ::testing::PrintToString(l) << " progress "
                          << ::testing::PrintToString(d);
            return;
        }
    }
}

} // namespace
} // namespace velmi
