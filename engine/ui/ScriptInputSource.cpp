/*
 * Plays a text script of timed commands as input. Load reads the file and hands it to Parse, which
 * goes line by line: Tokenize splits the words, ParseLine checks the time, and ParseAction builds
 * one of the script structs held by the Action variant. Accepted commands wait in commands_ in
 * time order, with next_ marking the first one not yet applied. Poll runs those that have come due
 * through Applier, which changes the InputState or acts on objects found by name in the World.
 */
#include "engine/ui/ScriptInputSource.h"

#include "engine/core/World.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Ui.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <variant>

namespace engine {

namespace script {
struct Key {
    // Written as engine::Key because the plain name means this struct here.
    engine::Key key;
    bool down;
};
struct Axis {
    std::string axis;
    std::optional<float> value;  // none: clear
};
struct Button {
    std::string button;
    bool down;
};
struct MouseMove {
    Vec2 position;
};
struct MouseButton {
    int button;
    bool down;
};
struct Touch {
    int finger;
    Vec2 position;
    TouchPhase phase;
};
struct Text {
    std::string text;
};
struct Click {
    std::string object;
};
struct Pointer {
    std::string object;
    bool down;
};
struct Call {
    std::string object;
    std::string component;
    std::string operation;
    OperationArg arg;
};
using Action = std::variant<Key, Axis, Button, MouseMove, MouseButton, Touch, Text, Click, Pointer, Call>;
}  // namespace script

// The header only declares this type, so code that needs its size or its members has to live in
// this file.
struct detail::ScriptCommand {
    double time;
    int line;
    script::Action action;
    std::string text;  // the command without its time, for a recording of the run
};

namespace {

// Frame times are sums of float steps; a command at 0.5 s is due on the frame that
// reaches 0.5 s even if the sum lands a hair below it.
constexpr double DueTolerance = 1e-6;

// The quoted flag outlives the quotes because it changes the meaning: as a call argument, 2 is an
// integer but "2" is text.
struct Token {
    std::string text;
    bool quoted = false;
};

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Words and "quoted strings" (escapes \" and \\); a word starting with '#' begins a comment.
bool Tokenize(std::string_view line, std::vector<Token>& out, std::string& error) {
    std::size_t i = 0;
    while (i < line.size()) {
        if (IsSpace(line[i])) {
            ++i;
            continue;
        }
        // This is reached only at the start of a word, so a '#' further in is an ordinary
        // character and Door#2 stays one word.
        if (line[i] == '#') break;
        Token t;
        if (line[i] == '"') {
            t.quoted = true;
            bool closed = false;
            // The body advances i itself, so after the closing quote i already stands on the
            // character behind it. Running off the end leaves closed false.
            for (++i; i < line.size() && !closed;) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                } else if (c != '\\') {
                    t.text += c;
                } else if (i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    t.text += line[i++];
                } else {
                    error = "only \\\" and \\\\ may follow a backslash";
                    return false;
                }
            }
            if (!closed) {
                error = "a string without its closing quote";
                return false;
            }
            if (i < line.size() && !IsSpace(line[i])) {
                error = "a closing quote must end the word";
                return false;
            }
        } else {
            while (i < line.size() && !IsSpace(line[i]) && line[i] != '"') t.text += line[i++];
            if (i < line.size() && line[i] == '"') {
                error = "a quote inside a word";
                return false;
            }
        }
        // An empty quoted string is kept as a word too, so it still counts when ParseAction checks
        // the number of words.
        out.push_back(std::move(t));
    }
    return true;
}

// The whole word must be the number: "12x" fails because the conversion stops at the x, and "1.5"
// fails for an int at the dot. Values out of range fail as well, and so do "inf" and "nan" for
// floats. A failed call may still have written to out, so callers must not use it then.
template <class T>
bool Number(const Token& t, T& out) {
    if (t.quoted) return false;
    const char* end = t.text.data() + t.text.size();
    auto [ptr, ec] = std::from_chars(t.text.data(), end, out);
    if (ec != std::errc() || ptr != end) return false;
    if constexpr (std::is_floating_point_v<T>) return std::isfinite(out);
    return true;
}

// A quoted word never matches a keyword, so a script can quote a name that happens to read like
// one.
bool Is(const Token& t, std::string_view word) { return !t.quoted && t.text == word; }

// Leaves down untouched when the word is neither.
bool DownOrUp(const Token& t, bool& down) {
    if (Is(t, "down")) down = true;
    else if (Is(t, "up")) down = false;
    else return false;
    return true;
}

// Names of axes, buttons and objects may hold spaces: either quoted, or the remaining words.
std::string Name(const std::vector<Token>& words, std::size_t from, std::size_t to) {
    // Unquoted words are joined by single spaces, whatever the spacing in the script. A name with
    // two spaces in a row therefore has to be quoted.
    std::string name;
    for (std::size_t i = from; i < to; ++i) name += (i > from ? " " : "") + words[i].text;
    return name;
}

// The order of the attempts picks the type. The int comes before the float, so 2 is an int while
// 2.0, where the int conversion stops at the dot, becomes a float. A whole number too large for an
// int also ends up as a float. A bare word that is none of these gives nullopt.
std::optional<OperationArg> Argument(const Token& t) {
    if (t.quoted) return OperationArg(t.text);
    if (t.text == "true") return OperationArg(true);
    if (t.text == "false") return OperationArg(false);
    int i = 0;
    if (Number(t, i)) return OperationArg(i);
    float f = 0;
    if (Number(t, f)) return OperationArg(f);
    return std::nullopt;
}

// Parses the command after the time; `words` holds the whole line.
std::optional<script::Action> ParseAction(const std::vector<Token>& words, std::string& error) {
    // The count includes the time and the verb, so "key down W" needs n to be 4. ParseLine has
    // made sure that there are at least two words, which makes words[1] valid.
    const std::size_t n = words.size();
    const Token& verb = words[1];
    auto fail = [&](std::string message) -> std::optional<script::Action> {
        error = std::move(message);
        return std::nullopt;
    };
    bool down = false;
    if (Is(verb, "key")) {
        if (n != 4 || !DownOrUp(words[2], down)) return fail("expected: <t> key down|up <KeyName>");
        auto key = KeyFromName(words[3].text);
        if (!key) return fail("unknown key '" + words[3].text + "'");
        return script::Key{*key, down};
    }
    if (Is(verb, "axis")) {
        if (n < 4) return fail("expected: <t> axis <AxisName> <value>|clear");
        // The last word is the value and all between it and the verb is the name: in "1 axis Look
        // X 0.5" n is 5, and words 2 and 3 give "Look X".
        std::string axis = Name(words, 2, n - 1);
        if (Is(words[n - 1], "clear")) return script::Axis{std::move(axis), std::nullopt};
        float value = 0;
        if (!Number(words[n - 1], value)) return fail("axis value '" + words[n - 1].text + "' is not a number");
        return script::Axis{std::move(axis), value};
    }
    if (Is(verb, "button")) {
        if (n < 4 || !DownOrUp(words[2], down)) return fail("expected: <t> button down|up <ButtonName>");
        return script::Button{Name(words, 3, n), down};
    }
    if (Is(verb, "mouse")) {
        Vec2 p;
        // The move form is recognised first by its five words; anything else has to fit the
        // four-word button form below.
        if (n == 5 && Is(words[2], "move")) {
            if (!Number(words[3], p.x) || !Number(words[4], p.y)) return fail("mouse position must be two numbers");
            return script::MouseMove{p};
        }
        int button = 0;
        if (n != 4 || !DownOrUp(words[2], down)) return fail("expected: <t> mouse move <x> <y> | mouse down|up <button>");
        if (!Number(words[3], button) || button < 0 || button > 2) return fail("mouse button must be 0, 1 or 2");
        return script::MouseButton{button, down};
    }
    if (Is(verb, "touch")) {
        if (n != 6) return fail("expected: <t> touch begin|move|end <finger> <x> <y>");
        // Has no initial value because each branch below either sets it or returns.
        TouchPhase phase;
        if (Is(words[2], "begin")) phase = TouchPhase::Began;
        else if (Is(words[2], "move")) phase = TouchPhase::Moved;
        else if (Is(words[2], "end")) phase = TouchPhase::Ended;
        else return fail("touch phase must be begin, move or end");
        int finger = 0;
        Vec2 p;
        if (!Number(words[3], finger) || finger < 0) return fail("finger must be a whole number from 0");
        if (!Number(words[4], p.x) || !Number(words[5], p.y)) return fail("touch position must be two numbers");
        return script::Touch{finger, p, phase};
    }
    if (Is(verb, "text")) {
        // The quotes are required, so the spaces in typed text are kept exactly.
        if (n != 3 || !words[2].quoted) return fail("expected: <t> text \"<typed text>\"");
        return script::Text{words[2].text};
    }
    if (Is(verb, "click")) {
        if (n < 3) return fail("expected: <t> click <ObjectName>");
        return script::Click{Name(words, 2, n)};
    }
    if (Is(verb, "pointer")) {
        if (n < 4 || !DownOrUp(words[2], down)) return fail("expected: <t> pointer down|up <ObjectName>");
        return script::Pointer{Name(words, 3, n), down};
    }
    if (Is(verb, "call")) {
        // Three names follow each other here, so none can take up the remaining words as in click;
        // an object name with spaces must be quoted. Without a sixth word the argument keeps its
        // default value.
        if (n != 5 && n != 6)
            return fail("expected: <t> call <ObjectName> <ComponentType> <Operation> [int|float|true|false|\"text\"]");
        script::Call call{words[2].text, words[3].text, words[4].text, {}};
        if (n == 6) {
            auto arg = Argument(words[5]);
            if (!arg) return fail("argument '" + words[5].text + "' is not a number, true, false or a quoted string");
            call.arg = *arg;
        }
        return call;
    }
    return fail("unknown command '" + verb.text + "'");
}

// Fills `action` for a command line and leaves it empty for a blank or comment line;
// false, with `error` saying why, for a malformed one.
bool ParseLine(std::string_view line, double lastTime, double& time, std::optional<script::Action>& action,
               std::string& error) {
    std::vector<Token> words;
    if (!Tokenize(line, words, error)) return false;
    if (words.empty()) return true;
    if (!Number(words[0], time) || time < 0) {
        error = "a line must start with a time in seconds, not '" + words[0].text + "'";
        return false;
    }
    // Equal times are allowed, and such commands run in file order. Poll depends on times that
    // never go back, since it stops at the first command that is not due.
    if (time < lastTime) {
        error = fmt::format("time {} is before the previous command's {}", time, lastTime);
        return false;
    }
    if (words.size() < 2) {
        error = "a time without a command";
        return false;
    }
    action = ParseAction(words, error);
    return action.has_value();
}

// Logs the failure itself, so callers only need to skip their work on null.
GameObject* FindObject(const World& world, const std::string& name, const std::string& where) {
    GameObject* object = world.Find(name);
    if (!object) Log::Error("{}: no active object '{}'", where, name);
    return object;
}

// Visitor with one overload for each alternative of Action; a new alternative does not compile
// until it has one here. It holds references and is built afresh for each command. Problems met
// while applying are logged and the script carries on, unlike syntax errors, which reject the
// script in Parse.
struct Applier {
    const World& world;  // the one whose objects the script names
    InputState& state;
    std::string where;  // "file:line" for messages

