#include "screens/registry.h"

#include "core/schermate.h"
#include "screens/finale.h"
#include "screens/gioco/gioco.h"
#include "screens/home.h"
#include "screens/impostazioni.h"
#include "screens/myhome.h"

namespace velmi {

void registraSchermate() {
    registraSchermata("home", creaHome);
    registraSchermata("myhome", creaMyhome);
    registraSchermata("impostazioni", creaImpostazioni);
    registraSchermata("gioco", creaGioco);
    registraSchermata("finale", creaFinale);
}

} // namespace velmi
