#include "engine/external_commands.h"

namespace engine {

namespace {
CommandHandler current;
} // namespace

void setCommandHandler(CommandHandler handler) {
    current = std::move(handler);
}

std::string runExternalCommand(const std::string& line) {
    if (!current) return {};
    auto keep = current; // a command may replace the handler
    return keep(line);
}

} // namespace engine
