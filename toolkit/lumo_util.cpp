/*
 * Builds pictures and backgrounds for the screens and turns a picture into a button that leads to
 * another screen. creaSfondo layers a plain colour, a texture and creaAlone's overlay, in that
 * order. Full-screen pieces are passed to registraSfondo with the way they cover the window.
 * tastizza ties the click, the press animation and the screen change to the phases of a touch.
 */
#include "toolkit/lumo_util.h"

#include <cmath>

#include "core/forma.h"
#include "core/globali.h"
#include "core/metriche.h"
#include "core/schermate.h"
#include "core/suono.h"
#include "toolkit/base/ctrans.h"

namespace velmi {

std::shared_ptr<engine::Image> creaImg(const std::string& percorso, double x, double y) {
    // Made without a parent group, so placing it in one is left to the caller.
    auto img = engine::newImage(nullptr, percorso);
    img->x = x;
    img->y = y;
    return img;
}

std::shared_ptr<engine::Image> creaAlone(engine::Group* genitore) {
    auto alone =
        engine::newImageRect(genitore, "image/home/home_alonenero.png", larghezzaFinestra(), G.displayHeight);
    alone->x = G.middleX;
    alone->y = G.middleY;
    registraSfondo(alone, Copertura::Stirata);
    return alone;
}

void copriLarghezza(engine::DisplayObject& sfondo) {
    const double larghezza = sfondo.width();
    // A zero width is skipped to avoid dividing by it, and a picture already wide enough keeps its
    // scale. One 800 wide where 1000 is needed is scaled by 1.25 on both axes.
    if (larghezza > 0 && larghezza < larghezzaSfondo())
        sfondo.xScale = sfondo.yScale = larghezzaSfondo() / larghezza;
    // The object must already be owned by a shared_ptr, or shared_from_this throws.
    registraSfondo(sfondo.shared_from_this(), Copertura::Uniforme);
}

void creaSfondo(engine::Group* schermo, engine::Color colore, const std::string& trama, double spaziatura,
                double velocita) {
    auto fondo = engine::newRect(schermo, G.middleX, G.middleY, larghezzaSfondo(), 640);
    fondo->setFill(colore);
    registraSfondo(fondo, Copertura::Stirata);
    schermo->insert(creaTexture(trama, "obliquo", spaziatura, velocita));
    creaAlone(schermo);
}

void animaPressione(const engine::ObjectPtr& oggetto, std::optional<std::string> gruppo) {
    ctrans::to(oggetto, {{"xScale", 0.9}, {"yScale", 0.9}},
               {.time = 150, .delay = 1, .transition = "inOutQuad", .group = gruppo});
    // Waits 150 ms, about when the shrink ends (1 + 150). Its start values are taken at its first
    // run, so it grows from the scale reached by then.
    ctrans::to(oggetto, {{"xScale", 1}, {"yScale", 1}},
               {.time = 150, .delay = 150, .transition = "inOutQuad", .group = std::move(gruppo)});
}

void tastizza(const engine::ObjectPtr& immagine, const std::string& schermata) {
    // The listener lives in the object, so it refers to it weakly.
    std::weak_ptr<engine::DisplayObject> tasto = immagine;
    immagine->setTouchListener([tasto, schermata](const engine::TouchEvent& e) {
        auto oggetto = tasto.lock();
        if (!oggetto || G.inpausa || cambioInCorso()) return true;
        if (e.phase == engine::TouchEvent::Began) {
            playAudio(Suono::Click);
            animaPressione(oggetto);
        } else if (e.phase == engine::TouchEvent::Ended) {
            const std::string destinazione = schermata; // the listener goes away with the next line
            // Removed before the change is asked for, so a second release cannot ask again.
            oggetto->clearTouchListener();
            cambioSchermata(destinazione);
        }
        return true;
    });
}

double calcolaDistanza(const engine::DisplayObject& a, const engine::DisplayObject& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

bool hitTestPoint(double x1, double y1, double x2, double y2, double raggio) {
    const double dx = x1 - x2, dy = y1 - y2;
    // Squares are compared, so a negative raggio must be ruled out separately. A point on the
    // circle is outside: offsets 3 and 4 with raggio 5 give 25 < 25, false.
    return raggio > 0 && dx * dx + dy * dy < raggio * raggio;
}

} // namespace velmi
