/*
 * Drives a running game through text commands or direct calls and reports what it shows as JSON.
 * runCommand splits a line into a verb and words, checks them, then calls the matching input
 * function, which injects the input into the runtime and runs frames so the game reacts before the
 * answer is built. Answers carry the game time reached, or an error text when the command is
 * refused. stateJson gathers the wider picture, including the list built by objectsJson, and takes
 * the event log as it does so.
 */
#include "app/automation.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "core/main.h"
#include "engine/device.h"
#include "engine/events.h"

namespace velmi::app {

namespace {
// Three decimals are plenty for positions and keep the answers free of rounding noise.
double tidy(double v) {
    // 12.34567 becomes 12346 / 1000, that is 12.346.
    const double r = std::round(v * 1000) / 1000;
    // A small negative such as -0.0004 rounds to minus zero, which would print as "-0.0"; it
    // compares equal to 0, so a plain 0 replaces it.
    return r == 0 ? 0 : r;
}

// Accepts the string only when the whole of it is one finite number: "12px", "nan", "inf" and
// "1e999" are refused. On failure out may still have been written, so callers must look at the
// result first.
bool parseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // strtod reports a range error through errno but does not clear it on success, so an older
    // error would otherwise reject a good number.
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    return errno == 0 && end == s.c_str() + s.size() && std::isfinite(out);
}

// Callers build this after the command has run, so the time already includes the frames it took.
nlohmann::json ok(engine::Runtime& rt) {
    return {{"ok", true}, {"time", tidy(rt.now())}};
}
nlohmann::json fail(const std::string& why) {
    return {{"ok", false}, {"error", why}};
}

// The longest single advance: an hour of game time, so a typing slip cannot hang a session for days.
constexpr double longestAdvanceMs = 3600.0 * 1000.0;
} // namespace

// Each entry has the same keys whatever its kind, so a reader needn't test for them; a parent of 0
// means the object has none.
nlohmann::json objectsJson(engine::Runtime& rt) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& o : rt.displayList()) {
        const auto b = o->contentBounds();
        nlohmann::json j{{"id", o->id()},
                         {"parent", o->parent() ? o->parent()->id() : 0},
                         {"kind", engine::kindName(o->kind())},
                         {"image", ""},
                         {"frame", 0},
                         {"text", ""},
                         {"x", tidy(b.x)},
                         {"y", tidy(b.y)},
                         {"width", tidy(b.width)},
                         {"height", tidy(b.height)},
                         {"xScale", tidy(o->xScale)},
                         {"yScale", tidy(o->yScale)},
                         {"rotation", tidy(o->rotation)},
                         {"alpha", tidy(o->effectiveAlpha())},
                         {"visible", o->effectiveVisible()},
                         {"touch", o->hasTouchListener()}};
        // The kind decides which class the object is cast to, so the two must stay in step when a
        // kind is added here.
        if (o->kind() == engine::Kind::Image) {
            const auto& img = static_cast<const engine::Image&>(*o);
            j["image"] = img.path();
            j["frame"] = img.frame();
        } else if (o->kind() == engine::Kind::Text) {
            j["text"] = static_cast<const engine::Text&>(*o).text();
        } else if (o->kind() == engine::Kind::TextField) {
            j["text"] = static_cast<const engine::TextField&>(*o).text();
        }
        list.push_back(std::move(j));
    }
    return list;
}

namespace {
// The window in pixels, and where content space lies in it: a pixel (px, py) shows the content point
// (originX + px / scale, originY + py / scale).
nlohmann::json windowJson(engine::Runtime& rt) {
    // With scale 2 and originX -10, pixel 100 shows content x -10 + 100 / 2 = 40. The insets are
    // listed left, top, right, bottom.
    const engine::ContentMetrics m = rt.metrics();
    const engine::SafeInsets i = rt.safeInsets();
    return {
        {"width", m.windowWidth},     {"height", m.windowHeight},
        {"scale", tidy(m.scale)},     {"originX", tidy(m.originX)},
        {"originY", tidy(m.originY)}, {"insets", {tidy(i.left), tidy(i.top), tidy(i.right), tidy(i.bottom)}}};
}
} // namespace

