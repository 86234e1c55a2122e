#pragma once
// The pause pop-up of the two game screens, the level and the bonus minigame: the box with the music and
// effects switches and the buttons help, leave, restart and continue; the leave and restart questions under
// the buttons; the help panel with its pages. The screen on show says what pausing stops, how a restart
// opens and what its help pages read. The pop-ups of one screen are built at a time.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/display.h"

namespace velmi {

class PopUpPausa {
  public:
    struct Regole {
        // The layer the pop-ups are built in; it is brought to the top first.
        std::function<engine::Group&()> strato;
        // Stop and start again everything that changes the field, G.inpausa with them.
        std::function<void()> sospendi, riprendi;
        // Yes to the restart question.
        std::function<void()> ricomincia;
        // The colour of the two questions; none: the game's text colour.
        std::optional<engine::Color> coloreDomanda;
        // Help: page n of `pagine` reads the text keys numbered primaChiave + n - 1.
        int pagine = 13;
        int primaChiave = 1;
        // The page title: its top (from the visible centre), colour, text size and line step.
        double yTitolo = -250;
        engine::Color coloreTitolo{255, 255, 255};
        double sizeTitolo = 35, passoTitolo = 35;
        // The picture of page n, "" for none.
        std::function<std::string(int)> figura;
        // Told the page on show each time it changes.
        std::function<void(int)> paginaMostrata;
    };

    enum Conferma { kNessuna = 0, kUscire = 1, kRicominciare = 2 };

    explicit PopUpPausa(Regole regole);
    ~PopUpPausa();
    PopUpPausa(const PopUpPausa&) = delete;
    PopUpPausa& operator=(const PopUpPausa&) = delete;

    // Pauses and opens the pop-up, its switches showing the sound settings.
    void apri();
    // Resumes, removes any question and the pop-up; whatever "animGroupMove" still moves stops where it is.
    void chiudi();
    // Show the leave or the restart question under its button, replacing the other one.
    void chiediUscire();
    void chiediRicominciare();
    void chiudiConferma();
    // Closes the pop-up and opens help at page 1; the game does not run in between.
    void apriHelp();
    // Pauses and shows help page n (1..pagine), building the panel when it is not open.
    void apriPagina(int n);
    // Closes help; the game runs on at once.
    void chiudiHelp();
    // At teardown: removes every pop-up without resuming anything.
    void rimuoviTutto();

    bool pausaAperta() const;
    bool helpAperto() const;
    Conferma conferma() const;
    int pagina() const;

  private:
    struct Pannelli;
    void mostraConferma(Conferma tipo);
    void creaHelp();
    void mostraPagina(int n);

    Regole regole_;
    std::unique_ptr<Pannelli> p_;
};

} // namespace velmi
