#include "tests/gioco/livello.h"

#include "engine/physics.h"

namespace velmi::test {

namespace {

class SchermataDopo : public Schermata {
  public:
    SchermataDopo(std::string nome, std::vector<Arrivo>* arrivi) : nome_(std::move(nome)), arrivi_(arrivi) {}
    void creaPage() override { arrivi_->push_back({nome_, G.punteggio, G.dialogo, engine::runtime().now()}); }
    void destroyAll() override {}

  private:
    std::string nome_;
    std::vector<Arrivo>* arrivi_;
};

} // namespace

Livello::Livello(int mondo, int livello, HarnessOptions opzioni, bool schermiVeri) : h(std::move(opzioni)) {
    // The factories keep this and pass on a pointer to arrivi, so the Livello must stay at one
    // address while these screens can still be created.
    for (const char* nome : {"finale", "dialoghi"})
        if (!schermiVeri)
            registraSchermata(
                nome, [this, n = std::string(nome)] { return std::make_unique<SchermataDopo>(n, &arrivi); });
    h.advance(100);
    G.mondoAttivo = mondo;
    G.livelloAttivo = livello;
    cambioSchermata("gioco");
    h.advance(1400); // the switch builds the level 1300 ms after the call
}

void Livello::campoFermo() {
    auto& st = s();
    st.fisica->pause();
    rt().pauseTimer(st.timerCaduta);
    rt().pauseTimer(st.timerRovescia);
    // The loop ends because togliPezzo shortens the list, which is why the front is read afresh
    // each time.
    while (!st.pezzi.empty())
        gioco::togliPezzo(st, *st.pezzi.front());
}

gioco::PezzoPtr Livello::metti(int lati, int tipo, double x, double y) {
    auto p = gioco::creaPezzo(s(), lati, tipo);
    p->gruppo->x = x;
    p->gruppo->y = y;
    p->gruppo->rotation = 0;
    p->corpo->setPosition(x, y);
    p->corpo->setAngularVelocity(0);
    return p;
}

void Livello::trascina(const std::vector<engine::Vec2>& punti, bool rilascia) {
    for (std::size_t i = 0; i < punti.size(); ++i)
        h.touch(i == 0 ? engine::TouchEvent::Began : engine::TouchEvent::Moved, punti[i].x, punti[i].y);
    if (rilascia) h.touch(engine::TouchEvent::Ended, punti.back().x, punti.back().y);
}

std::vector<int> Livello::suoni() {
    return h.state()["events"]["sounds"].get<std::vector<int>>();
}

int Livello::sensori() {
    // Besides the pieces, the world holds the floor, the two walls and the push sensors.
    return static_cast<int>(s().fisica->bodyCount()) - static_cast<int>(s().pezzi.size()) - 3;
}

} // namespace velmi::test
