#pragma once
// Parts of the engine that bring large libraries (the video decoder on FFmpeg, the HTTP transfers on libcurl)
// are modules of their own, loaded when first needed, so that start-up does not load those libraries.
#include <string>

namespace engine::detail {

struct ModuleFile {
    const char* name;  // the file's name ("libvelmi_video.so")
    const char* built; // where the build made it
    const char* entry; // the one function it exports, which hands out its table
};

// The module's entry function, from the first place that has it: beside the executable, where an installed
// game keeps it (relative to its bin folder), and where the build made it, for the programs of the build tree
// only, since an installed game never loads code from the folder it happened to be built in. Null, with why,
// when none has; a module once found stays loaded for the rest of the run.
void* moduleEntry(const ModuleFile& file, std::string& why);

} // namespace engine::detail
