/*
 * Builds the pause box, its leave and restart questions and the paged help panel in a layer
 * supplied by the owner, and turns touches into calls to the functions in Regole. apri and
 * apriPagina suspend the game, chiudi and chiudiHelp resume it, and rimuoviTutto does neither. The
 * question is a child of the pause group, while help is a group of its own that apriHelp opens
 * after closing the box. The panels share one Pannelli record, and vivo decides whether one counts
 * as open. Listeners hold `this`, so the object has to outlive the groups it built.
 */
#include "screens/comune/pausa.h"

#include <algorithm>
#include <cstdio>

#include "core/globali.h"
#include "core/nomi_schermate.h"
#include "core/numeri.h"
#include "core/schermate.h"
#include "core/suono.h"
#include "toolkit/base/ctrans.h"
#include "toolkit/base/gruppi.h"
#include "toolkit/base/testi.h"
#include "toolkit/lumo_util.h"

namespace velmi {

namespace {

// ammutolisci also recognises the backdrop by this path, so a control drawn with the same picture
// would keep its listener there.
constexpr const char* kSfondo = "image/impostazioni/impostazioni_sfondopopup.png";
constexpr const char* kInterruttoreAcceso = "image/gioco/gioco_pausa_tasti_piccoli0001.png";
constexpr const char* kInterruttoreSpento = "image/gioco/gioco_pausa_tasti_piccoli0002.png";
constexpr const char* kTastoNo = "image/gioco/gioco_pausa_tasti_conf0002.png";

// Where the pop-up's rows stand, from the centre of the visible display.
constexpr double kYBox = -40, kYTitolo = -170, kYInterruttori = -70, kYTasti = 50;
// Step between the centres of neighbouring buttons; mostraConferma reuses it to put its pointer
// under the right one.
constexpr double kPassoTasti = 120;
constexpr double kSpazioMusica = 120, kSpazioEffetti = 130; // room for the labels of the two switches
// These sizes feed only the placing arithmetic of mostraConferma. The pictures are not scaled to
// them, so new artwork needs new numbers here.
constexpr double kLatoTasto = 110, kLatoPuntatore = 26, kAltezzaBoxConferma = 160;

std::shared_ptr<engine::Image> aggiungi(engine::Group& gruppo, const std::string& percorso, double x,
                                        double y) {
    auto img = creaImg(percorso, x, y);
    gruppo.insert(img);
    return img;
}

// The dim backdrop takes every touch that reaches it, so nothing of the game under it is hit.
void aggiungiSfondo(engine::Group& gruppo) {
    auto sfondo = aggiungi(gruppo, kSfondo, G.middleX, G.middleY);
    copriLarghezza(*sfondo);
    sfondo->setTouchListener([](const engine::TouchEvent&) { return true; });
}

// A control of the pop-ups: the press animation in `gruppoTween` on the began phase (with the click when
// `suono`), the action on the release. The action may remove the control, so it runs last.
void controllo(const engine::ObjectPtr& oggetto, std::optional<std::string> gruppoTween, bool suono,
               std::function<void()> azione) {
    // The listener is stored in the object itself, so a shared pointer here would form a cycle and
    // keep the control alive after its removal.
    std::weak_ptr<engine::DisplayObject> debole = oggetto;
    oggetto->setTouchListener([debole, gruppoTween, suono, azione](const engine::TouchEvent& e) {
        auto o = debole.lock();
        if (!o || o->isRemoved()) return true;
        if (e.phase == engine::TouchEvent::Began) {
            if (suono) playAudio(Suono::Click);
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
        // The walk starts at the target, so a tween on the group itself matches too; a tween
        // without a target is left alone.
        for (const engine::DisplayObject* o = t->target.get(); o; o = o->parent())
            if (o == gruppo.get()) return true;
        return false;
    };
    ctrans::performActionOnAll([](const ctrans::Tween& t) { ctrans::cancel(t); }, sotto);
}

// Tweens are cancelled before the removal because fermaTweenDi finds them by climbing the parents.
// The caller's pointer ends up null, which makes a second call do nothing.
void rimuovi(std::shared_ptr<engine::Group>& gruppo) {
    if (!gruppo) return;
    fermaTweenDi(gruppo);
    gruppo->removeSelf();
    gruppo.reset();
}

// Every control under `oggetto` stops listening; the dim backdrop keeps taking the touches that reach it.
void ammutolisci(engine::DisplayObject& oggetto) {
    if (auto img = dynamic_cast<engine::Image*>(&oggetto); img && img->path() == kSfondo) return;
    // The yes button that sets this off is under the same group and loses its listener while that
    // listener is running; the copy `fai` in controllo keeps the action alive until it returns.
    oggetto.clearTouchListener();
    if (auto g = dynamic_cast<engine::Group*>(&oggetto))
        for (const auto& figlio : g->children())
            ammutolisci(*figlio);
}

// A panel on show. One left over from a run whose stage is gone counts as closed.
bool vivo(const std::shared_ptr<engine::Group>& gruppo) {
    return gruppo && !gruppo->isRemoved();
}

// Frames count from 1, in the order creaInterruttore loads them: on, then off.
void mostraInterruttore(engine::Image& interruttore, bool acceso) {
    interruttore.setFrame(acceso ? 1 : 2);
}

void creaInterruttore(engine::Group& gruppo, double x, double y, bool& impostazione) {
    auto img = engine::newImageFrames(&gruppo, {kInterruttoreAcceso, kInterruttoreSpento});
    img->x = x;
    img->y = y;
    mostraInterruttore(*img, impostazione);
    std::weak_ptr<engine::Image> debole = img;
    // The setting is captured by reference and must outlive the switch; apri passes fields of G.
    // The new value is saved at each tap, even if the picture is already gone.
    controllo(img, kGruppoMove, false, [debole, &impostazione] {
        impostazione = !impostazione;
        if (auto i = debole.lock()) mostraInterruttore(*i, impostazione);
        saveAudioDati();
    });
}

} // namespace

// A null group means not built. `pagina` keeps the last page shown after help closes, until
// rimuoviTutto puts it back to 1.
struct PopUpPausa::Pannelli {
    std::shared_ptr<engine::Group> pausa, conferma, help;
    std::shared_ptr<engine::DisplayObject> titolo, corpo, figura, schema, numeroPagina;
    Conferma tipoConferma = kNessuna;
    int pagina = 1;
};

PopUpPausa::PopUpPausa(Regole regole) : regole_(std::move(regole)), p_(std::make_unique<Pannelli>()) {}

// Defined here because the unique_ptr needs the complete Pannelli to delete it. It removes nothing
// from the layer, so rimuoviTutto has to come first.
PopUpPausa::~PopUpPausa() = default;

void PopUpPausa::apri() {
    regole_.sospendi();
    auto& p = *p_;
    // A box still there from an earlier call is replaced, so opening twice does not stack two.
    rimuovi(p.pausa);
    p.pausa = engine::newGroup(&regole_.strato());
    auto& g = *p.pausa;
    const double mx = G.middleX, my = G.middleY;
    aggiungiSfondo(g);
    aggiungi(g, "image/gioco/gioco_pausa_box.png", mx, my + kYBox);
    aggiungi(g, "image/gioco/gioco_pausa_testo.png", mx, my + kYTitolo);

    const double yRiga = my + kYInterruttori;
    // A label longer than the room before its switch (the box's edge, or the music switch) shrinks to fit.
    const auto etichetta = [&](const char* chiave, double xDestro, double spazio) {
        auto t = testoSingolaRiga(testi[chiave], G.font, xDestro, yRiga + 5, G.coloreTesto, "right", 40);
        // A label 160 wide with 120 of room is scaled to 0.75 on both axes; one that fits keeps
        // its size.
        if (t->width() > spazio) t->xScale = t->yScale = spazio / t->width();
        g.insert(t);
    };
    etichetta("testo0003", mx - 150, kSpazioMusica);
    creaInterruttore(g, mx - 80, yRiga, G.audioMusica);
    etichetta("testo0004", mx + 130, kSpazioEffetti);
    creaInterruttore(g, mx + 200, yRiga, G.audioEffetti);

    // Left to right, the buttons stand at -180, -60, 60 and 180 from the centre. mostraConferma
    // counts on leave being second and restart third, so a new order here means changing its
    // pointer as well.
    const struct {
        const char* immagine;
        void (PopUpPausa::*azione)();
    } tasti[] = {
        {"image/gioco/gioco_pausa_tasti0001.png", &PopUpPausa::apriHelp},
        {"image/gioco/gioco_pausa_tasti0002.png", &PopUpPausa::chiediUscire},
        {"image/gioco/gioco_pausa_tasti0004.png", &PopUpPausa::chiediRicominciare},
        {"image/gioco/gioco_pausa_tasti0003.png", &PopUpPausa::chiudi},
    };
    for (int i = 0; i < 4; ++i) {
        auto tasto = aggiungi(g, tasti[i].immagine, mx + (i - 1.5) * kPassoTasti, my + kYTasti);
        // The member pointer is copied into the listener because the table ends with this call.
        controllo(tasto, kGruppoMove, false, [this, azione = tasti[i].azione] { (this->*azione)(); });
    }
}

void PopUpPausa::chiudi() {
    regole_.riprendi();
    // The question goes while its parent, the pause group, is still in place.
    chiudiConferma();
    ctrans::cancelGroup(kGruppoMove);
    rimuovi(p_->pausa);
}

void PopUpPausa::chiediUscire() {
    mostraConferma(kUscire);
}

void PopUpPausa::chiediRicominciare() {
    mostraConferma(kRicominciare);
}

void PopUpPausa::chiudiConferma() {
    // The question's buttons animate in their own tween group, so closing it does not cut short
    // the press animation of the pause button that was just tapped.
    ctrans::cancelGroup(kGruppoMoveConf);
    rimuovi(p_->conferma);
    p_->tipoConferma = kNessuna;
}

void PopUpPausa::mostraConferma(Conferma tipo) {
    chiudiConferma();
    auto& p = *p_;
    // The question needs the pause group as its parent; without one on show, any old question is
    // closed and no new one opens.
    if (!vivo(p.pausa)) return;
    p.conferma = engine::newGroup(p.pausa.get());
    p.tipoConferma = tipo;
    auto& c = *p.conferma;

    // The pointer stands under the button that asked, the box under the pointer.
    const double xTasto = G.middleX + (tipo == kUscire ? -0.5 : 0.5) * kPassoTasti;
    // From the centre, the pointer stands at 50 + 55 + 13 = 118 and the box at 118 + 13 + 80 - 2 =
    // 209. The box's top is then at 129 and the pointer's foot at 131, an overlap of 2 that leaves
    // no gap between them.
    const double yPuntatore = G.middleY + kYTasti + kLatoTasto / 2 + kLatoPuntatore / 2;
    const double yBox = yPuntatore + kLatoPuntatore / 2 + kAltezzaBoxConferma / 2 - 2;
    aggiungi(c, "image/gioco/gioco_pausa_box_conf.png", G.middleX, yBox);
    aggiungi(c, "image/gioco/gioco_pausa_box_conf_triangolo.png", xTasto, yPuntatore);
    c.insert(testoSingolaRiga(testi[tipo == kUscire ? "testo0036" : "testo0037"], G.font, G.middleX,
                              yBox - 25, regole_.coloreDomanda.value_or(G.coloreTesto), "center", 40));

    auto si = aggiungi(c, "image/gioco/gioco_pausa_tasti_conf0001.png", G.middleX - 110, yBox + 35);
    controllo(si, kGruppoMoveConf, false, [this, tipo] {
        // Yes answers once, and the pop-up then waits for the switch it starts (1300 ms): help, continue or
        // a sound switch tapped meanwhile would pause or resume a game that is going, and leave the next
        // screen locked.
        if (vivo(p_->pausa)) ammutolisci(*p_->pausa);
        if (tipo == kUscire) {
            sbloccaInput();
            cambioSchermata(schermate::kMyhome);
        } else {
            regole_.ricomincia();
        }
    });
    auto no = aggiungi(c, kTastoNo, G.middleX + 110, yBox + 35);
    controllo(no, kGruppoMoveConf, false, [this] { chiudiConferma(); });
}

void PopUpPausa::apriHelp() {
    chiudiConferma();
    // chiudi resumes and apriPagina suspends again within this same call.
    chiudi();
    apriPagina(1);
}

void PopUpPausa::apriPagina(int n) {
    if (n < 1 || n > regole_.pagine) n = 1;
    // This runs at every page turn too, while chiudiHelp resumes once, so the owner's sospendi
    // must accept repeated calls without counting them.
    regole_.sospendi();
    // The panel stays across page turns and only the page's contents are replaced, so an arrow
    // survives its own tap.
    if (!vivo(p_->help)) creaHelp();
    mostraPagina(n);
}

void PopUpPausa::chiudiHelp() {
    auto& p = *p_;
    rimuovi(p.help);
    p.titolo.reset();
    p.corpo.reset();
    p.figura.reset();
    p.numeroPagina.reset();
    regole_.riprendi();
}

// Builds what is the same on every page; mostraPagina adds the rest.
void PopUpPausa::creaHelp() {
    auto& p = *p_;
    p.help = engine::newGroup(&regole_.strato());
    auto& h = *p.help;
    aggiungiSfondo(h);
    aggiungi(h, "image/gioco/gioco_help_box.png", G.middleX, G.middleY);

    const int pagine = regole_.pagine;
    auto indietro = aggiungi(h, "image/gioco/gioco_help_tasti1.png", G.middleX - 350, G.middleY);
    // The arrows wrap round: with 13 pages, back from 1 gives 13 and forward from 13 gives 1.
    controllo(indietro, kGruppoMove, true,
              [this, pagine] { apriPagina(p_->pagina == 1 ? pagine : p_->pagina - 1); });
    auto avanti = aggiungi(h, "image/gioco/gioco_help_tasti2.png", G.middleX + 350, G.middleY);
    controllo(avanti, kGruppoMove, true,
              [this, pagine] { apriPagina(p_->pagina == pagine ? 1 : p_->pagina + 1); });
    auto chiudiTasto = aggiungi(h, kTastoNo, G.middleX + 370, G.middleY - 240);
    controllo(chiudiTasto, std::nullopt, true, [this] { chiudiHelp(); });

    aggiungi(h, "image/gioco/gioco_help_barra.png", G.middleX, G.middleY + 235);
    auto totale = creaNumero(std::to_string(pagine), "help2", 1, 20);
    totale->x = G.middleX + 24;
    totale->y = G.middleY + 235;
    h.insert(totale);
}

namespace {

// The page's diagram in the room between the body and the page number, shrunk when a long body leaves less.
std::shared_ptr<engine::Image> schemaPagina(engine::Group& h, int chiave,
                                            const engine::DisplayObject& corpo) {
    char nome[64];
    std::snprintf(nome, sizeof nome, "image/gioco/gioco_help_schema%04d.png", chiave);
    auto schema = engine::newImage(&h, nome);
    // The bounds' y is taken as the body's centre, so half the height reaches its lower edge, and
    // 8 more leave a gap.
    const double sopra = corpo.contentBounds().y + corpo.contentBounds().height / 2 + 8;
    const double sotto = G.middleY + 218;
    const double alto = schema->height();
    // A diagram 300 high with 200 of room shrinks to about 0.67; with 120 of room it stops at
    // 0.55, which is 165 high. It is never enlarged, and a height of zero skips the division.
    const double scala = alto > 0 ? std::clamp((sotto - sopra) / alto, 0.55, 1.0) : 1;
    schema->xScale = schema->yScale = scala;
    schema->x = G.middleX;
    // When even the smallest scale is too tall, the diagram hangs from the body's edge instead of
    // being centred. With 120 of room and 165 of height its centre is 82.5 below `sopra`, not 60,
    // so it runs over downwards and never covers the text.
    schema->y = std::max((sopra + sotto) / 2, sopra + alto * scala / 2);
    return schema;
}

} // namespace

void PopUpPausa::mostraPagina(int n) {
    auto& p = *p_;
    // The help group must already exist; apriPagina sees to that before calling.
    auto& h = *p.help;
    for (auto* o : {&p.titolo, &p.corpo, &p.figura, &p.schema, &p.numeroPagina}) {
        if (*o) (*o)->removeSelf();
        o->reset();
    }
    p.pagina = n;
    // One key picks title, body and diagram: with primaChiave 14, page 3 reads number 16.
    const int chiave = regole_.primaChiave + n - 1;

    const double yTitolo = G.middleY + regole_.yTitolo;
    auto titolo =
        testoMultiriga(testi.numerato("testo_help_", chiave), G.font, G.middleX, yTitolo, 480,
                       regole_.coloreTitolo, "center", "top", regole_.sizeTitolo, regole_.passoTitolo);
    h.insert(titolo);
    // Each line of the title counts as one child of its group, so the body moves down with the
    // title's length: two lines at a step of 35 put it 2 * 35 + 55 = 125 below the title's top.
    const double righe = static_cast<double>(titolo->numChildren());
    auto corpo = testoMultiriga(testi.numerato("testo_help_testo_", chiave), G.font, G.middleX,
                                yTitolo + righe * regole_.passoTitolo + 55, 480, G.coloreTesto, "center",
                                "top", 32, 32);
    h.insert(corpo);
    p.titolo = titolo;
    p.corpo = corpo;

    if (regole_.figura) {
        if (const std::string figura = regole_.figura(n); !figura.empty())
            p.figura = aggiungi(h, figura, G.middleX - 320, G.middleY - 150);
    }

    // Comes after the body, whose bounds decide the room left for it.
    p.schema = schemaPagina(h, chiave, *corpo);

    auto numero = creaNumero(std::to_string(n), "help1", -1, 20);
    numero->x = G.middleX - 14;
    numero->y = G.middleY + 235;
    h.insert(numero);
    p.numeroPagina = numero;
    // Called last, when the whole page is in place and pagina() already gives the new number.
    if (regole_.paginaMostrata) regole_.paginaMostrata(n);
}

void PopUpPausa::rimuoviTutto() {
    auto& p = *p_;
    rimuovi(p.conferma);
    rimuovi(p.pausa);
    rimuovi(p.help);
    p = Pannelli{};
}

bool PopUpPausa::pausaAperta() const {
    return vivo(p_->pausa);
}

bool PopUpPausa::helpAperto() const {
    return vivo(p_->help);
}

PopUpPausa::Conferma PopUpPausa::conferma() const {
    // The stored type counts only while the question is on show, so one left from a stage that is
    // gone reads as kNessuna.
    return vivo(p_->conferma) ? p_->tipoConferma : kNessuna;
}

int PopUpPausa::pagina() const {
    return p_->pagina;
}

} // namespace velmi
