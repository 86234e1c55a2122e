/*
 * Tells the engine that worker threads can be used here.
 */
#include "engine/detail/threads.h"

namespace engine {

bool workerThreadsAvailable() {
    return true;
}

} // namespace engine
