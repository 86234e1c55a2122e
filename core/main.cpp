#include "core/main.h"

namespace velmi {

// Filled in by the start-up work; until then the game boots to an empty stage.
void avviaApp() {}

nlohmann::json statoGlobali() { return nlohmann::json::object(); }

} // namespace velmi
