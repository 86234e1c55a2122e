#pragma once
// What the picture tests of the screens share: the four languages on a wide and a narrow screen, the names of
// those runs, and a quick sign that a frame was really drawn.
#include <cstdint>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/runtime.h"

namespace velmi::test {

struct Foto {
    std::string lingua;
    int larghezza, altezza;
};

// Every language at 1280 x 720 and at 1024 x 768, for INSTANTIATE_TEST_SUITE_P.
inline auto lingueEFormati() {
    return ::testing::Values(Foto{"it", 1280, 720}, Foto{"en", 1280, 720}, Foto{"ru", 1280, 720},
                             Foto{"tr", 1280, 720}, Foto{"it", 1024, 768}, Foto{"en", 1024, 768},
                             Foto{"ru", 1024, 768}, Foto{"tr", 1024, 768});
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
