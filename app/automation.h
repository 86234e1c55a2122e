#pragma once
// The automation interface: the commands a test or a script gives a headless game, and the `state` it
// answers. The executable reads them as text lines; the test harness calls them directly.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/runtime.h"

namespace velmi::app {

// Every object of the display list in drawing order, in content space.
nlohmann::json objectsJson(engine::Runtime& rt);
// The whole state: screen, time, globals, what happened since the last call, errors and objects.
nlohmann::json stateJson(engine::Runtime& rt);

// Each input command takes effect in the frame it runs (one frame, or 80 ms of frames for a tap).
void touch(engine::Runtime& rt, engine::TouchEvent::Phase phase, double x, double y);
void tap(engine::Runtime& rt, double x, double y);
void key(engine::Runtime& rt, engine::Key key);
void systemEvent(engine::Runtime& rt, engine::SystemEvent e);
void orientation(engine::Runtime& rt, engine::Orientation o);
void type(engine::Runtime& rt, const std::string& utf8);
void submit(engine::Runtime& rt);

struct CommandResult {
    nlohmann::json answer;
    bool quit = false;
};
// One command line of the text protocol. A wrong command answers {"ok": false, "error": "..."}.
CommandResult runCommand(engine::Runtime& rt, const std::string& line);

} // namespace velmi::app
