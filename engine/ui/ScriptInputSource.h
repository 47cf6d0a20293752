#pragma once
// Timed input read from a text file, for headless runs (--input FILE). One command a line;
// '#' starts a comment; times are seconds of real time since start and never go back:
//
//   0.5  key down W              1.0  key up W
//   1.2  axis Horizontal 0.5     1.4  axis Horizontal clear
//   1.5  button down Jump        1.6  button up Jump
//   2.0  mouse move 960 540      2.1  mouse down 0      2.2  mouse up 0
//   3.0  touch begin 0 100 200   3.1  touch move 0 120 200   3.2  touch end 0 120 200
//   4.0  text "open the \"door\""
//   5.0  click PlayButton                    (object names may be quoted: "Play Button")
//   5.5  pointer down WalkPad    6.0  pointer up WalkPad
//   7.0  call GameController GameController ShowInstruction 2   (int, float, true/false or "text")
//
// A script with any malformed line is rejected as a whole, each bad line logged with its
// file and line number, so a typo never silently drops input.
#include "engine/input/InputSystem.h"
#include <string>
#include <string_view>
#include <vector>

namespace engine {

namespace detail {
struct ScriptCommand;  // one parsed line, defined with the parser
}

class ScriptInputSource : public InputSource {
public:
    ScriptInputSource();
    ~ScriptInputSource() override;

    // False (logged) when the file cannot be read or is not a valid script; the source
    // then holds no commands.
    bool Load(const std::string& path);
    bool Parse(std::string_view text, const std::string& sourceName);

    // Applies, in file order, every command due at or before `realTime`.
    void Poll(const World& world, double realTime, InputState& state) override;

private:
    std::string sourceName_;
    std::vector<detail::ScriptCommand> commands_;
    std::size_t next_ = 0;
};

}  // namespace engine