    void operator()(const script::Key& c) const { state.SetKey(c.key, c.down); }
    void operator()(const script::Axis& c) const {
        // Both calls report whether the axis exists, so setting and clearing share one error
        // message.
        const bool known = c.value ? state.SetAxis(c.axis, *c.value) : state.ClearAxis(c.axis);
        if (!known) Log::Error("{}: no input axis '{}'", where, c.axis);
    }
    void operator()(const script::Button& c) const {
        if (!state.SetButton(c.button, c.down)) Log::Error("{}: no input button '{}'", where, c.button);
    }
    void operator()(const script::MouseMove& c) const { state.SetPointer(c.position); }
    void operator()(const script::MouseButton& c) const { state.SetMouseButton(c.button, c.down); }
    void operator()(const script::Touch& c) const { state.SetTouch(c.finger, c.position, c.phase); }
    void operator()(const script::Text& c) const { state.AddText(c.text); }
    void operator()(const script::Click& c) const {
        GameObject* o = FindObject(world, c.object, where);
        if (o && !Ui::Click(*o)) Log::Warning("{}: '{}' cannot be clicked now", where, c.object);
    }
    void operator()(const script::Pointer& c) const {
        GameObject* o = FindObject(world, c.object, where);
        if (o && !(c.down ? Ui::PointerDown(*o) : Ui::PointerUp(*o)))
            Log::Warning("{}: '{}' takes no pointer {} now", where, c.object, c.down ? "down" : "up");
    }
    void operator()(const script::Call& c) const {
        GameObject* o = FindObject(world, c.object, where);
        if (!o) return;
        // The component is looked up by the type name given in the script, and the operation is
        // then called by name through its reflected type.
        Component* target = o->GetComponent(c.component);
        if (!target) Log::Error("{}: '{}' has no component '{}'", where, c.object, c.component);
        else if (!target->Type()->Call(*target, c.operation, c.arg))
            Log::Error("{}: call {}.{} on '{}' failed", where, c.component, c.operation, c.object);
    }
};

}  // namespace

