#include "screens/registry.h"

#include "core/avviso_salvataggio.h"
#include "core/main.h"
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
    registraSchermata("home", creaHome);
    registraSchermata("myhome", creaMyhome);
    registraSchermata("impostazioni", creaImpostazioni);
    registraSchermata("mondi", creaMondi);
    registraSchermata("livelli", creaLivelli);
    registraSchermata("badge", creaBadge);
    registraSchermata("shop", creaShop);
    registraSchermata("dialoghi", creaDialoghi);
    registraSchermata("gioco", creaGioco);
    registraSchermata("minigame", creaMinigame);
    registraSchermata("finale", creaFinale);
    registraSchermata("theend", creaTheend);
    impostaPopUpChiusura(apriPopUpChiusura);
    impostaAvvisoSalvataggio(mostraAvvisoSalvataggio);
}

} // namespace velmi
