/*
 * Takes one snapshot of the display list, keeps the objects a player could touch, and tests each
 * against the screen's edges and against the kept objects drawn after it. Each finding becomes a
 * line of text, so one object may appear several times.
 */
#include "tests/harness/toccabili.h"

#include <sstream>

namespace velmi::test {

namespace {

struct Riquadro {
    double sinistra, destra, alto, basso;
};

// x and y are the centre: x 100 with width 40 spans 80 to 120.
Riquadro riquadro(const nlohmann::json& o) {
    const double x = o["x"], y = o["y"], w = o["width"], h = o["height"];
    return {x - w / 2, x + w / 2, y - h / 2, y + h / 2};
}

std::string nome(const nlohmann::json& o) {
    std::ostringstream s;
    const std::string img = o["image"], testo = o["text"];
    s << o["kind"].get<std::string>() << " " << (img.empty() ? "\"" + testo + "\"" : img) << " at ("
      << o["x"].get<double>() << ", " << o["y"].get<double>() << ") " << o["width"].get<double>() << " x "
      << o["height"].get<double>();
    return s.str();
}

} // namespace

std::vector<std::string> toccabiliFuoriOCoperti(GameHarness& h, const Esclusione& escludi) {
    const auto m = h.runtime().metrics();
    // Half a unit of slack: positions and sizes come rounded.
    constexpr double kMargine = 0.5;
    // Here the slack is lenient inward: with leftX at 0, a layer starting at 0.4 still counts as
    // reaching the edge.
    const auto copreTutto = [&](const Riquadro& r) {
        return r.sinistra <= m.leftX + kMargine && r.destra >= m.rightX - kMargine &&
               r.alto <= m.topY + kMargine && r.basso >= m.bottomY - kMargine;
    };
    std::vector<nlohmann::json> toccabili;
    // An object dropped here is out of both roles, neither checked nor a cover. The filter is
    // tested before its call because an empty std::function throws.
    for (const auto& o : h.objects())
        if (o["touch"].get<bool>() && o["visible"].get<bool>() && o["alpha"].get<double>() > 0 &&
            o["width"].get<double>() > 0 && o["height"].get<double>() > 0 && !copreTutto(riquadro(o)) &&
            !(escludi && escludi(o)))
            toccabili.push_back(o);

    std::vector<std::string> problemi;
    for (std::size_t i = 0; i < toccabili.size(); ++i) {
        const auto& o = toccabili[i];
        const Riquadro r = riquadro(o);
        // With leftX at 0, a left edge at -0.4 passes and one at -0.6 is reported.
        if (r.sinistra < m.leftX - kMargine || r.destra > m.rightX + kMargine || r.alto < m.topY - kMargine ||
            r.basso > m.bottomY + kMargine)
            problemi.push_back(nome(o) + " leaves the screen " + std::to_string(m.leftX) + ".." +
                               std::to_string(m.rightX) + " x " + std::to_string(m.topY) + ".." +
                               std::to_string(m.bottomY));
        const double cx = o["x"], cy = o["y"];
        // Later in the list means drawn above, so only those after i can cover it.
        for (std::size_t j = i + 1; j < toccabili.size(); ++j) {
            const Riquadro sopra = riquadro(toccabili[j]);
            // A child of the object is part of it, not a cover.
            if (toccabili[j]["parent"] == o["id"]) continue;
            // Strict comparisons: a centre at 100 is not covered by an object spanning 100 to 140.
            if (cx > sopra.sinistra && cx < sopra.destra && cy > sopra.alto && cy < sopra.basso)
                problemi.push_back(nome(o) + " is covered by " + nome(toccabili[j]));
        }
    }
    return problemi;
}

} // namespace velmi::test
