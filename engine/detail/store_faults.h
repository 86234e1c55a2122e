#pragma once
// The platform's report of a fault of its store (engine/store_faults.h).
#include "engine/store_faults.h"

namespace engine::detail {

void reportStoreFault(StoreFault fault);

} // namespace engine::detail
