#pragma once
// What the picture tests of the screens share: the screen sizes from a 4:3 tablet to a 21:9 phone, the four
// languages, the names of those runs, and a quick sign that a frame was really drawn.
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

struct Formato {
    int larghezza, altezza;
};

// 16:9 and 4:3, then 20:9, 19.5:9 and 21:9 phones, and two 4:3 tablets.
inline const std::vector<Formato> kFormati = {{1280, 720},  {1024, 768},  {2400, 1080}, {2532, 1170},
                                              {2560, 1080}, {2732, 2048}, {2048, 1536}};
inline const std::vector<std::string> kLingue = {"it", "en", "ru", "tr"};

// Every language at every size, size after size: the check of every screen walks these.
inline std::vector<Foto> tutteLeFoto() {
    std::vector<Foto> foto;
    for (const Formato& f : kFormati)
        for (const std::string& l : kLingue)
            foto.push_back({l, f.larghezza, f.altezza});
    return foto;
}

// What a screen's own picture test walks: every language at 16:9 and 4:3, where texts meet the narrowest and
// the common width, then the other sizes in Russian, whose texts run longest. A screen's layout depends on
// its width alone (the height is always whole), so the wider screens and the 4:3 tablets show the same texts
// in more room or in the same.
inline std::vector<Foto> fotoDelleSchermate() {
    std::vector<Foto> foto;
    for (const Formato& f : kFormati) {
        const bool tutte = &f - kFormati.data() < 2;
        for (const std::string& l : kLingue)
            if (tutte || l == "ru") foto.push_back({l, f.larghezza, f.altezza});
    }
    return foto;
}
inline const std::vector<Foto> kFoto = fotoDelleSchermate();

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

// "it_1280x720", "tr_2732x2048": the name of a run.
inline std::string nomeFoto(const ::testing::TestParamInfo<Foto>& info) {
    return formatoFoto(info.param);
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
