/*
 * Builds a row of digit images in a new group, one step of spaziatura per character; empty text
 * gives an empty group.
 */
#include "core/numeri.h"

namespace velmi {

std::shared_ptr<engine::Group> creaNumero(const std::string& testo, const std::string& set, int allineamento,
                                          double spaziatura) {
    auto gruppo = engine::newGroup();
    const double n = static_cast<double>(testo.size());
    double spostamento = 0;
    // For "125" at spacing 10 the images stand at -25, -15, -5 with -1, at -10, 0, 10 with 0, and
    // at 0, 10, 20 otherwise.
    if (allineamento == -1) spostamento = -n * spaziatura + spaziatura / 2;
    if (allineamento == 0) spostamento = -n * spaziatura / 2 + spaziatura / 2;
    for (std::size_t i = 0; i < testo.size(); ++i) {
        auto cifra =
            engine::newImage(gruppo.get(), "image/numeri/" + set + "/numero_000" + testo[i] + ".png");
        cifra->x = static_cast<double>(i) * spaziatura + spostamento;
        cifra->y = 0;
    }
    return gruppo;
}

} // namespace velmi
