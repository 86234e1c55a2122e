#pragma once
// Whether the engine may start worker threads of its own. The desktop always may; the browser build has no
// threads, so there the engine's workers (sound decoding, the disk flusher, background unpacks, picture
// decoding) do their work on the frame loop's one thread instead, inline or on a later frame, behind the same
// calls.
namespace engine {

bool workerThreadsAvailable();

} // namespace engine
