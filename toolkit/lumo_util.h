#pragma once
// The screen-building helpers every screen uses: images, buttons that lead to a screen, the press animation,
// distance and hit tests, and (through the headers below) text, the moving backdrop and string helpers.
#include <memory>
#include <optional>
#include <string>

#include "engine/display.h"
#include "toolkit/base/stringhe.h"
#include "toolkit/testo.h"
#include "toolkit/texture.h"

namespace velmi {

// The image at `percorso` (under the assets folder) centred on (x, y); the caller puts it into its group.
// A missing image shows nothing.
std::shared_ptr<engine::Image> creaImg(const std::string& percorso, double x, double y);

// The dark vignette the screens lay over their backdrops, stretched over the visible area and centred on it,
// inside `genitore` (the stage when null).
std::shared_ptr<engine::Image> creaAlone(engine::Group* genitore);

// Scales a backdrop picture centred on the content up, keeping its shape, until it reaches both edges of a
// screen wider than the picture; on any other screen it stays as it is.
void copriLarghezza(engine::DisplayObject& sfondo);

// The opening layers of a menu screen inside `schermo`: a rectangle over the whole content area in `colore`,
// the moving backdrop of pattern `trama` (diagonal drift, rows `spaziatura` apart, `velocita` a frame) and
// the dark vignette over both. The screen stops the backdrop with removeTextureEnter in destroyAll.
void creaSfondo(engine::Group* schermo, engine::Color colore, const std::string& trama, double spaziatura,
                double velocita);

// Makes `immagine` a button to the screen `schermata`: ignored while G.inpausa is set or another switch is
// under way (the first way out taken wins); a touch that begins on it plays the click and the press
// animation; a touch that ends on it stops it listening (a button fires once per visit) and calls
// cambioSchermata.
void tastizza(const engine::ObjectPtr& immagine, const std::string& schermata);

// The press animation of a touched control: scale 0.9 in 150 ms after 1 ms, back to 1 in 150 ms after 150 ms,
// both quadratic in-out, in `gruppo` (none by default).
void animaPressione(const engine::ObjectPtr& oggetto, std::optional<std::string> gruppo = std::nullopt);

// The distance between the positions of two objects.
double calcolaDistanza(const engine::DisplayObject& a, const engine::DisplayObject& b);

// True when (x1, y1) and (x2, y2) are strictly less than `raggio` apart.
bool hitTestPoint(double x1, double y1, double x2, double y2, double raggio);

} // namespace velmi
