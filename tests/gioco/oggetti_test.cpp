// Magic objects in a level, used the way a player does: a tap on the slot's icon, then for objects 1 to 10 a
// tap on the field. What the slots show, what each object does, what is saved.
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "core/archivio.h"
#include "core/globali.h"
#include "screens/gioco/oggetti.h"
#include "screens/gioco/pausa.h"
#include "tests/gioco/livello.h"

namespace velmi::test {
namespace {

using namespace velmi::gioco;

using Slot = Uno<int, kSlot>;

// Zero-pads the object number to four digits: 3 gives "image/shop/shop_oggetti0003.png". That is
// 31 characters plus the terminator, so the 48-byte buffer has room.
std::string icona(int k) {
    char nome[48];
    std::snprintf(nome, sizeof nome, "image/shop/shop_oggetti%04d.png", k);
    return nome;
}

// Asks for both signs of life, a place in the level's list and no removal mark, so a piece that
// has one without the other counts as gone.
bool inCampo(const StatoLivello& s, const PezzoPtr& p) {
    return std::find(s.pezzi.begin(), s.pezzi.end(), p) != s.pezzi.end() && !p->rimosso();
}

// The slots as the active profile's progress file holds them: read back over a spoiled copy in memory.
Slot slotSalvati() {
    // The 99s are there so that a read which leaves the slots alone shows up as 99s, not as the
    // right values left over in memory. Only the slots are put back afterwards; the rest of `G`
    // stays as leggiDati leaves it.
    const Slot inMemoria = G.oggettiShop;
    G.oggettiShop.fill(99);
    leggiDati(G.bloccoAttuale);
    const Slot letti = G.oggettiShop;
    G.oggettiShop = inMemoria;
    return letti;
}

// Reads the raw bytes, so two calls can be compared for any change at all in the progress file,
// not just in the slots. A file that cannot be opened gives an empty string.
std::string fileDati(const Livello& l) {
    std::ifstream in(l.h.documents() / nomeFileDati(G.bloccoAttuale), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A level with its field cleared and these slots drawn.
void preparaSlot(Livello& l, const Slot& slot) {
    // The field is stilled first, which also takes every piece off: tests must lay their pieces
    // after this call. The last line empties the sound log, so the next suoni() tells only what
    // the test itself caused.
    l.campoFermo();
    G.oggettiShop = slot;
    disegnaSlot(l.s());
    l.suoni();
}

// Slots count from 1. The position comes from the sprite on show, so disegnaSlot must have run and
// the tests hold no slot coordinates of their own.
void tappaSlot(Livello& l, int i) {
    l.h.tap(l.s().slot[i]->x, l.s().slot[i]->y);
}

// The six values cover the three states of a slot: an object number (3, 16), empty (0) and locked
// (-1). Empty and filled slots share frame 2, locked ones have frame 1, and only an object number
// brings an icon.
TEST(Slot, ShowTheirFrameAndTheObjectsIconAtHalfScale) {
    Livello l(1, 2);
    preparaSlot(l, Slot{{3, 0, -1, 16, 0, -1}});
    auto& s = l.s();
    // This array counts from 0 while the slots count from 1, hence the `i - 1`: slot 3, locked,
    // reads cornici[2], which is 1.
    const int cornici[] = {2, 2, 1, 2, 2, 1};
    for (int i = 1; i <= kSlot; ++i)
        EXPECT_EQ(s.slot[i]->frame(), cornici[i - 1]) << "slot " << i;
    EXPECT_EQ(s.slot[1]->path(), "image/gioco/gioco_slot0002.png");
    EXPECT_EQ(s.slot[3]->path(), "image/gioco/gioco_slot0001.png");
    // Slots 1-3 in the upper row from left to right, 4-6 below.
    EXPECT_LT(s.slot[1]->x, s.slot[2]->x);
    EXPECT_LT(s.slot[2]->x, s.slot[3]->x);
    EXPECT_DOUBLE_EQ(s.slot[4]->x, s.slot[1]->x);
    EXPECT_GT(s.slot[4]->y, s.slot[1]->y);

    // Counts by the common start of the path rather than by exact names, so a stray icon for a 0
    // or a -1 would be caught too.
    int icone = 0;
    for (const auto& o : l.h.objects())
        if (o["image"].get<std::string>().rfind("image/shop/shop_oggetti", 0) == 0) ++icone;
    EXPECT_EQ(icone, 2);
    // Pairs of object and slot: object 3 sits in slot 1 and object 16 in slot 4, each centred on
    // its slot, 60 wide and open to touch.
    for (auto [k, i] : {std::pair{3, 1}, std::pair{16, 4}}) {
        const auto o = l.h.findImage(icona(k));
        ASSERT_TRUE(o.has_value()) << k;
        EXPECT_NEAR((*o)["x"].get<double>(), s.slot[i]->x, 0.01);
        EXPECT_NEAR((*o)["y"].get<double>(), s.slot[i]->y, 0.01);
        EXPECT_NEAR((*o)["width"].get<double>(), 60, 0.01);
        EXPECT_TRUE((*o)["touch"].get<bool>());
    }
    EXPECT_EQ(l.h.contractErrors(), 0);
}

// Objects 11-16 act at once.
struct CasoSubito {
    // `verifica` runs last in each case, after the common checks on sound, slot and saved file, so
    // it is free to move time on.
    int oggetto;
    std::function<void(Livello&)> verifica;
};

// Each case builds its own level, so the counters one object sets cannot leak into the next.
// Effects are read straight from the level state: object 13 must leave secondiMulticolore at 10,
// object 14 at 20.
TEST(Oggetti, ImmediateObjectsActAtOnceAndEmptyTheirSlot) {
    const std::vector<CasoSubito> casi = {
        {11, [](Livello& l) { EXPECT_EQ(l.s().tempoRimasto, 150); }},
        {12, [](Livello& l) { EXPECT_EQ(l.s().tempoRimasto, 180); }},
        {13, [](Livello& l) { EXPECT_EQ(l.s().secondiMulticolore, 10); }},
        {14, [](Livello& l) { EXPECT_EQ(l.s().secondiMulticolore, 20); }},
        {15, [](Livello& l) { EXPECT_EQ(l.s().secondiStopCaduta, 30); }},
        {16,
         [](Livello& l) {
             EXPECT_EQ(G.badgeDati[30], 1);
             EXPECT_TRUE(G.badge[30]);
             EXPECT_TRUE(l.s().finito);
             l.h.advance(1500);
             // An ASSERT inside a lambda leaves only the lambda. Here it keeps arrivi[0] from
             // being read when nothing arrived, while the loop over the cases goes on.
             ASSERT_EQ(l.arrivi.size(), 1u);
             EXPECT_EQ(l.arrivi[0].schermata, "finale");
             EXPECT_EQ(l.arrivi[0].punteggio, 1000);
         }},
    };
    for (const CasoSubito& c : casi) {
        SCOPED_TRACE("object " + std::to_string(c.oggetto));
        Livello l(1, 2);
        preparaSlot(l, Slot{{c.oggetto, 0, -1, -1, -1, -1}});
        tappaSlot(l, 1);
        const auto suoni = l.suoni(); // object 16 also ends the level: the switch plays its bubbles
        ASSERT_FALSE(suoni.empty());
        // Checks the first sound and how often it comes, not the whole list, because object 16
        // adds sounds of its own behind it.
        EXPECT_EQ(suoni.front(), 10);
        EXPECT_EQ(std::count(suoni.begin(), suoni.end(), 10), 1);
        EXPECT_EQ(G.oggettiShop[1], 0);
        EXPECT_FALSE(l.h.findImage(icona(c.oggetto)).has_value());
        EXPECT_EQ(l.s().oggettoArmato, 0);
        // Compares the file before `verifica`, whose case for object 16 runs on to the results
        // screen: the emptied slot must be saved by the use itself, not by the end of the level.
        EXPECT_EQ(slotSalvati(), (Slot{{0, 0, -1, -1, -1, -1}}));
        c.verifica(l);
        EXPECT_EQ(l.h.contractErrors(), 0);
    }
}

// Object 16 makes the level a passed one: a lower score rises to 1000, a higher one is kept.
TEST(Oggetti, ObjectSixteenRaisesTheScoreToOneThousandAndKeepsAHigherOne) {
    // Each pair is the score before and the score handed on. 999 lies just under the limit and
    // must rise by one to 1000; 2500 lies above it and must come through unchanged.
    for (const auto& [prima, consegnato] :
         {std::pair{0, 1000}, std::pair{999, 1000}, std::pair{2500, 2500}}) {
        SCOPED_TRACE(prima);
        Livello l(1, 2);
        preparaSlot(l, Slot{{16, 0, -1, -1, -1, -1}});
        // Set after the level is built and just before the use, so this is the score object 16
        // finds.
        G.punteggio = prima;
        tappaSlot(l, 1);
        l.h.advance(1500);
        ASSERT_EQ(l.arrivi.size(), 1u);
        EXPECT_EQ(l.arrivi[0].punteggio, consegnato);
    }
}

// Objects 1-10 wait for a tap on the field; each case lays out its field and says what the tap at (700, 350)
// must leave.
struct CasoTap {
    // `campo` lays pieces and pushes them into the vector; `verifica` gets the same vector and
    // tells pieces apart by index, so the order of laying is part of each case. `suoni` is the
    // exact list expected from the field tap alone.
    int oggetto;
    std::vector<int> suoni;
    std::function<void(Livello&, std::vector<PezzoPtr>&)> campo;
    std::function<void(Livello&, const std::vector<PezzoPtr>&)> verifica;
};

// Pieces stand 80 apart at y 570; seven of them run from x 420 to x 900. Index order is laying
// order, which restanoDa and disgelatiDa depend on.
void fila(Livello& l, std::vector<PezzoPtr>& v, int tipo, int n) {
    for (int i = 0; i < n; ++i)
        v.push_back(l.metti(0, tipo, 420 + 80 * i, 570)); // oldest on the left
}

// Everything before index `primoTolto` must still be there and everything from it on must be gone.
// With 7 pieces and 2, pieces 0 and 1 stay and the five newest go; with 0 the whole row goes.
void restanoDa(Livello& l, const std::vector<PezzoPtr>& v, std::size_t primoTolto) {
    for (std::size_t i = 0; i < v.size(); ++i)
        EXPECT_EQ(inCampo(l.s(), v[i]), i < primoTolto) << "piece " << i;
}

// The same split as restanoDa, but a thawed piece stays in place and only changes kind, so the
// test reads `tipo` and not whether the piece is in the field.
void disgelatiDa(const std::vector<PezzoPtr>& v, std::size_t primo) {
    for (std::size_t i = 0; i < v.size(); ++i)
        EXPECT_EQ(v[i]->tipo, i < primo ? kGhiacciato : kNormale) << "piece " << i;
}

TEST(Oggetti, TapObjectsApplyAtTheTappedPoint) {
    const double x = 700, y = 350;
    // Pieces at the offsets `colpiti` go, those at `salvi` stay, 5 points each.
    const auto area = [x, y](int oggetto, int suono, std::vector<engine::Vec2> colpiti,
                             std::vector<engine::Vec2> salvi) {
        // Pieces to be hit come first in `tutti`, so in the check index `i < n` means hit and the
        // rest must remain. Three hits at 5 points with multiplier 1 make 15.
        const std::size_t n = colpiti.size();
        std::vector<engine::Vec2> tutti = colpiti;
        tutti.insert(tutti.end(), salvi.begin(), salvi.end());
        return CasoTap{oggetto,
                       {suono},
                       [tutti, x, y](Livello& l, std::vector<PezzoPtr>& v) {
                           for (const auto& d : tutti)
                               v.push_back(l.metti(0, kNormale, x + d.x, y + d.y));
                       },
                       [n](Livello& l, const std::vector<PezzoPtr>& v) {
                           for (std::size_t i = 0; i < v.size(); ++i)
                               EXPECT_EQ(inCampo(l.s(), v[i]), i >= n) << "piece " << i;
                           EXPECT_EQ(G.punteggio, 5 * static_cast<int>(n));
                       }};
    };
    // `restano` is how many of the seven rocks are left: 6, 2 and 0 for objects 1, 2 and 3. They
    // take one, five and all seven, worth 5, 25 and 35 points, newest first and wherever the tap
    // lands.
    const auto rocce = [](int oggetto, std::size_t restano) {
        return CasoTap{oggetto,
                       {11},
                       [](Livello& l, std::vector<PezzoPtr>& v) { fila(l, v, kRoccia, 7); },
                       [restano](Livello& l, const std::vector<PezzoPtr>& v) {
                           restanoDa(l, v, restano);
                           EXPECT_EQ(G.punteggio, 5 * static_cast<int>(7 - restano));
                       }};
    };
    // Ice follows the same counts as the rocks, one, five and seven, but nothing leaves the field:
    // seven pieces remain and the score stays 0.
    const auto ghiaccio = [](int oggetto, int suono, std::size_t restano) {
        return CasoTap{oggetto,
                       {suono},
                       [](Livello& l, std::vector<PezzoPtr>& v) { fila(l, v, kGhiacciato, 7); },
                       [restano](Livello& l, const std::vector<PezzoPtr>& v) {
                           disgelatiDa(v, restano);
                           EXPECT_EQ(l.s().pezzi.size(), 7u);
                           EXPECT_EQ(G.badgeDati[13], 0) << "a thaw by an object counts nothing";
                           EXPECT_EQ(G.punteggio, 0);
                       }};
    };
    // The offsets pin down the reach of each object. Object 7 hits at 100 and about 122 from the
    // tap and spares 151; object 8 hits at about 283 and spares 301. Object 9 works along the row
    // and column of the tap: it takes a piece 250 straight down but spares one at (60, 120), which
    // is much nearer.
    const std::vector<CasoTap> casi = {
        rocce(1, 6),
        rocce(2, 2),
        rocce(3, 0),
        ghiaccio(4, 13, 6),
        ghiaccio(5, 14, 2),
        ghiaccio(6, 15, 0),
        area(7, 6, {{100, 0}, {-70, 100}}, {{151, 0}, {0, -200}}),
        area(8, 7, {{250, 0}, {-200, 200}}, {{0, 301}, {-350, 0}}),
        area(9, 8, {{0, 250}, {-250, 0}, {0, -120}}, {{150, 150}, {60, 120}}),
        {10,
         {7},
         [x, y](Livello& l, std::vector<PezzoPtr>& v) {
             // All but one of these pieces have shape 3, so that what decides is the kind of each
             // piece as well as its shape.
             v.push_back(l.metti(3, kNormale, x + 10, y));   // under the finger
             v.push_back(l.metti(3, kGhiacciato, 450, 570)); // its shape elsewhere
             v.push_back(l.metti(3, kBomba2, 900, 570));
             v.push_back(l.metti(0, kNormale, 550, 570));      // another shape
             v.push_back(l.metti(3, kMulticolore, x - 15, y)); // a wildcard under the finger sets nothing off
             v.push_back(l.metti(3, kRoccia, 650, 570));
         },
         [](Livello& l, const std::vector<PezzoPtr>& v) {
             // Normal, frozen and bomb pieces of shape 3 go. Index 3 has another shape; the
             // wildcard and the rock have shape 3 yet stay. Three pieces at 5 points give the 15
             // below.
             const bool tolti[] = {true, true, true, false, false, false};
             for (std::size_t i = 0; i < v.size(); ++i)
                 EXPECT_EQ(inCampo(l.s(), v[i]), !tolti[i]) << "piece " << i;
             EXPECT_EQ(G.punteggio, 15);
         }},
    };
    for (const CasoTap& c : casi) {
        SCOPED_TRACE("object " + std::to_string(c.oggetto));
        Livello l(7, 3); // multiplier 1
        preparaSlot(l, Slot{{c.oggetto, -1, -1, -1, -1, -1}});
        std::vector<PezzoPtr> v;
        // Must come after preparaSlot, which clears the field, and before the slot is tapped, so
        // the object is armed over a finished layout.
        c.campo(l, v);
        tappaSlot(l, 1);
        EXPECT_EQ(l.s().oggettoArmato, c.oggetto);
        EXPECT_EQ(l.suoni(), std::vector<int>{10});
        // The object is spent when it is armed, not when it is applied: the slot is already 0 in
        // the file while the field tap is still to come.
        EXPECT_EQ(slotSalvati(), (Slot{{0, -1, -1, -1, -1, -1}}));
        // Armed: the sparkles run over the field until the tap.
        l.h.advance(200);
        // Sparkles must keep inside the field's borders `a` and `b` with a margin of about 75 on
        // both sides, wherever chance puts them.
        const auto scintille = l.h.findImages("image/gioco/plin.png");
        EXPECT_GE(scintille.size(), 5u);
        for (const auto& o : scintille) {
            EXPECT_GT(o["x"].get<double>(), l.s().a + 75);
            EXPECT_LT(o["x"].get<double>(), l.s().b - 74);
        }
        // Arming alone scores nothing, so the points `verifica` reads can only come from the field
        // tap.
        EXPECT_EQ(G.punteggio, 0);

        l.h.tap(x, y);
        // Sound 10 was already drained by the check after arming, so the list here holds just what
        // applying the object played.
        EXPECT_EQ(l.suoni(), c.suoni);
        EXPECT_EQ(l.s().oggettoArmato, 0);
        c.verifica(l, v);
        // The sparkles stop and the last ones fade.
        l.h.advance(700);
        EXPECT_TRUE(l.h.findImages("image/gioco/plin.png").empty());
        // The next tap does nothing more.
        const int punti = G.punteggio;
        // A repeat at the same point shows that the object was disarmed: no sound, and the score
        // stays as it was.
        l.h.tap(x, y);
        EXPECT_TRUE(l.suoni().empty());
        EXPECT_EQ(G.punteggio, punti);
        EXPECT_EQ(l.h.contractErrors(), 0);
    }
}

// The only piece stands at (500, 570), far from the tap at (800, 300), so object 10 finds no shape
// to match. It is still disarmed and its slot stays empty: a miss gives nothing back.
TEST(Oggetti, ObjectTenOnEmptySpaceDoesNothingAndIsSpent) {
    Livello l(7, 3);
    preparaSlot(l, Slot{{10, -1, -1, -1, -1, -1}});
    auto p = l.metti(3, kNormale, 500, 570);
    tappaSlot(l, 1);
    l.suoni();
    l.h.tap(800, 300);
    EXPECT_TRUE(l.suoni().empty());
    EXPECT_TRUE(inCampo(l.s(), p));
    EXPECT_EQ(l.s().oggettoArmato, 0);
    EXPECT_EQ(G.oggettiShop[1], 0);
}

// Uses that must change nothing: no sound, nothing armed, the slots and the progress file as they were.
struct CasoNulla {
    // `usa` is the single act under test; the checks after it are the same for all cases.
    const char* nome;
    Slot slot;
    std::function<void(Livello&)> usa;
};

// In all cases slot 1 is empty, slot 2 holds object 7 and slot 3 is locked. The direct calls to
// usaOggetto reach what a tap cannot: an object that does not match the slot, and slot 7, one past
// the last.
TEST(Oggetti, UsesThatDoNothing) {
    const std::vector<CasoNulla> casi = {
        {"a tap on an empty slot", Slot{{0, 7, -1, -1, -1, -1}}, [](Livello& l) { tappaSlot(l, 1); }},
        {"a tap on a locked slot", Slot{{0, 7, -1, -1, -1, -1}}, [](Livello& l) { tappaSlot(l, 3); }},
        {"a use of an empty slot", Slot{{0, 7, -1, -1, -1, -1}}, [](Livello& l) { usaOggetto(l.s(), 1, 7); }},
        {"a use naming another object", Slot{{0, 7, -1, -1, -1, -1}},
         [](Livello& l) { usaOggetto(l.s(), 2, 12); }},
        {"a slot out of range", Slot{{0, 7, -1, -1, -1, -1}}, [](Livello& l) { usaOggetto(l.s(), 7, 7); }},
        {"a tap while paused", Slot{{0, 7, -1, -1, -1, -1}},
         [](Livello& l) {
             // The lock is lifted again inside the case, so a tap that had merely been put off
             // would still show in the checks that follow.
             bloccaInput();
             tappaSlot(l, 2);
             sbloccaInput();
         }},
        {"a drag that ends on the icon", Slot{{0, 7, -1, -1, -1, -1}},
         [](Livello& l) {
             // The finger goes down on the field and comes up on the icon: a release over a slot
             // is not a use unless the touch began there.
             l.h.touch(engine::TouchEvent::Began, 700, 300);
             l.h.touch(engine::TouchEvent::Moved, l.s().slot[2]->x, l.s().slot[2]->y);
             l.h.touch(engine::TouchEvent::Ended, l.s().slot[2]->x, l.s().slot[2]->y);
         }},
    };
    for (const CasoNulla& c : casi) {
        SCOPED_TRACE(c.nome);
        Livello l(2, 3);
        preparaSlot(l, c.slot);
        // Taken after the slots are laid out and before the use, so any difference later was
        // written by the use.
        const std::string file = fileDati(l);
        c.usa(l);
        // Gives sparkles time to appear if something had been armed by mistake; without it their
        // absence would prove little.
        l.h.advance(100);
        EXPECT_TRUE(l.suoni().empty());
        EXPECT_EQ(l.s().oggettoArmato, 0);
        EXPECT_EQ(G.oggettiShop, c.slot);
        EXPECT_EQ(fileDati(l), file);
        EXPECT_TRUE(l.h.findImages("image/gioco/plin.png").empty());
        EXPECT_EQ(l.h.contractErrors(), 0);
    }
}

TEST(Oggetti, ArmingASecondObjectReplacesTheFirst) {
    Livello l(7, 3);
    preparaSlot(l, Slot{{7, 1, -1, -1, -1, -1}});
    auto& s = l.s();
    // 60 to the right of the coming tap, well within object 7's reach. It would go if object 7
    // were still armed, while object 1 takes the rock from anywhere.
    auto normale = l.metti(0, kNormale, 760, 350);
    auto roccia = l.metti(0, kRoccia, 500, 570);
    tappaSlot(l, 1);
    tappaSlot(l, 2); // this release belongs to the slot: object 7 does not go off there
    // Two arming sounds and no 6, the sound of object 7: replacing an armed object does not set it
    // off.
    EXPECT_EQ(l.suoni(), (std::vector<int>{10, 10}));
    EXPECT_EQ(s.oggettoArmato, 1);
    EXPECT_EQ(G.oggettiShop, (Slot{{0, 0, -1, -1, -1, -1}}));
    l.h.tap(700, 350);
    EXPECT_EQ(l.suoni(), std::vector<int>{11});
    EXPECT_FALSE(inCampo(s, roccia));
    EXPECT_TRUE(inCampo(s, normale)) << "object 7 was spent without effect";
    EXPECT_EQ(l.h.contractErrors(), 0);
}

TEST(Oggetti, ATapDuringAPauseLeavesTheObjectArmed) {
    Livello l(7, 3);
    preparaSlot(l, Slot{{8, -1, -1, -1, -1, -1}});
    auto& s = l.s();
    auto p = l.metti(0, kNormale, 700, 350);
    tappaSlot(l, 1);
    l.suoni();
    bloccaInput(); // as the pause pop-up holds it
    l.h.tap(700, 350);
    // Long enough for sparkles already in flight to fade, so an empty field here means that no new
    // ones are made while input is held.
    l.h.advance(700);
    EXPECT_TRUE(inCampo(s, p));
    EXPECT_EQ(s.oggettoArmato, 8);
    EXPECT_TRUE(l.h.findImages("image/gioco/plin.png").empty()) << "no sparkles under a pause";
    sbloccaInput();
    l.h.advance(100);
    EXPECT_FALSE(l.h.findImages("image/gioco/plin.png").empty());
    l.h.tap(700, 350);
    // The same tap that was ignored under the lock now works, with object 8's sound 7: the pause
    // only delayed it.
    EXPECT_FALSE(inCampo(s, p));
    EXPECT_EQ(l.suoni(), std::vector<int>{7});
}

TEST(Oggetti, ThePausePopUpNeitherAppliesNorDropsTheArmedObject) {
    Livello l(7, 3);
    preparaSlot(l, Slot{{8, -1, -1, -1, -1, -1}});
    auto& s = l.s();
    // Pieces all over the field, so an explosion anywhere would take some.
    std::vector<PezzoPtr> v;
    // Eight pieces, 90 apart, from a + 80 to a + 710. Only their number is compared later, so it
    // does not matter which of them an explosion would take.
    for (int i = 0; i < 8; ++i)
        v.push_back(l.metti(0, kNormale, s.a + 80 + 90 * i, 560));
    tappaSlot(l, 1);
    l.suoni();
    ASSERT_TRUE(l.h.tapImage("image/gioco/gioco_pausa.png"));
    ASSERT_TRUE(popUpPausaAperto(s));
    EXPECT_EQ(s.oggettoArmato, 8);
    // Its buttons: the leave question, left unanswered, then resume.
    ASSERT_TRUE(l.h.tapImage("image/gioco/gioco_pausa_tasti0002.png")); // the leave question
    ASSERT_TRUE(l.h.tapImage("image/gioco/gioco_pausa_tasti0003.png")); // resume
    l.h.advance(200);
    EXPECT_FALSE(popUpPausaAperto(s));
    EXPECT_EQ(s.oggettoArmato, 8);
    EXPECT_EQ(s.pezzi.size(), v.size());
    EXPECT_TRUE(l.h.findImages(icona(8)).empty());
    const auto suoni = l.suoni();
    // Sound 7 is object 8's explosion. The pop-up's buttons may add sounds of their own, so only
    // this one is counted.
    EXPECT_EQ(std::count(suoni.begin(), suoni.end(), 7), 0);
    // The next tap on the field applies it.
    l.h.tap(s.a + 80 + 90 * 3, 560);
    // The tap falls on the fourth piece, at a + 350, so at least that one must go.
    EXPECT_LT(s.pezzi.size(), v.size());
    EXPECT_EQ(s.oggettoArmato, 0);
    EXPECT_EQ(l.h.contractErrors(), 0);
}

TEST(Oggetti, ArmedObjectIsLostWithTheLevel) {
    Livello l(7, 3);
    preparaSlot(l, Slot{{9, -1, -1, -1, -1, -1}});
    tappaSlot(l, 1);
    l.h.advance(200);
    // Clears the level while object 9 is armed. The sparkles must stop, the arming must be
    // dropped, and the slot stays 0 because the object was spent when armed.
    rimuoviTutto(l.s());
    l.h.advance(700);
    EXPECT_TRUE(l.h.findImages("image/gioco/plin.png").empty());
    EXPECT_EQ(l.s().oggettoArmato, 0);
    EXPECT_EQ(G.oggettiShop[1], 0);
    EXPECT_EQ(l.h.contractErrors(), 0);
}

// New pieces from the spawn tick since `da`.
std::vector<int> tipiNuovi(const StatoLivello& s, std::size_t da) {
    // Rests on new pieces being added at the end of the list, with none taken out since `da` was
    // noted; a removal would shift the indices. With nothing new the result is empty.
    std::vector<int> t;
    for (std::size_t i = da; i < s.pezzi.size(); ++i)
        t.push_back(s.pezzi[i]->tipo);
    return t;
}

TEST(EffettiATempo, ObjectThirteenInWorldOneMakesEveryNewPieceAWildcardForTenSeconds) {
    Livello l(1, 2);
    auto& s = l.s();
    // Set by hand instead of through preparaSlot, because the timed effects need the field
    // running: campoFermo would stop the spawning that is being watched.
    G.oggettiShop = Slot{{13, -1, -1, -1, -1, -1}};
    disegnaSlot(s);
    tappaSlot(l, 1);
    std::size_t da = s.pezzi.size();
    // 8.5 seconds stay inside the effect's ten. The next 1.5 bring the counter to 0, and `da` is
    // taken again after them, so pieces born around the change belong to neither sample.
    l.h.advance(8500);
    const auto durante = tipiNuovi(s, da);
    EXPECT_GE(durante.size(), 5u);
    for (int t : durante)
        EXPECT_EQ(t, kMulticolore);
    l.h.advance(1500);
    EXPECT_EQ(s.secondiMulticolore, 0);
    da = s.pezzi.size();
    l.h.advance(6000);
    const auto dopo = tipiNuovi(s, da);
    EXPECT_GE(dopo.size(), 3u);
    for (int t : dopo)
        EXPECT_EQ(t, kNormale);
}

TEST(EffettiATempo, ObjectFifteenAfterThirteenStopsSpawningForThirtySeconds) {
    Livello l(1, 2);
    auto& s = l.s();
    G.oggettiShop = Slot{{13, 15, -1, -1, -1, -1}};
    disegnaSlot(s);
    tappaSlot(l, 1);
    tappaSlot(l, 2);
    const int cadute = s.contaCadute;
    const std::size_t pezzi = s.pezzi.size();
    // Both counters run together: at 11 seconds the wildcards have run out unseen. At 29 still
    // nothing has fallen, and at 32.5 spawning is back, with normal pieces only.
    l.h.advance(11000);
    EXPECT_EQ(s.secondiMulticolore, 0) << "ran out while nothing fell";
    l.h.advance(18000);
    EXPECT_EQ(s.contaCadute, cadute);
    EXPECT_EQ(s.pezzi.size(), pezzi);
    l.h.advance(3500);
    EXPECT_GT(s.contaCadute, cadute);
    for (int t : tipiNuovi(s, pezzi))
        EXPECT_EQ(t, kNormale);
}

TEST(EffettiATempo, TheEffectClockRunsOnDuringAPause) {
    Livello l(1, 2);
    auto& s = l.s();
    s.secondiStopCaduta = 30;
    s.secondiMulticolore = 3;
    sospendiGioco(s);
    l.h.advance(5000);
    // Five seconds off 30 leave 25, or 24 if one more tick falls in. The wildcard counter began at
    // 3 and must stop at 0 rather than go below.
    EXPECT_GE(s.secondiStopCaduta, 24);
    EXPECT_LE(s.secondiStopCaduta, 25);
    EXPECT_EQ(s.secondiMulticolore, 0);
    // A second use sets the counter again, also while it runs.
    s.secondiMulticolore = 20;
    G.oggettiShop = Slot{{13, -1, -1, -1, -1, -1}};
    disegnaSlot(s);
    riprendiGioco(s);
    tappaSlot(l, 1);
    // A use sets the counter instead of adding to it: 20 becomes 10, even though that shortens the
    // effect.
    EXPECT_EQ(s.secondiMulticolore, 10);
}

TEST(EffettiATempo, ObjectElevenWithThreeSecondsLeft) {
    Livello l(1, 2);
    auto& s = l.s();
    l.campoFermo();
    s.tempoRimasto = 5;
    // campoFermo stopped everything, and only the countdown is started again, so no falling or
    // spawning disturbs the field while time runs.
    l.rt().resumeTimer(s.timerRovescia);
    l.h.advance(2000); // the clock reached 4 and started the final flashes, then 3
    ASSERT_EQ(s.tempoRimasto, 3);
    // Kept to tell the first flashes from later ones: a different value after the clock passes 4
    // again means they were started anew.
    const auto primoLampo = s.biancoFadeFine;
    ASSERT_TRUE(primoLampo);
    G.oggettiShop = Slot{{11, -1, -1, -1, -1, -1}};
    disegnaSlot(s);
    usaOggetto(s, 1, 11);
    EXPECT_EQ(s.tempoRimasto, 33);
    l.h.advance(1000);
    EXPECT_EQ(s.tempoRimasto, 32);
    // 33 less the second above and these 28 leaves 4, the value at which the flashes begin. The
    // three seconds left before the object are long past, yet no results screen has opened.
    l.h.advance(28000);
    EXPECT_EQ(s.tempoRimasto, 4);
    EXPECT_NE(s.biancoFadeFine, primoLampo) << "the flashes come again";
    EXPECT_TRUE(l.arrivi.empty());
    EXPECT_EQ(l.h.contractErrors(), 0);
}

TEST(Tesoro, FillsTheFirstEmptySlotAndSaves) {
    Livello l(2, 16);
    preparaSlot(l, Slot{{0, 5, -1, -1, -1, -1}});
    auto& s = l.s();
    l.metti(0, kNormale, 600, 400);
    l.metti(0, kTesoro, 680, 400);
    l.metti(0, kNormale, 760, 400);
    l.trascina({{600, 400}, {680, 400}, {760, 400}});
    // The object is drawn by chance, so it is read from the slot and the later checks are made
    // against it.
    const int k = G.oggettiShop[1];
    // No stars stored: only the objects that need no unlocking.
    EXPECT_TRUE((std::set<int>{11, 12, 15, 16}.count(k))) << k;
    EXPECT_EQ(G.oggettiShop[2], 5);
    EXPECT_EQ(G.badgeDati[27], 1);
    EXPECT_EQ(slotSalvati(), (Slot{{k, 5, -1, -1, -1, -1}}));
    EXPECT_EQ(s.iconeSlot[1]->isRemoved(), false);
    // The balloon shows the object it gave, 10 above its centre.
    const auto ballon = l.h.findImage("image/gioco/gioco_ballon0001.png");
    ASSERT_TRUE(ballon.has_value());
    std::vector<nlohmann::json> icone = l.h.findImages(icona(k));
    ASSERT_EQ(icone.size(), 2u); // the slot's and the balloon's
    l.h.advance(300);
    const auto b = l.h.findImage("image/gioco/gioco_ballon0001.png");
    icone = l.h.findImages(icona(k));
    ASSERT_TRUE(b.has_value());
    const auto sulBallon = std::find_if(icone.begin(), icone.end(), [](const nlohmann::json& o) {
        // Two copies of the same icon are on show; the balloon's is the one at x 680, where the
        // treasure stood.
        return std::abs(o["x"].get<double>() - 680) < 2;
    });
    ASSERT_NE(sulBallon, icone.end());
    EXPECT_NEAR((*sulBallon)["y"].get<double>(), (*b)["y"].get<double>() - 10, 1);
    EXPECT_NEAR((*sulBallon)["width"].get<double>(), 60, 1);
    EXPECT_NEAR((*b)["y"].get<double>(), 400 - 75, 1);
    // With the 300 above this makes 1.6 seconds, by which time the balloon must be gone.
    l.h.advance(1300);
    EXPECT_FALSE(l.h.findImage("image/gioco/gioco_ballon0001.png").has_value());
    EXPECT_EQ(l.h.contractErrors(), 0);
}

TEST(Tesoro, WithNoEmptySlotGivesThreeHundredPoints) {
    Livello l(2, 16); // multiplier 2.5
    preparaSlot(l, Slot{{4, 5, -1, -1, -1, -1}});
    l.metti(0, kNormale, 600, 400);
    l.metti(0, kTesoro, 680, 400);
    l.metti(0, kNormale, 760, 400);
    l.trascina({{600, 400}, {680, 400}, {760, 400}});
    // The multiplier of 2.5 turns the 300 points into 750; the other 75 are the 30 points of the
    // three-piece move times 2.5. The locked slots (-1) do not count as empty.
    EXPECT_EQ(G.punteggio, 75 + 750);
    EXPECT_EQ(G.oggettiShop, (Slot{{4, 5, -1, -1, -1, -1}}));
    EXPECT_TRUE(l.h.findImage("image/gioco/gioco_ballon0003.png").has_value());
    EXPECT_FALSE(l.h.findImage("image/gioco/gioco_ballon0001.png").has_value());
}

// The stars that unlock objects for the treasure, and the objects it can then give.
struct CasoSblocco {
    std::vector<std::pair<int, int>> stelle; // (world, level) holding a star
    std::set<int> oggetti;
};

// The first case fixes what is always on offer: 11, 12, 15 and 16. The star at (2, 1) adds 1 to 3,
// the pair in the third case adds 4 to 7, the four in the next add 8, 9, 10, 13 and 14, and the
// last case unlocks all sixteen.
TEST(Tesoro, GivesOnlyWhatTheStarsHaveUnlocked) {
    const std::vector<CasoSblocco> casi = {
        {{}, {11, 12, 15, 16}},
        {{{2, 1}}, {1, 2, 3, 11, 12, 15, 16}},
        {{{5, 1}, {1, 8}}, {4, 5, 6, 7, 11, 12, 15, 16}},
        {{{3, 16}, {6, 1}, {4, 16}, {4, 8}}, {8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {{{1, 8}, {2, 1}, {3, 16}, {4, 8}, {4, 16}, {5, 1}, {6, 1}},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
    };
    Livello l(2, 16);
    l.campoFermo();
    for (const CasoSblocco& c : casi) {
        // The stars live in the global state and outlast a case, so they are wiped before the next
        // set is laid.
        for (auto& mondo : G.livelliStelle)
            mondo.fill(0);
        for (auto [w, lv] : c.stelle)
            G.livelliStelle[w][lv] = 1;
        std::set<int> dati;
        // The draw is random, so the set is gathered over many tries. If all sixteen are equally
        // likely, 300 draws miss a given one about four times in a billion.
        for (int i = 0; i < 300; ++i) {
            // The slot is emptied again before each draw; left full, the next treasure would find
            // no room and give points instead.
            G.oggettiShop = Slot{{0, -1, -1, -1, -1, -1}};
            premioTesoro(l.s(), 700, 300);
            dati.insert(G.oggettiShop[1]);
        }
        EXPECT_EQ(dati, c.oggetti);
    }
    // Lets the balloons of the last draws run their course before the error count is read.
    l.h.advance(1600);
    EXPECT_EQ(l.h.contractErrors(), 0);
}

} // namespace
} // namespace velmi::test