nlohmann::json stateJson(engine::Runtime& rt) {
    // Taking the log hands over the events gathered since the last take, so two readers of the
    // state in one run would split them between them.
    const engine::EventLog ev = engine::takeEvents();
    // Starts as an object so that no channels gives {} rather than null; the channel numbers
    // become strings because JSON keys must be.
    nlohmann::json music = nlohmann::json::object();
    for (const auto& [channel, volume] : engine::musicVolumes())
        music[std::to_string(channel)] = tidy(volume);
    return {{"screen", rt.screenName()},
            {"time", tidy(rt.now())},
            {"globals", statoGlobali()},
            {"events",
             {{"sounds", ev.sounds},
              {"music", music},
              {"analytics", ev.analytics},
              {"urls", ev.urls},
              {"videos", ev.videos},
              {"vibrations", ev.vibrations},
              {"quit", ev.quit}}},
            {"screenAwake", engine::screenKeptAwake()},
            {"errors", engine::contractErrors()},
            {"window", windowJson(rt)},
            {"objects", objectsJson(rt)}};
}

void touch(engine::Runtime& rt, engine::TouchEvent::Phase phase, double x, double y) {
    rt.injectTouch(phase, x, y);
    rt.frame();
}

// The press and the lift go into separate frames, so the game sees the finger down before it goes
// up. With frames of 1/60 s, four reach only 66.7 ms, so five run (83.3 ms) and a sixth delivers
// the lift.
void tap(engine::Runtime& rt, double x, double y) {
    rt.injectTouch(engine::TouchEvent::Began, x, y);
    // Read before the first frame, so that frame counts towards the rest. The small tolerance in
    // the loop stops rounding in the summed time from adding one frame more.
    const double began = rt.now();
    rt.frame();
    // The finger rests 80 ms before it lifts, as a quick tap does.
    while (rt.now() - began < 80 - 1e-6)
        rt.frame();
    rt.injectTouch(engine::TouchEvent::Ended, x, y);
    rt.frame();
}

// Down and up are both injected ahead of a single frame, so the press has no duration in game
// time.
void key(engine::Runtime& rt, engine::Key k) {
    rt.injectKey(k, engine::KeyPhase::Down);
    rt.injectKey(k, engine::KeyPhase::Up);
    rt.frame();
}

void systemEvent(engine::Runtime& rt, engine::SystemEvent e) {
    rt.injectSystem(e);
    rt.frame();
}

void orientation(engine::Runtime& rt, engine::Orientation o) {
    rt.injectOrientation(o);
    rt.frame();
}

void type(engine::Runtime& rt, const std::string& utf8) {
    rt.injectText(utf8);
    rt.frame();
}

void submit(engine::Runtime& rt) {
    rt.injectSubmit();
    rt.frame();
}

