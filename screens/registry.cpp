#include "screens/registry.h"

#include "core/schermate.h"
#include "screens/home.h"

namespace velmi {

void registraSchermate() {
    registraSchermata("home", creaHome);
}

} // namespace velmi
