/*
 * Turns the text of a scripted-input file into a list of checked commands, all or nothing: the
 * first bad line ends the parse with a message and no script. load() reads the bytes and hands
 * them to parse(), which splits each line into words, picks a Kind by the first one and fills the
 * Command fields that Kind uses. Word counts, numbers and the names of keys, buttons and axes are
 * checked here, before the first command can run. Names of nodes and classes pass through
 * unchecked, since only the running scene can answer for them.
 */
#include "Script.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Gamepads.h"
#include "KeyBindings.h"
#include "engine/input/KeyDispatcher.h"

namespace {

// True only when the whole word is one finite number: "12px", "nan" and an empty word are refused.
// `out` may have been written even when the result is false, so use it only after true.
bool toFloat(const std::string& s, float& out) {
#ifdef _LIBCPP_VERSION
    // The browser build's libc++ has no from_chars for floats; strtof reads the
    // same plain decimals (the words of a line hold no spaces).
    if (s.empty() || s[0] == ' ' || s[0] == '+') return false;
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    // strtof turns an overflowing number into infinity, which isfinite refuses.
    return end == s.c_str() + s.size() && std::isfinite(out);
#else
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // from_chars reports overflow through ec but reads "inf" and "nan" without an error, hence the
    // isfinite test.
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
#endif
}

std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r");
    // substr would throw on npos, so a string of blanks leaves here as an empty one.
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// What follows the first `count` words of `line` and the one space after them,
// with the line's end (spaces, a carriage return) kept as written but for "\r".
std::string afterWords(const std::string& line, int count) {
    // For "expect-text title  Hi" and a count of 2, `at` goes from 0 to the blank at 11, to the
    // name at 12, then to the blank at 17; the result starts at 18 and is " Hi", its second space
    // kept.
    std::size_t at = line.find_first_not_of(" \t");
    for (int i = 0; i < count && at != std::string::npos; ++i) {
        at = line.find_first_of(" \t", at);
        if (at == std::string::npos) return {};
        // After the last counted word `at` must stay on the blank, so that just this one character
        // is dropped below.
        if (i + 1 < count) at = line.find_first_not_of(" \t", at);
    }
    if (at == std::string::npos) return {};
    std::string rest = line.substr(at + 1);
    if (!rest.empty() && rest.back() == '\r') rest.pop_back();
    return rest;
}

} // namespace

// Names match exactly, letter case included. The message for an unknown key in parse() spells out
// the same names by hand, so a key added here belongs there too.
bool Script::isKnownKey(const std::string& name) {
    using engine::KeyDispatcher;
    for (const char* known : {KeyDispatcher::kForward, KeyDispatcher::kReverse, KeyDispatcher::kTiltUp,
                              KeyDispatcher::kTiltDown, KeyDispatcher::kBack, KeyDispatcher::kSelect, KeyDispatcher::kUp,
                              KeyDispatcher::kDown, KeyDispatcher::kLeft, KeyDispatcher::kRight, KeyBindings::kNitrous,
                              KeyBindings::kDoubler, KeyBindings::kWrench})
        if (name == known) return true;
    return false;
}

