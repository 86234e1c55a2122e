// The browser build is made without threads: starting one throws, so the engine's workers run on the frame
// loop's thread.
#include "engine/detail/threads.h"

namespace engine {

bool workerThreadsAvailable() {
    return false;
}

} // namespace engine
