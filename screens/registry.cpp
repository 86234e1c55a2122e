#include "screens/registry.h"

namespace velmi {

void registraSchermate() {}

} // namespace velmi