CommandResult runCommand(engine::Runtime& rt, const std::string& rawLine) {
    // A line from a CRLF source still ends in '\r' after getline. The word split would skip it,
    // but type and screenshot take the raw rest of the line and would keep it in the text or file
    // name.
    std::string line = rawLine;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    std::vector<std::string> args;
    for (std::string a; in >> a;)
        args.push_back(a);
    // The index is checked before the word is read, so a missing argument counts as a bad number.
    auto number = [&](std::size_t i, double& out) { return i < args.size() && parseNumber(args[i], out); };
    auto wantArgs = [&](std::size_t n) { return args.size() == n; };

    if (verb == "state" && wantArgs(0)) return {stateJson(rt)};
    // Nothing is stopped here: the flag leaves it to the caller to end its loop once the answer is
    // out.
    if (verb == "quit" && wantArgs(0)) return {{{"ok", true}}, true};
    if (verb == "advance") {
        double ms = 0;
        // Zero is accepted; the sign is checked here because parseNumber lets negatives through.
        if (!wantArgs(1) || !number(0, ms) || ms < 0) return {fail("advance wants a number of milliseconds")};
        if (ms > longestAdvanceMs) return {fail("advance is limited to an hour at a time")};
        rt.advance(ms);
        return {ok(rt)};
    }
    if (verb == "touch") {
        static const std::pair<const char*, engine::TouchEvent::Phase> phases[] = {
            {"began", engine::TouchEvent::Began},
            {"moved", engine::TouchEvent::Moved},
            {"ended", engine::TouchEvent::Ended},
            {"cancelled", engine::TouchEvent::Cancelled}};
        double x = 0, y = 0;
        // An unknown phase name matches no entry and falls through to the same error as a wrong
        // count or a bad coordinate.
        if (wantArgs(3) && number(1, x) && number(2, y))
            for (const auto& [name, phase] : phases)
                if (args[0] == name) {
                    touch(rt, phase, x, y);
                    return {ok(rt)};
                }
        return {fail("touch wants began|moved|ended|cancelled X Y")};
    }
    if (verb == "tap") {
        double x = 0, y = 0;
        if (!wantArgs(2) || !number(0, x) || !number(1, y)) return {fail("tap wants X Y")};
        tap(rt, x, y);
        return {ok(rt)};
    }
    if (verb == "key") {
        if (!wantArgs(1) || args[0] != "back") return {fail("key wants back")};
        key(rt, engine::Key::Back);
        return {ok(rt)};
    }
    if (verb == "system") {
        // A wrong name returns from the last branch before anything is injected, so a refused
        // command runs no frame.
        if (wantArgs(1) && args[0] == "suspend")
            systemEvent(rt, engine::SystemEvent::Suspend);
        else if (wantArgs(1) && args[0] == "resume")
            systemEvent(rt, engine::SystemEvent::Resume);
        else if (wantArgs(1) && args[0] == "focuslost")
            systemEvent(rt, engine::SystemEvent::FocusLost);
        else
            return {fail("system wants suspend|resume|focuslost")};
        return {ok(rt)};
    }
    if (verb == "tilt") {
        double g = 0;
        if (!wantArgs(1) || !number(0, g)) return {fail("tilt wants a gravity reading, e.g. -0.25")};
        // Only sets the reading; no frame is run here, so a script follows it with advance or
        // another input.
        rt.setTilt(g);
        return {ok(rt)};
    }
    if (verb == "orientation") {
        if (wantArgs(1) && args[0] == "landscapeRight")
            orientation(rt, engine::Orientation::LandscapeRight);
        else if (wantArgs(1) && args[0] == "landscapeLeft")
            orientation(rt, engine::Orientation::LandscapeLeft);
        else
            return {fail("orientation wants landscapeRight|landscapeLeft")};
        return {ok(rt)};
    }
    if (verb == "type") {
        // Everything after "type " is the text, spaces included.
        const auto at = line.find("type");
        // Cut from the raw line, since the split words have lost their spacing: "type a  b" gives
        // "a  b". Only the one character after the verb is dropped, and the length check keeps
        // substr within the line when nothing follows.
        std::string text = at + 4 < line.size() ? line.substr(at + 5) : std::string();
        if (text.empty()) return {fail("type wants some text")};
        type(rt, text);
        return {ok(rt)};
    }
    if (verb == "submit" && wantArgs(0)) {
        submit(rt);
        return {ok(rt)};
    }
    if (verb == "resize") {
        double w = 0, h = 0;
        // The range is checked before the conversion to int, which drops the fraction: 800.9
        // becomes 800, and the lower bound of 1 keeps a size from becoming 0.
        if (!wantArgs(2) || !number(0, w) || !number(1, h) || w < 1 || h < 1 || w > 16384 || h > 16384)
            return {fail("resize wants a window size in pixels, W H, each 1..16384")};
        rt.resizeWindow(static_cast<int>(w), static_cast<int>(h));
        rt.frame();
        return {ok(rt)};
    }
    if (verb == "screenshot") {
        const auto at = line.find("screenshot");
        // Same cut as for type, with the verb's ten letters, so a file name may contain spaces.
        std::string file = at + 10 < line.size() ? line.substr(at + 11) : std::string();
        if (file.empty()) return {fail("screenshot wants a file name")};
        if (!rt.screenshot(file)) return {fail("cannot write the screenshot to \"" + file + "\"")};
        return {ok(rt)};
    }
    if (verb.empty()) return {fail("empty command")};
    // These verbs get this far only when arguments followed them, as the bare forms have returned
    // above; "state now" is told so instead of being called unknown.
    static const char* known[] = {"state", "quit", "submit"};
    for (const char* k : known)
        if (verb == k) return {fail(verb + " takes no arguments")};
    return {fail("unknown command \"" + verb + "\"")};
}

} // namespace velmi::app
