// The browser's later assets: the page names the files of its second package (those the title screen does
// not need) and loads it once the game has started; it tells the engine when every one of them is here.
#include <emscripten.h>

#include "engine/detail/asset_arrival.h"

std::vector<std::string> engine::detail::assetsToCome() {
    std::vector<std::string> files;
    const int count = EM_ASM_INT({ return Module.velmiLate ? Module.velmiLate.coming().length : 0; });
    for (int i = 0; i < count; ++i) {
        const int bytes = EM_ASM_INT({ return lengthBytesUTF8(Module.velmiLate.coming()[$0]) + 1; }, i);
        std::string file(static_cast<std::size_t>(bytes), '\0');
        EM_ASM({ stringToUTF8(Module.velmiLate.coming()[$0], $1, $2); }, i, file.data(), bytes);
        file.resize(static_cast<std::size_t>(bytes - 1));
        files.push_back(std::move(file));
    }
    return files;
}

// Called by the page once the second package's files are all in place.
extern "C" EMSCRIPTEN_KEEPALIVE void velmi_web_assets_arrived() {
    engine::detail::assetsArrived();
}