// The constructor and destructor are defined here because the vector of ScriptCommand needs the
// complete type, which the header does not have.
ScriptInputSource::ScriptInputSource() = default;
ScriptInputSource::~ScriptInputSource() = default;

bool ScriptInputSource::Load(const std::string& path) {
    std::string error;
    auto text = Files::ReadAll(path, &error);
    if (!text) {
        // Drops an earlier script, so a failed load cannot leave its remaining commands running.
        // On the other path Parse does this itself.
        commands_.clear();
        next_ = 0;
        Log::Error("Cannot read the input script {}: {}", path, error);
        return false;
    }
    return Parse(*text, path);
}

bool ScriptInputSource::Parse(std::string_view text, const std::string& sourceName) {
    sourceName_ = sourceName;
    commands_.clear();
    next_ = 0;
    // Lines are collected here and moved to commands_ only once all have passed. The loop goes on
    // after a bad line so that one run reports each of them.
    std::vector<detail::ScriptCommand> parsed;
    bool valid = true;
    double lastTime = 0;
    int lineNumber = 0;
    // With <= the text after a final newline is visited as one more, empty line, which counts as
    // blank. The loop ends because start moves to end + 1, past the size, after the last line.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;

        double time = 0;
        std::optional<script::Action> action;
        std::string error;
        if (!ParseLine(line, lastTime, time, action, error)) {
            Log::Error("{}:{}: {}", sourceName, lineNumber, error);
            valid = false;
            // Skips the update of lastTime, so the next line is compared with the last good
            // command.
            continue;
        }
        if (!action) continue;  // blank or comment
        lastTime = time;
        // Cuts the time off the raw line instead of joining the tokens again, so the quotes stay
        // as written: 5.0 click "Play Button" is kept as click "Play Button".
        const std::size_t timeStart = line.find_first_not_of(" \t");
        const std::size_t timeEnd = line.find_first_of(" \t", timeStart);
        const std::size_t commandStart = line.find_first_not_of(" \t", timeEnd);
        std::string_view command = line.substr(commandStart);
        // The '\r' is there when the file has Windows line endings, since lines are split at '\n'
        // only.
        while (!command.empty() && (command.back() == '\r' || command.back() == ' ' || command.back() == '\t'))
            command.remove_suffix(1);
        parsed.push_back({time, lineNumber, std::move(*action), std::string(command)});
    }
    if (!valid) return false;
    commands_ = std::move(parsed);
    return true;
}

void ScriptInputSource::Poll(const World& world, double realTime, InputState& state) {
    // next_ lives on between calls, so each command is applied once, and a long frame catches up
    // on all that came due during it. With the tolerance, a command at 0.5 already runs at
    // 0.4999995.
    for (; next_ < commands_.size() && commands_[next_].time <= realTime + DueTolerance; ++next_) {
        const detail::ScriptCommand& c = commands_[next_];
        // What acts on named objects rather than the state is recorded as its line.
        if (std::holds_alternative<script::Click>(c.action) || std::holds_alternative<script::Pointer>(c.action) ||
            std::holds_alternative<script::Call>(c.action))
            state.NoteCommand(c.text);
        // Builds the "file:line" prefix that the messages of this command carry.
        std::visit(Applier{world, state, fmt::format("{}:{}", sourceName_, c.line)}, c.action);
    }
}

}  // namespace engine
