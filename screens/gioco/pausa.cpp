#include "screens/gioco/pausa.h"

#include <string>

#include "core/numeri.h"
#include "core/regole.h"
#include "core/schermate.h"
#include "core/suono.h"
#include "screens/gioco/gioco.h"
#include "toolkit/ctrans.h"
#include "toolkit/lumo_util.h"
#include "toolkit/testi.h"

namespace velmi::gioco {

namespace {

constexpr const char* kSfondo = "image/impostazioni/impostazioni_sfondopopup.png";
constexpr const char* kInterruttoreAcceso = "image/gioco/gioco_pausa_tasti_piccoli0001.png";
constexpr const char* kInterruttoreSpento = "image/gioco/gioco_pausa_tasti_piccoli0002.png";
constexpr const char* kTastoNo = "image/gioco/gioco_pausa_tasti_conf0002.png";

// Where the pop-up's rows stand, from the centre of the visible display.
constexpr double kYBox = -40, kYTitolo = -170, kYInterruttori = -70, kYTasti = 50;
constexpr double kPassoTasti = 120;
constexpr double kLatoTasto = 110, kLatoPuntatore = 26, kAltezzaBoxConferma = 160;

enum Conferma { kNessuna = 0, kUscire = 1, kRicominciare = 2 };

// The pop-ups of the level on show. There is one level at a time, as there is one StatoLivello.
struct Pannelli {
    std::shared_ptr<engine::Group> pausa, conferma, help;
    std::shared_ptr<engine::Image> musica, effetti;
    std::shared_ptr<engine::DisplayObject> titolo, corpo, figura, numeroPagina;
    int tipoConferma = kNessuna;
};

Pannelli& pannelli() {
    static Pannelli p;
    return p;
}

engine::Group& stratoPopUp(StatoLivello& s) {
    if (!s.popUp || s.popUp->isRemoved()) {
        s.popUp = engine::newGroup(s.schermo.get());
    }
    s.popUp->toFront();
    return *s.popUp;
}

std::shared_ptr<engine::Image> aggiungi(engine::Group& gruppo, const std::string& percorso, double x,
                                        double y) {
    auto img = creaImg(percorso, x, y);
    gruppo.insert(img);
    return img;
}

// The dim backdrop takes every touch that reaches it, so nothing of the level under it is hit.
void aggiungiSfondo(engine::Group& gruppo) {
    aggiungi(gruppo, kSfondo, G.middleX, G.middleY)->setTouchListener([](const engine::TouchEvent&) {
        return true;
    });
}

// A control of the pop-ups: the press animation in `gruppoTween` on the began phase (with the click when
// `suono`), the action on the release. The action may remove the control, so it runs last.
void controllo(const engine::ObjectPtr& oggetto, std::optional<std::string> gruppoTween, bool suono,
               std::function<void()> azione) {
    std::weak_ptr<engine::DisplayObject> debole = oggetto;
    oggetto->setTouchListener([debole, gruppoTween, suono, azione](const engine::TouchEvent& e) {
        auto o = debole.lock();
        if (!o || o->isRemoved()) return true;
        if (e.phase == engine::TouchEvent::Began) {
            if (suono) playAudio(3);
            if (gruppoTween) animaPressione(o, *gruppoTween);
        } else if (e.phase == engine::TouchEvent::Ended) {
            const auto fai = azione; // the listener may go with the object
            fai();
        }
        return true;
    });
}

// Stops the tweens of every object under `gruppo`, so none runs on after the group is removed.
void fermaTweenDi(const std::shared_ptr<engine::Group>& gruppo) {
    if (!gruppo) return;
    auto sotto = [&gruppo](const ctrans::Tween& t) {
        for (const engine::DisplayObject* o = t->target.get(); o; o = o->parent())
            if (o == gruppo.get()) return true;
        return false;
    };
    ctrans::performActionOnAll([](const ctrans::Tween& t) { ctrans::cancel(t); }, sotto);
}

void rimuovi(std::shared_ptr<engine::Group>& gruppo) {
    if (!gruppo) return;
    fermaTweenDi(gruppo);
    gruppo->removeSelf();
    gruppo.reset();
}

void mostraInterruttore(engine::Image& interruttore, bool acceso) {
    interruttore.setFrame(acceso ? 1 : 2);
}

std::shared_ptr<engine::Image> creaInterruttore(engine::Group& gruppo, double x, double y,
                                                bool& impostazione) {
    auto img = engine::newImageFrames(&gruppo, {kInterruttoreAcceso, kInterruttoreSpento});
    img->x = x;
    img->y = y;
    mostraInterruttore(*img, impostazione);
    std::weak_ptr<engine::Image> debole = img;
    controllo(img, "animGroupMove", false, [debole, &impostazione] {
        impostazione = !impostazione;
        if (auto i = debole.lock()) mostraInterruttore(*i, impostazione);
        saveAudioDati();
    });
    return img;
}

void mostraConferma(StatoLivello& s, Conferma tipo) {
    cancellaMiniPopConferma(s);
    auto& p = pannelli();
    if (!p.pausa) return;
    p.conferma = engine::newGroup(p.pausa.get());
    p.tipoConferma = tipo;
    auto& c = *p.conferma;

    // The pointer stands under the button that asked, the box under the pointer.
    const double xTasto = G.middleX + (tipo == kUscire ? -0.5 : 0.5) * kPassoTasti;
    const double yPuntatore = G.middleY + kYTasti + kLatoTasto / 2 + kLatoPuntatore / 2;
    const double yBox = yPuntatore + kLatoPuntatore / 2 + kAltezzaBoxConferma / 2 - 2;
    aggiungi(c, "image/gioco/gioco_pausa_box_conf.png", G.middleX, yBox);
    aggiungi(c, "image/gioco/gioco_pausa_box_conf_triangolo.png", xTasto, yPuntatore);
    c.insert(testoSingolaRiga(testi[tipo == kUscire ? "testo0036" : "testo0037"], G.font, G.middleX,
                              yBox - 25, G.coloreTesto, "center", 40));

    StatoLivello* stato = &s;
    auto si = aggiungi(c, "image/gioco/gioco_pausa_tasti_conf0001.png", G.middleX - 110, yBox + 35);
    std::weak_ptr<engine::Image> siDebole = si;
    controllo(si, "animGroupMoveConf", false, [stato, tipo, siDebole] {
        // Yes answers once: the switch it starts takes 1300 ms.
        if (auto t = siDebole.lock()) t->clearTouchListener();
        if (tipo == kUscire) {
            G.inpausa = false;
            cambioSchermata("myhome");
        } else {
            restartLivello(*stato);
        }
    });
    auto no = aggiungi(c, kTastoNo, G.middleX + 110, yBox + 35);
    controllo(no, "animGroupMoveConf", false, [stato] { cancellaMiniPopConferma(*stato); });
}

void mostraPagina(StatoLivello& s, int n) {
    auto& p = pannelli();
    auto& h = *p.help;
    for (auto* o : {&p.titolo, &p.corpo, &p.figura, &p.numeroPagina}) {
        if (*o) (*o)->removeSelf();
        o->reset();
    }
    s.paginaHelp = n;

    const double yTitolo = G.middleY - 250; // in the box's coloured band
    auto titolo = testoMultiriga(testi.numerato("testo_help_", n), G.font, G.middleX, yTitolo, 480,
                                 {255, 255, 255}, "center", "top", 35, 35);
    h.insert(titolo);
    const double righe = static_cast<double>(titolo->numChildren());
    auto corpo = testoMultiriga(testi.numerato("testo_help_testo_", n), G.font, G.middleX,
                                yTitolo + righe * 35 + 55, 480, G.coloreTesto, "center", "top", 32, 32);
    h.insert(corpo);
    p.titolo = titolo;
    p.corpo = corpo;

    if (const std::string figura = immagineHelp(n); !figura.empty())
        p.figura = aggiungi(h, figura, G.middleX - 320, G.middleY - 150);

    auto numero = creaNumero(std::to_string(n), "help1", -1, 20);
    numero->x = G.middleX - 14;
    numero->y = G.middleY + 235;
    h.insert(numero);
    p.numeroPagina = numero;
}

void creaHelp(StatoLivello& s) {
    auto& p = pannelli();
    p.help = engine::newGroup(&stratoPopUp(s));
    auto& h = *p.help;
    aggiungiSfondo(h);
    aggiungi(h, "image/gioco/gioco_help_box.png", G.middleX, G.middleY);

    StatoLivello* stato = &s;
    auto indietro = aggiungi(h, "image/gioco/gioco_help_tasti1.png", G.middleX - 350, G.middleY);
    controllo(indietro, "animGroupMove", true, [stato] {
        apriPaginaHelp(*stato, stato->paginaHelp == 1 ? kPagineHelp : stato->paginaHelp - 1);
    });
    auto avanti = aggiungi(h, "image/gioco/gioco_help_tasti2.png", G.middleX + 350, G.middleY);
    controllo(avanti, "animGroupMove", true, [stato] {
        apriPaginaHelp(*stato, stato->paginaHelp == kPagineHelp ? 1 : stato->paginaHelp + 1);
    });
    auto chiudi = aggiungi(h, kTastoNo, G.middleX + 370, G.middleY - 240);
    controllo(chiudi, std::nullopt, true, [stato] { chiudiHelp(*stato); });

    aggiungi(h, "image/gioco/gioco_help_barra.png", G.middleX, G.middleY + 235);
    auto totale = creaNumero(std::to_string(kPagineHelp), "help2", 1, 20);
    totale->x = G.middleX + 24;
    totale->y = G.middleY + 235;
    h.insert(totale);
}

} // namespace

const char* immagineHelp(int n) {
    static const char* const figure[kPagineHelp + 1] = {
        "",
        "",
        "",
        "image/oggetti/oggetti3_0.png",
        "image/oggetti/oggetti8.png",
        "image/oggetti/oggetti9.png",
        "image/oggetti/oggetti10.png",
        "image/oggetti/oggetti1_0.png",
        "image/oggetti/oggetti4_0.png",
        "image/oggetti/oggetti7.png",
        "image/oggetti/oggetti6_0.png",
        "image/oggetti/oggetti2_0.png",
        "image/oggetti/oggetti5_0.png",
        "",
    };
    return n >= 1 && n <= kPagineHelp ? figure[n] : "";
}

void sospendiGioco(StatoLivello& s) {
    G.inpausa = true;
    if (s.fisica) s.fisica->pause();
    if (engine::hasRuntime()) {
        auto& rt = engine::runtime();
        if (s.timerCaduta != 0) rt.pauseTimer(s.timerCaduta);
        if (s.timerRovescia != 0) rt.pauseTimer(s.timerRovescia);
    }
    fermaFrame(s);
    if (s.tastoPausa) s.tastoPausa->clearTouchListener();
}

void riprendiGioco(StatoLivello& s) {
    G.inpausa = false;
    // A level that has ended stays stopped; the results are on their way.
    if (s.finito || !s.schermo) return;
    if (s.fisica) s.fisica->resume();
    auto& rt = engine::runtime();
    if (s.timerCaduta != 0) rt.resumeTimer(s.timerCaduta);
    armaTastoPausa(s);
    // During the drain the clock stays stopped and the frame handler gone: the level is ending.
    if (s.inDrenaggio || s.campoPieno) return;
    if (s.timerRovescia != 0) rt.resumeTimer(s.timerRovescia);
    avviaFrame(s);
}

void creaPopUpPausa(StatoLivello& s) {
    aggiornaBadge(26, 1);
    sospendiGioco(s);
    s.pausaAperta = true;

    auto& p = pannelli();
    rimuovi(p.pausa);
    p.pausa = engine::newGroup(&stratoPopUp(s));
    auto& g = *p.pausa;
    const double mx = G.middleX, my = G.middleY;
    aggiungiSfondo(g);
    aggiungi(g, "image/gioco/gioco_pausa_box.png", mx, my + kYBox);
    aggiungi(g, "image/gioco/gioco_pausa_testo.png", mx, my + kYTitolo);

    const double yRiga = my + kYInterruttori;
    g.insert(testoSingolaRiga(testi["testo0003"], G.font, mx - 150, yRiga + 5, G.coloreTesto, "right", 40));
    p.musica = creaInterruttore(g, mx - 80, yRiga, G.audioMusica);
    g.insert(testoSingolaRiga(testi["testo0004"], G.font, mx + 130, yRiga + 5, G.coloreTesto, "right", 40));
    p.effetti = creaInterruttore(g, mx + 200, yRiga, G.audioEffetti);

    StatoLivello* stato = &s;
    const double yTasti = my + kYTasti;
    const struct {
        const char* immagine;
        void (*azione)(StatoLivello&);
    } tasti[] = {
        {"image/gioco/gioco_pausa_tasti0001.png", apriHelp},
        {"image/gioco/gioco_pausa_tasti0002.png", vuoiuscire},
        {"image/gioco/gioco_pausa_tasti0004.png", vuoiricominciare},
        {"image/gioco/gioco_pausa_tasti0003.png", continua},
    };
    for (int i = 0; i < 4; ++i) {
        auto tasto = aggiungi(g, tasti[i].immagine, mx + (i - 1.5) * kPassoTasti, yTasti);
        controllo(tasto, "animGroupMove", false, [stato, azione = tasti[i].azione] { azione(*stato); });
    }
}

void cancellaPopUpPausa(StatoLivello& s) {
    riprendiGioco(s);
    cancellaMiniPopConferma(s);
    ctrans::cancelGroup("animGroupMove");
    auto& p = pannelli();
    rimuovi(p.pausa);
    p.musica.reset();
    p.effetti.reset();
    s.pausaAperta = false;
}

void continua(StatoLivello& s) {
    cancellaPopUpPausa(s);
}

void vuoiuscire(StatoLivello& s) {
    mostraConferma(s, kUscire);
}

void vuoiricominciare(StatoLivello& s) {
    mostraConferma(s, kRicominciare);
}

void cancellaMiniPopConferma(StatoLivello&) {
    auto& p = pannelli();
    ctrans::cancelGroup("animGroupMoveConf");
    rimuovi(p.conferma);
    p.tipoConferma = kNessuna;
}

void restartLivello(StatoLivello&) {
    G.inpausa = false;
    cambioSchermata("gioco");
}

void apriHelp(StatoLivello& s) {
    cancellaMiniPopConferma(s);
    cancellaPopUpPausa(s);
    apriPaginaHelp(s, 1);
}

void apriPaginaHelp(StatoLivello& s, int n) {
    if (n < 1 || n > kPagineHelp) n = 1;
    sospendiGioco(s);
    s.pausaAperta = true;
    if (!pannelli().help) creaHelp(s);
    mostraPagina(s, n);
}

void chiudiHelp(StatoLivello& s) {
    auto& p = pannelli();
    rimuovi(p.help);
    p.titolo.reset();
    p.corpo.reset();
    p.figura.reset();
    p.numeroPagina.reset();
    s.pausaAperta = false;
    riprendiGioco(s);
}

void apriPopUpPausa(StatoLivello& s) {
    // Nothing to pause once the level has ended or is gone; a pop-up already up holds inpausa.
    if (G.inpausa || s.finito || !s.schermo) return;
    creaPopUpPausa(s);
}

bool popUpPausaAperto(const StatoLivello&) {
    return pannelli().pausa != nullptr;
}

bool helpAperto(const StatoLivello&) {
    return pannelli().help != nullptr;
}

int confermaAperta(const StatoLivello&) {
    return pannelli().tipoConferma;
}

void rimuoviPausa(StatoLivello& s) {
    auto& p = pannelli();
    rimuovi(p.conferma);
    rimuovi(p.pausa);
    rimuovi(p.help);
    p = Pannelli{};
    if (s.popUp) s.popUp->removeSelf();
    s.popUp.reset();
    s.pausaAperta = false;
}

} // namespace velmi::gioco
