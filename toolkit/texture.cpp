/*
 * Tiles a pattern in twelve rows of two copies and scrolls it by a frame listener. One backdrop
 * can move at a time: its images and listener ids sit in a single static record, and creaTexture
 * clears the previous one before building. The record shares ownership of the images, so they
 * outlive their group until removeTextureEnter or the runtime's shutdown empties it.
 */
#include "toolkit/texture.h"

#include <optional>
#include <vector>

#include "core/globali.h"
#include "engine/runtime.h"

namespace velmi {

namespace {

// The backdrop that moves: its images, last created first, and its frame handler.
struct Sfondo {
    struct Copia {
        std::shared_ptr<engine::Image> immagine;
        bool prima = true; // copy 1 of its row, else copy 2
    };
    std::vector<Copia> copie;
    std::optional<engine::ListenerId> handler, shutdown;
    engine::Runtime* runtime = nullptr;
};

Sfondo& sfondo() {
    static Sfondo s;
    return s;
}

} // namespace

void removeTextureEnter() {
    Sfondo& s = sfondo();
    // The ids are handed back to the runtime that issued them. With no backdrop moving this is
    // null and the call merely resets an empty record, so it can be repeated.
    if (s.runtime) {
        if (s.handler) s.runtime->removeFrameListener(*s.handler);
        if (s.shutdown) s.runtime->removeShutdownHook(*s.shutdown);
    }
    s = Sfondo{};
}

std::shared_ptr<engine::Group> creaTexture(const std::string& nome, const std::string& modo,
                                           double spaziatura, double velocita) {
    removeTextureEnter();
    const bool obliquo = modo == "obliquo";
    const double a = G.middleX / 2;
    const double s = spaziatura;
    const std::string percorso = "image/texture/texture_" + nome + ".png";

    auto gruppo = engine::newGroup(nullptr);
    std::vector<Sfondo::Copia> copie;
    for (int r = 12; r >= 1; --r) {
        for (bool prima : {true, false}) {
            auto img = engine::newImage(gruppo.get(), percorso);
            img->y = (r - 1) * s;
            // Each row sits s further left than the one above: with s = 100, row 3 is at y = 200
            // with its copies at x = a - 200 and a + 1000.
            if (obliquo)
                img->x = -(r - 1) * s + (prima ? 0 : 1200) + a;
            else
                img->x = prima ? -G.middleX : G.middleX;
            copie.push_back({img, prima});
        }
    }
    // A still pattern registers nothing, but the previous moving one has already been stopped
    // above.
    if (modo == "ferma") return gruppo;

    Sfondo& stato = sfondo();
    stato.copie.assign(copie.rbegin(), copie.rend());
    stato.runtime = &engine::runtime();
    // The handler belongs to this runtime: when it shuts down, the backdrop is forgotten with it.
    stato.shutdown = stato.runtime->addShutdownHook([] { sfondo() = Sfondo{}; });
    stato.handler = stato.runtime->addFrameListener([obliquo, a, s, v = velocita](double) {
        for (Sfondo::Copia& c : sfondo().copie) {
            engine::Image& img = *c.immagine;
            if (obliquo) img.x += v;
            img.y -= v;
            // A row that has climbed a full spacing above 0 takes the place of row 12. Resetting x
            // as well keeps the diagonal: x + y stays at a, or a + 1200 for copy 2, both while
            // drifting and after the jump.
            if (img.y <= -s) {
                img.y = 11 * s;
                if (obliquo) img.x = -11 * s + (c.prima ? 0 : 1200) + a;
            }
        }
    });
    return gruppo;
}

} // namespace velmi
