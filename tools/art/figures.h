// The game's recurring figures, drawn at any place and size: the cast, the pieces, white button icons and the
// small things of the sea (bubbles, shells, stars, fish, weed).
#pragma once

#include "tools/art/draw.h"

#include <random>
#include <string>

namespace art {

// A member of the cast, head and shoulders, filling the box (x, y, w, h) and standing on its bottom edge.
struct Person {
    std::string kind =
        "girl"; // girl, korvak, turtle (Granny Marea), puffer (Bollo), light (the Tidora light)
    Rgb hair = rgb(60, 120, 220);
    Rgb outfit = rgb(90, 170, 230);
    Rgb eyes = rgb(40, 110, 200);
    Rgb skin = rgb(255, 222, 200);
    bool tidora = false;        // glowing, with a crown of shells
    int hairStyle = 0;          // 0 long, 1 wavy, 2 buns, 3 ponytail, 4 curly, 5 braid, 6 bob
    std::string accessory;      // pearl, bracelet, anemone, glasses, necklace, kelp
    std::string mood = "smile"; // smile, sad, cheer (glad), worried, surprised
    int face = 0;               // a girl's own face, 1..6 as her world; 0 a plain one
    bool blink = false;         // eyes shut, the other frame of an idle blink
};
void drawPerson(cairo_t* cr, const Person& p, double x, double y, double w, double h);

// Darkens and desaturates everything already drawn on the surface (the listener in a dialogue).
void dimSurface(cairo_surface_t* s, double darkness, double desaturation);
// Turns everything drawn into plain white, keeping its alpha (the white flash copy of a picture).
void whitenSurface(cairo_surface_t* s);

// Playing pieces: the physics silhouette of a shape code (0 circle, 3, 4, 5, 6) at a centre and scale.
void shapePath(cairo_t* cr, int shape, double cx, double cy, double scale);
// kind: 0 normal, 1 fixed, 2 frozen, 3..5 bomb 1..3, 6 colour bomb, 11 marked
void drawPiece(cairo_t* cr, int kind, int shape, double cx, double cy, double scale);
// special: 7 multicolour, 8 magic ball, 9 rock, 10 treasure
void drawSpecial(cairo_t* cr, int special, double cx, double cy, double scale);
void drawShapeMark(cairo_t* cr, int shape, double cx, double cy, double scale, Rgb ink);

// A white icon centred on (cx, cy), about size wide: play, back, next, settings, shop, badge, help, home,
// restart, leave, check, cross, plus, trash, music, sound, star, video, grid, pause, lock, fish, shell,
// heart, gift, clock, hourglass, crown, gem, skull.
void drawIcon(cairo_t* cr, const std::string& name, double cx, double cy, double size,
              Rgb ink = {1, 1, 1, 1});

// Sea things.
void drawBubble(cairo_t* cr, double cx, double cy, double r, double alpha = 1);
void drawShell(cairo_t* cr, double cx, double cy, double size, Rgb c, double rotationDeg = 0);
void drawStarfish(cairo_t* cr, double cx, double cy, double size, Rgb c, double rotationDeg = 0);
void drawFish(cairo_t* cr, double cx, double cy, double size, Rgb c, bool facingLeft = false);
void drawWeed(cairo_t* cr, double baseX, double baseY, double height, Rgb c, double sway);
void drawCoral(cairo_t* cr, double baseX, double baseY, double size, Rgb c, std::mt19937& rng);
void drawStar(cairo_t* cr, double cx, double cy, double r, Rgb c, bool lit = true);
void drawSparkle(cairo_t* cr, double cx, double cy, double r, Rgb c);
void drawGem(cairo_t* cr, double cx, double cy, double size, Rgb c);

// An underwater scene over the rectangle in the light of world 1..7 (0: the bonus lagoon); calm keeps the
// middle quiet for play.
void drawSeaScene(cairo_t* cr, double w, double h, int world, unsigned seed, bool calm);

} // namespace art
