#pragma once
// What the platform finds wrong with the store it keeps the documents folder in beyond the run, when that
// store is its own: the browser's storage, to which the page writes the folder out after the game has
// written its files there. The desktop's files are on the disk already, and a write that fails answers so
// at once (engine/files.h), so it finds none of these.
#include <functional>

namespace engine {

enum class StoreFault {
    Unavailable, // the store cannot be used (there is none, or it refused): nothing of this run is kept
    WriteFailed, // writing the folder out was refused (the store is full); it is tried again later
};

// The listener hears each fault as it is found, on the game's one thread; faults found before a listener is
// set reach it when it is set. An empty listener stops listening.
void setStoreFaultListener(std::function<void(StoreFault)> listener);

} // namespace engine
