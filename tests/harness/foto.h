#pragma once
// What the picture tests of the screens share: the four languages on a wide and a narrow screen, the names of
// those runs, and a quick sign that a frame was really drawn.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/runtime.h"
#include "tests/harness/game_harness.h"

namespace velmi::test {

struct Foto {
    std::string lingua;
    int larghezza, altezza;
};

// Every language at 1280 x 720 and at 1024 x 768.
inline const std::vector<Foto> kFoto = {{"it", 1280, 720}, {"en", 1280, 720}, {"ru", 1280, 720},
                                        {"tr", 1280, 720}, {"it", 1024, 768}, {"en", 1024, 768},
                                        {"ru", 1024, 768}, {"tr", 1024, 768}};

// The same, for INSTANTIATE_TEST_SUITE_P.
inline auto lingueEFormati() {
    return ::testing::ValuesIn(kFoto);
}

// "it_1280x720": the part of a picture's file name that tells its language and size.
inline std::string formatoFoto(const Foto& f) {
    return f.lingua + "_" + std::to_string(f.larghezza) + "x" + std::to_string(f.altezza);
}

// A game in that language at that size.
inline HarnessOptions opzioniFoto(const Foto& f) {
    HarnessOptions o;
    o.lang = f.lingua;
    o.width = f.larghezza;
    o.height = f.altezza;
    return o;
}

// "it_1280", "tr_1024": the name of a run.
inline std::string nomeFoto(const ::testing::TestParamInfo<Foto>& info) {
    return info.param.lingua + "_" + std::to_string(info.param.larghezza);
}

// The colours of the drawn frame, on a grid of every seventh pixel: a blank or black frame has one or two.
inline std::size_t colori(engine::Runtime& rt) {
    const auto foto = rt.capture();
    std::set<std::uint32_t> visti;
    for (int y = 0; y < foto.height; y += 7)
        for (int x = 0; x < foto.width; x += 7)
            visti.insert(foto.argb[static_cast<std::size_t>(y * foto.width + x)] & 0xffffff);
    return visti.size();
}

} // namespace velmi::test
