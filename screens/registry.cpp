#include "screens/registry.h"

#include "core/schermate.h"
#include "screens/finale.h"
#include "screens/gioco/gioco.h"
#include "screens/home.h"

namespace velmi {

void registraSchermate() {
    registraSchermata("home", creaHome);
    registraSchermata("gioco", creaGioco);
    registraSchermata("finale", creaFinale);
}

} // namespace velmi
