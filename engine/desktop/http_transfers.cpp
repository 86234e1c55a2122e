// The desktop's transfers come from the libcurl module, loaded with the first request.
#include <cstdio>
#include <mutex>

#include "engine/detail/http_transfers.h"
#include "engine/detail/modules.h"

namespace engine::detail {

std::unique_ptr<HttpTransfers> startHttpTransfers() {
    static const HttpModule* module = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        std::string why;
        using Entry = const HttpModule* (*)();
        const ModuleFile file{VELMI_HTTP_MODULE_NAME, VELMI_HTTP_MODULE_BUILT, httpModuleEntry};
        if (auto entry = reinterpret_cast<Entry>(moduleEntry(file, why))) module = entry();
        if (!module) std::fprintf(stderr, "no network: %s\n", why.c_str());
    });
    return module ? module->start() : nullptr;
}

} // namespace engine::detail
