#include "screens/comune/nome_profilo.h"

#include <algorithm>

#include "core/globali.h"
#include "core/suono.h"
#include "toolkit/base/gruppi.h"
#include "toolkit/base/testi.h"
#include "toolkit/lumo_util.h"

namespace velmi {

namespace {

constexpr double kLarghezzaCampo = 360, kAltezzaCampo = 150;

constexpr const char* kSfondo = "image/impostazioni/impostazioni_sfondopopup.png";
constexpr const char* kPannello = "image/impostazioni/impostazioni_pop.png";
constexpr const char* kSirena = "image/impostazioni/impostazioni_sirena.png";
constexpr const char* kBoxTesto = "image/impostazioni/impostazioni_boxtesto.png";
constexpr const char* kConferma = "image/impostazioni/impostazioni_nick_conferma.png";
constexpr const char* kChiudi = "image/impostazioni/impostazioni_tastipopup0002.png";

std::string benvenuta() {
    return "image/impostazioni/" + G.lingua + "/impostazioni_benvenuta.png";
}

bool inizioCarattere(unsigned char c) {
    return (c & 0xC0) != 0x80;
}

} // namespace

std::string tagliaNome(std::string_view testo, std::size_t byte) {
    if (testo.size() <= byte) return std::string(testo);
    // Back to the first byte of the character that would not fit whole.
    std::size_t fine = byte;
    while (fine > 0 && !inizioCarattere(static_cast<unsigned char>(testo[fine])))
        --fine;
    return std::string(testo.substr(0, fine));
}

void PopUpNome::crea(engine::Group& padre) {
    distruggi();
    aperto_ = tastiAttivi_ = false;
    gruppo_ = engine::newGroup(&padre);
    gruppo_->isVisible = false;
    boxTesto_.reset();
}

// Its pictures come with the first opening, in the group kept in its place since crea: the title screen's
// first frame does not wait for the decoding of pictures that most visits never show.
void PopUpNome::riempi() {
    auto& g = *gruppo_;
    const double cx = G.middleX, cy = G.middleY;

    auto sfondo = creaImg(kSfondo, cx, cy);
    copriLarghezza(*sfondo);
    g.insert(sfondo);
    // The dimmer keeps the screen underneath from being touched while the pop-up is open.
    sfondo->setTouchListener([](const engine::TouchEvent&) { return true; });
    g.insert(creaImg(kPannello, cx, cy + 10));
    // The mermaid leans on the panel's left edge, kept whole inside a narrow screen.
    g.insert(creaImg(kSirena, std::max(cx - 330, G.leftX + 125), cy + 80));
    boxTesto_ = creaImg(kBoxTesto, cx + 40, cy + 40);
    g.insert(boxTesto_);
    g.insert(creaImg(benvenuta(), cx, cy - 215));
    g.insert(testoSingolaRiga(testi["testo0001"], G.font, cx + 40, cy - 110, {0, 0, 0}, "center", 36));

    auto conferma = creaImg(kConferma, cx + 40, cy + 185);
    g.insert(conferma);
    collegaTasto(conferma, true);
    auto chiudi = creaImg(kChiudi, cx + 320, cy - 200);
    g.insert(chiudi);
    collegaTasto(chiudi, false);
}

void PopUpNome::preparaImmagini() const {
    engine::preloadPictures({kSfondo, kPannello, kSirena, kBoxTesto, benvenuta(), kConferma, kChiudi});
}

void PopUpNome::collegaTasto(const std::shared_ptr<engine::Image>& tasto, bool conferma) {
    std::weak_ptr<engine::Image> debole = tasto;
    tasto->setTouchListener([this, debole, conferma](const engine::TouchEvent& e) {
        const auto t = debole.lock();
        if (!t || !tastiAttivi_ || G.inpausa) return true;
        if (e.phase == engine::TouchEvent::Began) {
            playAudio(Suono::Click);
            animaPressione(t, kGruppoMove);
        } else if (e.phase == engine::TouchEvent::Ended) {
            if (conferma) {
                const std::string nome = campo_ ? tagliaNome(campo_->text()) : std::string();
                auto fatto = conferma_;
                chiudi();
                if (fatto) fatto(nome);
            } else {
                auto fatto = chiusura_;
                chiudi();
                if (fatto) fatto();
            }
        }
        return true;
    });
}

void PopUpNome::apri(Conferma conferma, Chiusura chiusura) {
    if (!gruppo_ || aperto_) return;
    if (!boxTesto_) riempi();
    conferma_ = std::move(conferma);
    chiusura_ = std::move(chiusura);
    aperto_ = tastiAttivi_ = true;
    gruppo_->isVisible = true;
    gruppo_->toFront();

    campo_ = engine::newTextField(gruppo_.get(), boxTesto_->x, boxTesto_->y, kLarghezzaCampo, kAltezzaCampo);
    // The typed name sits centred in the artwork's text box, in the game font at size 26.
    campo_->setFontSize(26);
    campo_->setCentered(true);
    campo_->setBackground(false);
    // "|" ends a name in the profile list, so it never gets in.
    campo_->setFilter([](char32_t c) { return c != U'|'; });
    campo_->setOnSubmit([this] {
        if (!tastiAttivi_ || G.inpausa) return;
        const std::string nome = tagliaNome(campo_->text());
        auto fatto = conferma_;
        chiudi();
        if (fatto) fatto(nome);
    });
    campo_->focus();
    // Whatever arrives in one go (a paste, the automation interface) is cut back before it is drawn.
    taglio_ = engine::runtime().addFrameListener([this](double) {
        if (campo_ && campo_->text().size() > kByteNome) campo_->setText(tagliaNome(campo_->text()));
    });
}

void PopUpNome::chiudi() {
    tastiAttivi_ = false;
    aperto_ = false;
    if (gruppo_) gruppo_->isVisible = false;
    distruggi();
}

void PopUpNome::distruggi() {
    if (taglio_ != 0 && engine::hasRuntime()) engine::runtime().removeFrameListener(taglio_);
    taglio_ = 0;
    if (campo_) {
        campo_->blur();
        campo_->removeSelf();
        campo_.reset();
    }
}

} // namespace velmi
