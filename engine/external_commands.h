#pragma once
// The automation interface for a driver outside the program: the browser's page hands a test's command lines
// here, as the desktop reads them on standard input. The app sets the handler.
#include <functional>
#include <string>

namespace engine {

using CommandHandler = std::function<std::string(const std::string& line)>;
void setCommandHandler(CommandHandler handler); // empty: none
// The handler's one-line answer; "" while there is none.
std::string runExternalCommand(const std::string& line);

} // namespace engine
