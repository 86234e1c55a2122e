// A level in a real window on a virtual X display: when another window takes the keyboard, the level pauses
// as its pause button pauses it, though the window stays on show.
#include <gtest/gtest.h>

#include <optional>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include "screens/gioco/pausa.h"
#include "tests/gioco/livello.h"
#include "tests/harness/xvfb.h"

namespace velmi::test {
namespace {

// What the X libraries allocate for a window while it opens stays theirs (see tests/harness/xvfb.h).
struct FinestraSenzaControlloFughe {
#ifdef __SANITIZE_ADDRESS__
    FinestraSenzaControlloFughe() {
        __lsan_disable();
    }
    ~FinestraSenzaControlloFughe() {
        __lsan_enable();
    }
#endif
};

TEST(FinestraLivello, LosingTheKeyboardFocusPausesTheLevel) {
    SchermoVirtuale x;
    if (!x.pronto()) GTEST_SKIP() << "Xvfb and xdotool come with tools/install-deps.sh test";
    HarnessOptions o;
    o.window = true;
    std::optional<FinestraSenzaControlloFughe> senzaFughe(std::in_place);
    Livello lv(1, 2, o);
    senzaFughe.reset();
    const std::string finestra = x.finestraGioco();
    ASSERT_FALSE(finestra.empty());
    x.xdotool("windowfocus --sync " + finestra);
    lv.h.advance(200);
    ASSERT_FALSE(gioco::popUpPausaAperto(lv.s()));
    ASSERT_FALSE(G.inpausa);

    x.xdotool("windowfocus --sync " + x.radice()); // another window has the keyboard now
    lv.h.advance(100);
    EXPECT_TRUE(gioco::popUpPausaAperto(lv.s()));
    EXPECT_TRUE(G.inpausa);
    // The clock stands still under the pop-up.
    const int tempo = lv.s().tempoRimasto;
    lv.h.advance(2100);
    EXPECT_EQ(lv.s().tempoRimasto, tempo);
    EXPECT_EQ(lv.h.contractErrors(), 0);
}

} // namespace
} // namespace velmi::test
