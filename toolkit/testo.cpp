/*
 * Builds text objects from strings and shifts them to suit the platform. Both builders encode the
 * text first, place each line by its measured size and use the same alignment helper; the wrapped
 * one measures as it goes, adding a word, checking the width and taking the word back if it does
 * not fit.
 */
#include "toolkit/testo.h"

#include "engine/options.h"
#include "toolkit/base/stringhe.h"

namespace velmi {

namespace {

// Where the text of the platforms other than Android and Windows sits against the given position.
double spostamentoPiattaforma(double size) {
    // Size 30 gives a shift of 5 down, size 40 none, size 60 gives 10 up.
    return testoSenzaSpostamento() ? 0 : 20 - size / 2;
}

// Places a line with its top edge at `alto`: positions are centres, and a line's height is what it measures.
void posaRiga(engine::Text& riga, double alto) {
    riga.y = alto + riga.height() / 2;
}

void allinea(engine::Text& riga, double x, const std::string& allineamento) {
    if (allineamento == "right")
        riga.x = x - riga.width() / 2;
    else if (allineamento == "left")
        riga.x = x + riga.width() / 2;
    else
        riga.x = x;
}

} // namespace

bool testoSenzaSpostamento() {
    const std::string& piattaforma = engine::options().platform;
    return piattaforma == "Android" || piattaforma == "Windows";
}

std::shared_ptr<engine::Text> testoSingolaRiga(const std::string& testo, const std::string& /*font*/,
                                               double x, double y, engine::Color colore,
                                               const std::string& allineamento, double size) {
    auto riga = engine::newText(nullptr, CodificaUTF8(testo), size);
    riga->setColor(colore);
    posaRiga(*riga, y - 25);
    riga->y += spostamentoPiattaforma(size);
    allinea(*riga, x, allineamento);
    return riga;
}

std::shared_ptr<engine::Group> testoMultiriga(const std::string& testo, const std::string& /*font*/, double x,
                                              double y, double larghezza, engine::Color colore,
                                              const std::string& allineamento, const std::string& ancora,
                                              double size, double interlinea) {
    auto blocco = engine::newGroup(nullptr);
    const std::vector<std::string> parole = split(CodificaUTF8(testo), ' ');

    std::shared_ptr<engine::Text> riga;
    double altoRiga = 0;
    int righe = 0;
    bool nuovaRiga = true;
    for (std::size_t i = 0; i < parole.size(); ++i) {
        bool sola = false;
        std::string primaDellaParola;
        if (nuovaRiga) {
            ++righe;
            altoRiga = y + (righe - 1) * interlinea - 25;
            riga = engine::newText(blocco.get(), parole[i], size);
            riga->setColor(colore);
            nuovaRiga = false;
            sola = true;
        } else {
            // Kept so that the line can be put back exactly if the new word makes it too wide.
            primaDellaParola = riga->text();
            riga->setText(primaDellaParola + " " + parole[i]);
        }
        if (riga->width() > larghezza) {
            nuovaRiga = true;
            // A word too wide for any line keeps this one to itself; otherwise it starts the next line.
            if (!sola) {
                riga->setText(primaDellaParola);
                // Repeats this word on a new line. It cannot go below zero: the first word is
                // placed with `sola` set, so i is at least 1 here.
                --i;
            }
        }
        if (nuovaRiga || i + 1 == parole.size()) {
            posaRiga(*riga, altoRiga);
            allinea(*riga, x, allineamento);
        }
    }

    const double primoAlto = y - 25;
    const double altezza = altoRiga + riga->height() - primoAlto;
    if (ancora == "middle")
        blocco->y += -altezza / 2 + size / 2;
    else if (ancora == "bottom")
        blocco->y += -altezza + size / 2;
    else
        blocco->y += size / 2;
    blocco->y += spostamentoPiattaforma(size);
    return blocco;
}

} // namespace velmi