std::optional<Script> Script::parse(const std::string& text, std::string& error) {
    Script script;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Counted before blank lines and comments are skipped, so it stays the line's place in the
        // file.
        ++number;
        std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        // Only blanks the trim does not know (form feeds, vertical tabs): an empty line.
        if (w.empty()) continue;

        Command c;
        c.line = number;
        c.text = line;
        // Sets the message and gives nullopt for parse() to return, which drops the commands read
        // so far.
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why + " (" + line + ")";
            return std::nullopt;
        };
        const std::string& verb = w[0];
        if (verb == "wait") {
            if (w.size() != 2 || !toFloat(w[1], c.seconds) || c.seconds < 0)
                return fail("wait needs a number of seconds");
            c.kind = Kind::Wait;
        } else if (verb == "tap") {
            // The word count tells a point from a name: `tap 12` looks for a node named 12, and
            // `tap Big Button` is an error.
            if (w.size() == 3 && toFloat(w[1], c.x) && toFloat(w[2], c.y)) c.kind = Kind::TapPoint;
            else if (w.size() == 2) {
                c.kind = Kind::TapName;
                c.name = w[1];
            } else return fail("tap needs a name or X Y");
        } else if (verb == "hold") {
            // Four words mean a point and three a name, so `hold 100 2` holds the node named 100
            // for two seconds.
            if (w.size() == 4 && toFloat(w[1], c.x) && toFloat(w[2], c.y) && toFloat(w[3], c.seconds) &&
                c.seconds >= 0)
                c.kind = Kind::HoldPoint;
            else if (w.size() == 3 && toFloat(w[2], c.seconds) && c.seconds >= 0) {
                c.kind = Kind::HoldName;
                c.name = w[1];
            } else return fail("hold needs a name (or X Y) and a number of seconds");
        } else if (verb == "key") {
            if (w.size() != 3 || (w[2] != "down" && w[2] != "up")) return fail("key needs a name and down or up");
            if (!isKnownKey(w[1]))
                return fail("unknown key " + w[1] +
                            "; keys are forward, reverse, tiltUp, tiltDown, back, select, up, down, left, right, "
                              "nitrous, doubler, wrench");
            c.kind = Kind::Key;
            c.name = w[1];
            c.down = w[2] == "down";
        } else if (verb == "tilt") {
            // Unlike an axis value, a tilt has no range check here.
            if (w.size() != 2 || !toFloat(w[1], c.x)) return fail("tilt needs a number");
            c.kind = Kind::Tilt;
        } else if (verb == "screenshot") {
            if (w.size() != 2) return fail("screenshot needs one file name");
            c.kind = Kind::Screenshot;
            c.name = w[1];
        } else if (verb == "expect-scene") {
            if (w.size() != 2) return fail("expect-scene needs one class name");
            c.kind = Kind::ExpectScene;
            c.name = w[1];
        } else if (verb == "type") {
            // The raw line keeps the text's own spaces; only the one after the verb is dropped.
            std::string rest = afterWords(raw, 1);
            // `type` followed by two spaces passes: one is dropped and the other is typed.
            if (rest.empty()) return fail("type needs a text");
            c.kind = Kind::Type;
            c.words = rest;
        } else if (verb == "expect-text") {
            if (w.size() < 2) return fail("expect-text needs a node name and a text");
            c.kind = Kind::ExpectText;
            c.name = w[1];
            c.words = afterWords(raw, 2);
        } else if (verb == "pad") {
            if (w.size() == 2 && w[1] == "unplug") c.kind = Kind::Unplug;
            else if (w.size() == 3 && (w[2] == "down" || w[2] == "up")) {
                // Looked up now so that a misspelt button stops the script before it starts. Only
                // the name is stored, not the number found.
                if (Gamepads::buttonFromName(w[1]) < 0)
                    return fail("unknown button " + w[1] +
                                "; buttons are a, b, x, y, back, start, leftshoulder, rightshoulder, dpup, dpdown, "
                                "dpleft, dpright");
                c.kind = Kind::Pad;
                c.name = w[1];
                c.down = w[2] == "down";
            } else return fail("pad needs a button and down or up, or unplug");
        } else if (verb == "axis") {
            if (w.size() != 3 || !toFloat(w[2], c.x) || c.x < -1 || c.x > 1)
                return fail("axis needs a name and a value from -1 to 1");
            if (Gamepads::axisFromName(w[1]) < 0)
                return fail("unknown axis " + w[1] + "; axes are leftx, lefty, rightx, righty, lefttrigger, righttrigger");
            c.kind = Kind::Axis;
            c.name = w[1];
        } else if (verb == "expect-focus") {
            if (w.size() != 2) return fail("expect-focus needs one button name");
            c.kind = Kind::ExpectFocus;
            c.name = w[1];
        } else {
            return fail("unknown command " + verb);
        }
        script.commands_.push_back(std::move(c));
    }
    // A text without commands is valid and gives an empty script.
    return script;
}

std::optional<Script> Script::load(const std::string& path, std::string& error) {
    // Binary mode leaves carriage returns in the text on every platform; trim() and afterWords()
    // take them off.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    auto script = parse(text.str(), error);
    if (!script) error = path + ": " + error;
    return script;
}
