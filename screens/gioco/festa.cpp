#include "screens/gioco/festa.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "core/globali.h"
#include "core/suono.h"
#include "engine/runtime.h"
#include "screens/gioco/gioco.h"
#include "toolkit/ambito.h"
#include "toolkit/base/ctrans.h"
#include "toolkit/base/gruppi.h"
#include "toolkit/base/testi.h"

namespace velmi::gioco::festa {

namespace {

// The score starts counting as the "+N" leaves for it, and is done about when it lands.
constexpr double kAttesaConta = 400, kDurataConta = 550;

struct Stato {
    Vista v;
    std::shared_ptr<engine::Group> strato; // top of the HUD: counter, praise, "+N", banner, armed icon
    std::shared_ptr<engine::Group> lode;   // the praise on show
    int lunghezzaMostrata = 0;
    int lodi = 0; // praise already given in this drag
    // The count-up: from `da` to the score, over kDurataConta from `inizio` (kAttesaConta after the points).
    double da = 0, inizio = 0;
    int mostrato = 0;
    engine::ListenerId frame = 0, dito = 0;
    Ambito ambito;
};

Stato& st() {
    static Stato s;
    return s;
}

engine::Color colore(double r, double g, double b) {
    return {r, g, b};
}

engine::Color coloreMondo() {
    const int w = std::clamp(G.mondoAttivo, 1, kMondi);
    return G.coloreSfondoVelmi[w];
}

engine::Color scurito(engine::Color c, double f) {
    return colore(static_cast<int>(c.r * f), static_cast<int>(c.g * f), static_cast<int>(c.b * f));
}

engine::Group* strato(StatoLivello& s) {
    Stato& f = st();
    if (!s.hud) return nullptr;
    if (!f.strato || f.strato->isRemoved() || f.strato->parent() != s.hud.get()) {
        f.strato = engine::newGroup(s.hud.get());
    }
    f.strato->toFront();
    return f.strato.get();
}

// Stops the object's own tweens, then takes it off: no tween is left on a removed object.
void ferma(const engine::ObjectPtr& o) {
    if (!o) return;
    ctrans::performActionOnAll([](const ctrans::Tween& t) { ctrans::cancel(t); },
                               [&o](const ctrans::Tween& t) { return t->target == o; });
}

void via(const engine::ObjectPtr& o) {
    if (!o) return;
    ferma(o);
    o->removeSelf();
}

// Removes the object when its tween ends or is cancelled.
ctrans::Params finale(ctrans::Params p, const engine::ObjectPtr& o) {
    std::weak_ptr<engine::DisplayObject> debole = o;
    const auto togli = [debole] {
        if (auto o = debole.lock()) o->removeSelf();
    };
    p.onComplete = togli;
    p.onCancel = togli;
    return p;
}

// A line of text with a dark outline and a soft shadow, centred on (x, y), in a group of its own.
std::shared_ptr<engine::Group> scritta(engine::Group* dove, const std::string& testo, double x, double y,
                                       double size, engine::Color fill, engine::Color bordo) {
    auto g = engine::newGroup(dove);
    g->x = x;
    g->y = y;
    auto ombra = engine::newText(g.get(), testo, 3, 5, size);
    ombra->setColor({0, 20, 50});
    ombra->alpha = 0.35;
    const double d = std::max(2.0, size / 16);
    for (int i = 0; i < 8; ++i) {
        const double a = i * std::numbers::pi / 4;
        auto o = engine::newText(g.get(), testo, std::cos(a) * d, std::sin(a) * d, size);
        o->setColor(bordo);
    }
    auto t = engine::newText(g.get(), testo, 0, 0, size);
    t->setColor(fill);
    return g;
}

engine::Color chiaro(engine::Color c, double f) {
    return colore(c.r + (255 - c.r) * f, c.g + (255 - c.g) * f, c.b + (255 - c.b) * f);
}

void aggiornaFrame(StatoLivello& s);

void seguiFrame(StatoLivello& s) {
    Stato& f = st();
    if (f.frame != 0 || !engine::hasRuntime()) return;
    f.frame = f.ambito.frame([&s](double) { aggiornaFrame(s); });
}

void posizionaContatore(StatoLivello& s) {
    Stato& f = st();
    if (!f.v.contatore || s.catena.empty()) return;
    const Pezzo& testa = *s.catena.back();
    // Above and right of the head, kept inside the container and under the top edge.
    const double r = 44 * G.zoomOggetti;
    f.v.contatore->x = std::clamp(testa.x() + r, s.a + 40, s.b - 40);
    f.v.contatore->y = std::max(testa.y() - r, G.middleY - G.displayHeight / 2 + 40);
}

void aggiornaFrame(StatoLivello& s) {
    Stato& f = st();
    posizionaContatore(s);
    if (f.v.contaInCorso) {
        const double t = std::clamp((engine::runtime().now() - f.inizio) / kDurataConta, 0.0, 1.0);
        const double e = 1 - (1 - t) * (1 - t); // fast at first, settling on the score
        const int valore = t >= 1 ? G.punteggio : static_cast<int>(f.da + (G.punteggio - f.da) * e);
        if (t >= 1) f.v.contaInCorso = false;
        if (valore != f.mostrato || !f.v.contaInCorso) {
            f.mostrato = valore;
            disegnaPunteggio(s);
        }
    }
}

void togliContatore() {
    Stato& f = st();
    via(f.v.contatore);
    f.v.contatore.reset();
    f.v.lunghezza.reset();
    f.v.punti.reset();
    f.lunghezzaMostrata = 0;
}

int puntiCatena(const StatoLivello& s, int n) {
    return n >= 3 ? puntiConMoltiplicatore(5 * n * (n + 1) / 2, s.parametri.moltiplicatore) : 0;
}

void mostraContatore(StatoLivello& s, int n) {
    Stato& f = st();
    engine::Group* dove = strato(s);
    if (!dove) return;
    if (!f.v.contatore || f.v.contatore->isRemoved()) {
        f.v.contatore = engine::newGroup(dove);
        auto bolla = engine::newCircle(f.v.contatore.get(), 0, 0, 40);
        bolla->setFill(scurito(coloreMondo(), 0.55));
        bolla->alpha = 0.85;
        f.v.lunghezza = engine::newText(f.v.contatore.get(), "", 0, -9, 42);
        f.v.punti = engine::newText(f.v.contatore.get(), "", 0, 21, 24);
        f.v.punti->setColor(colore(255, 226, 120));
    }
    f.v.lunghezza->setText(std::to_string(n));
    f.v.punti->setText(n >= 3 ? std::to_string(puntiCatena(s, n)) : "");
    if (n > f.lunghezzaMostrata) {
        // A small hop at every new piece, bigger as the chain grows.
        const double su = 1.15 + std::min(n, 20) * 0.01;
        f.v.contatore->xScale = f.v.contatore->yScale = su;
        ctrans::to(f.v.contatore, {{"xScale", 1}, {"yScale", 1}},
                   {.time = 160, .transition = "outQuad", .group = kGruppoFesta});
    }
    f.lunghezzaMostrata = n;
    posizionaContatore(s);
}

void lode(StatoLivello& s, int k) {
    Stato& f = st();
    engine::Group* dove = strato(s);
    if (!dove || s.catena.empty()) return;
    via(f.lode); // a new praise takes the place of the last one
    const std::string testo = testi.numerato("testo_festa_", k + 1);
    auto g = scritta(dove, testo, 0, 0, 50 + 8 * k, colore(255, 236, 140), colore(150, 40, 110));
    // Over the counter, whole inside the container and under the top edge.
    const double largo = std::min(g->width(), s.b - s.a - 20), meta = largo / 2;
    if (g->width() > largo) g->xScale = g->yScale = largo / g->width();
    const double scala = g->xScale;
    const Pezzo& testa = *s.catena.back();
    const double x = std::clamp(testa.x(), s.a + 10 + meta, s.b - 10 - meta);
    const double y = std::max(testa.y() - 44 * G.zoomOggetti - 80, G.middleY - G.displayHeight / 2 + 50);
    g->x = x;
    g->y = y;
    g->xScale = g->yScale = 0.3 * scala;
    ctrans::to(g, {{"xScale", scala}, {"yScale", scala}},
               {.time = 220, .transition = "outQuad", .group = kGruppoFesta});
    ctrans::to(g, {{"alpha", 0}, {"y", y - 60}},
               finale({.time = 450, .delay = 650, .transition = "inQuad", .group = kGruppoFesta}, g));
    f.lode = g;
    playAudio(Suono::Lode1 + k);
}

// Grows the links and the glow of the chain pieces with its length.
void crescitaCatena(StatoLivello& s) {
    const int n = static_cast<int>(s.catena.size());
    const double spessore = 1 + std::min(n, 20) * 0.05;
    for (Fulmine& l : s.fulmini)
        if (l.immagine) l.immagine->yScale = spessore;
    const double bagliore = 1 + std::min(n, 20) * 0.015;
    for (const PezzoPtr& p : s.catena)
        if (p->bagliore) {
            p->bagliore->xScale = p->bagliore->yScale = bagliore;
            p->bagliore->alpha = std::min(1.0, 0.75 + n * 0.02);
        }
}

void avviaConta(StatoLivello& s, int prima) {
    Stato& f = st();
    f.da = f.v.contaInCorso ? f.mostrato : prima;
    f.mostrato = static_cast<int>(f.da);
    // A count already on its way goes on from where it stands.
    f.inizio = engine::runtime().now() + (f.v.contaInCorso ? 0 : kAttesaConta);
    f.v.contaInCorso = true;
    disegnaPunteggio(s);
    seguiFrame(s);
}

// "+N" rises from (x, y) and flies to the score in the HUD.
void volaPunti(StatoLivello& s, double x, double y, int punti, double size) {
    engine::Group* dove = strato(s);
    if (!dove || punti <= 0) return;
    const engine::Color c = coloreMondo();
    auto g = scritta(dove, "+" + std::to_string(punti), x, y, size, chiaro(c, 0.55), scurito(c, 0.4));
    g->xScale = g->yScale = 0.4;
    ctrans::to(g, {{"xScale", 1.2}, {"yScale", 1.2}, {"y", y - 40}},
               {.time = 220, .transition = "outQuad", .group = kGruppoFesta});
    ctrans::to(g, {{"x", s.xHud}, {"y", s.yPunti}, {"xScale", 0.5}, {"yScale", 0.5}, {"alpha", 0.4}},
               finale({.time = 550, .delay = 420, .transition = "inQuad", .group = kGruppoFesta}, g));
}

// The field answers a long chain: a soft glow over the container under the pieces, and a ring of light.
void pulsa(StatoLivello& s, double x, double y, int n) {
    if (!s.campo) return;
    const double alto = G.displayHeight;
    auto luce = engine::newRect(s.campo.get(), (s.a + s.b) / 2, G.middleY, s.b - s.a, alto);
    luce->setFill(colore(255, 250, 225));
    luce->alpha = 0;
    luce->toBack();
    const double picco = std::min(0.35, 0.15 + n * 0.01);
    ctrans::to(luce, {{"alpha", picco}}, {.time = 110, .transition = "outQuad", .group = kGruppoFesta});
    ctrans::to(luce, {{"alpha", 0}}, finale({.time = 380, .delay = 110, .group = kGruppoFesta}, luce));
    auto raggi = engine::newImage(s.campo.get(), "image/gioco/gioco_festa_raggi.png");
    raggi->x = x;
    raggi->y = y;
    raggi->xScale = raggi->yScale = 0.2;
    raggi->alpha = 0.9;
    ctrans::to(raggi, {{"xScale", 1.1}, {"yScale", 1.1}, {"alpha", 0}, {"rotation", 40}},
               finale({.time = 600, .transition = "outQuad", .group = kGruppoFesta}, raggi));
}

// Sparkles flying out from (x, y) at fixed angles (the game's random numbers are the field's alone).
void scintille(engine::Group* dove, double x, double y, int quante, double raggio) {
    for (int i = 0; i < quante; ++i) {
        const double a = 2 * std::numbers::pi * i / quante;
        auto p = engine::newImage(dove, "image/gioco/gioco_festa_scintilla.png");
        p->x = x;
        p->y = y;
        p->xScale = p->yScale = 0.3;
        ctrans::to(p,
                   {{"x", x + std::cos(a) * raggio},
                    {"y", y + std::sin(a) * raggio},
                    {"xScale", 0.9},
                    {"yScale", 0.9},
                    {"alpha", 0},
                    {"rotation", 90}},
                   finale({.time = 700, .transition = "outQuad", .group = kGruppoFesta}, p));
    }
}

// The object on its way: the slot's picture, under a name of its own so the slot reads as emptied at once.
std::string banner() {
    return "image/gioco/" + G.lingua + "/gioco_festa_banner.png";
}

std::string iconaOggetto(int oggetto) {
    char nome[48];
    std::snprintf(nome, sizeof nome, "image/gioco/gioco_festa_oggetto%04d.png", oggetto);
    return nome;
}

} // namespace

const Vista& vista() {
    return st().v;
}

void catenaCambiata(StatoLivello& s) {
    Stato& f = st();
    const int n = static_cast<int>(s.catena.size());
    crescitaCatena(s);
    if (n < 2) {
        togliContatore();
        if (n == 0) f.lodi = 0;
        return;
    }
    mostraContatore(s, n);
    seguiFrame(s);
    while (f.lodi < 3 && n >= kLode[f.lodi])
        lode(s, f.lodi++);
}

void catenaRilasciata(StatoLivello& s, const std::vector<PezzoPtr>& catena, int punti, int prima) {
    Stato& f = st();
    togliContatore();
    f.lodi = 0;
    if (catena.empty()) return;
    double x = 0, y = 0;
    for (const PezzoPtr& p : catena) {
        x += p->x();
        y += p->y();
    }
    x /= static_cast<double>(catena.size());
    y /= static_cast<double>(catena.size());
    const int n = static_cast<int>(catena.size());
    volaPunti(s, x, y, punti, 50 + std::min(n, 20));
    avviaConta(s, prima);
    if (n >= kCatenaLunga) pulsa(s, x, y, n);
}

void esplosionePunti(StatoLivello& s, double x, double y, int punti, int prima) {
    if (punti <= 0) return;
    volaPunti(s, x, y, punti, 42);
    avviaConta(s, prima);
}

int punteggioMostrato() {
    const Stato& f = st();
    return f.v.contaInCorso ? f.mostrato : G.punteggio;
}

void momento1000(StatoLivello& s) {
    engine::Group* dove = strato(s);
    if (!dove) return;
    const double x = (s.a + s.b) / 2, y = G.middleY - 40;
    auto g = engine::newGroup(dove);
    g->x = x;
    g->y = y;
    auto raggi = engine::newImage(g.get(), "image/gioco/gioco_festa_raggi.png");
    raggi->alpha = 0.8;
    ctrans::to(raggi, {{"rotation", 120}}, {.time = 2300, .group = kGruppoFesta});
    // The ribbon carries its words drawn in the player's language.
    engine::newImage(g.get(), banner());
    // The ribbon keeps inside the container on a narrow screen.
    const double scala = std::min(1.0, (s.b - s.a - 20) / 640);
    g->xScale = g->yScale = 0.1;
    ctrans::to(g, {{"xScale", scala}, {"yScale", scala}},
               {.time = 300, .transition = "outQuad", .group = kGruppoFesta});
    ctrans::to(g, {{"alpha", 0}, {"y", y - 50}},
               finale({.time = 500, .delay = 1900, .transition = "inQuad", .group = kGruppoFesta}, g));
    scintille(dove, x, y, 12, 260);
    playAudio(Suono::Mille);
}

void oggettoArmato(StatoLivello& s, int oggetto, int slot) {
    Stato& f = st();
    oggettoDisarmato(s, false, 0, 0);
    engine::Group* dove = strato(s);
    if (!dove) return;
    auto icona = engine::newImage(dove, iconaOggetto(oggetto));
    const double x = (s.a + s.b) / 2, y = G.middleY;
    if (slot >= 1 && slot <= kSlot && s.slot[slot]) {
        icona->x = s.slot[slot]->x;
        icona->y = s.slot[slot]->y;
    } else {
        icona->x = x;
        icona->y = y;
    }
    icona->xScale = icona->yScale = 0.5;
    ctrans::to(icona, {{"x", x}, {"y", y}, {"xScale", 0.8}, {"yScale", 0.8}},
               {.time = 350, .transition = "outQuad", .group = kGruppoFesta});
    f.v.iconaArmata = icona;
    auto hint =
        scritta(dove, testi["testo_festa_0005"], x, y + 70, 34, colore(255, 255, 255), colore(193, 62, 139));
    ctrans::to(hint, {{"alpha", 0.55}, {"xScale", 1.1}, {"yScale", 1.1}},
               {.time = 1200, .transition = "backnforth", .loops = 0, .group = kGruppoFesta});
    f.v.suggerimento = hint;
    // The icon follows the finger until the tap; it never takes the touch.
    f.dito = f.ambito.tocco([](const engine::TouchEvent& e) {
        Stato& f = st();
        if (!f.v.iconaArmata || G.inpausa) return false;
        if (e.phase == engine::TouchEvent::Began || e.phase == engine::TouchEvent::Moved) {
            ferma(f.v.iconaArmata);
            f.v.iconaArmata->x = e.x;
            f.v.iconaArmata->y = e.y - 60;
            if (f.v.suggerimento) {
                f.v.suggerimento->x = e.x;
                f.v.suggerimento->y = e.y + 20;
            }
        }
        return false;
    });
}

void oggettoDisarmato(StatoLivello& s, bool applicato, double x, double y) {
    Stato& f = st();
    f.ambito.ferma(f.dito);
    via(f.v.suggerimento);
    f.v.suggerimento.reset();
    auto icona = std::move(f.v.iconaArmata);
    f.v.iconaArmata.reset();
    if (!icona) return;
    if (!applicato || icona->isRemoved()) {
        via(icona);
        return;
    }
    // Into the tapped point, with a small burst where it acts.
    ferma(icona);
    ctrans::to(icona, {{"x", x}, {"y", y}, {"xScale", 0.2}, {"yScale", 0.2}, {"alpha", 0.3}},
               finale({.time = 200, .transition = "inQuad", .group = kGruppoFesta}, icona));
    if (engine::Group* dove = strato(s)) scintille(dove, x, y, 8, 90);
}

void oggettoSubito(StatoLivello& s, int oggetto, int slot) {
    engine::Group* dove = strato(s);
    if (!dove || slot < 1 || slot > kSlot || !s.slot[slot]) return;
    // Time goes to the clock; the falling effects to the top of the field, where the pieces come from.
    double x = (s.a + s.b) / 2, y = G.middleY - G.displayHeight / 2 + 80;
    if (oggetto == 11 || oggetto == 12) {
        x = s.xHud;
        y = s.yOrologio;
    }
    auto icona = engine::newImage(dove, iconaOggetto(oggetto));
    icona->x = s.slot[slot]->x;
    icona->y = s.slot[slot]->y;
    icona->xScale = icona->yScale = 0.5;
    ctrans::to(icona, {{"x", x}, {"y", y}, {"xScale", 0.9}, {"yScale", 0.9}},
               {.time = 450, .transition = "inOutQuad", .group = kGruppoFesta});
    ctrans::to(icona, {{"alpha", 0}, {"xScale", 1.4}, {"yScale", 1.4}},
               finale({.time = 250, .delay = 450, .group = kGruppoFesta}, icona));
    scintille(dove, x, y, 6, 70);
}

void prepara() {
    for (const std::string& p : {std::string("image/gioco/gioco_festa_raggi.png"), banner(),
                                 std::string("image/gioco/gioco_festa_scintilla.png")}) {
        // Asking its size loads the picture; the image itself goes at once.
        auto img = engine::newImage(nullptr, p);
        img->width();
        img->removeSelf();
    }
}

void rimuovi() {
    Stato& f = st();
    ctrans::cancelGroup(kGruppoFesta);
    f.ambito.chiudi();
    via(f.strato);
    f = Stato{};
}

} // namespace velmi::gioco::festa
