/*
 * Pairs each screen name with the factory function that makes that screen, then installs two
 * functions that core calls through hooks. Only function addresses are handed over and none is
 * called here, so a new screen needs its name, its factory and one more line in this list.
 */
#include "screens/registry.h"

#include "core/avviso_salvataggio.h"
#include "core/main.h"
#include "core/nomi_schermate.h"
#include "core/schermate.h"
#include "screens/badge.h"
#include "screens/comune/avviso_salvataggio.h"
#include "screens/comune/chiusura.h"
#include "screens/dialoghi.h"
#include "screens/finale/finale.h"
#include "screens/gioco/gioco.h"
#include "screens/home.h"
#include "screens/impostazioni.h"
#include "screens/livelli.h"
#include "screens/minigame/minigame.h"
#include "screens/mondi/mondi.h"
#include "screens/myhome.h"
#include "screens/shop/shop.h"
#include "screens/theend.h"

namespace velmi {

void registraSchermate() {
    registraSchermata(schermate::kHome, creaHome);
    registraSchermata(schermate::kMyhome, creaMyhome);
    registraSchermata(schermate::kImpostazioni, creaImpostazioni);
    registraSchermata(schermate::kMondi, creaMondi);
    registraSchermata(schermate::kLivelli, creaLivelli);
    registraSchermata(schermate::kBadge, creaBadge);
    registraSchermata(schermate::kShop, creaShop);
    registraSchermata(schermate::kDialoghi, creaDialoghi);
    registraSchermata(schermate::kGioco, creaGioco);
    registraSchermata(schermate::kMinigame, creaMinigame);
    registraSchermata(schermate::kFinale, creaFinale);
    registraSchermata(schermate::kTheend, creaTheend);
    // These two go the other way: core calls them, but they live under screens/, so core holds a
    // pointer instead of including their headers.
    impostaPopUpChiusura(apriPopUpChiusura);
    impostaAvvisoSalvataggio(mostraAvvisoSalvataggio);
}

} // namespace velmi
