/*
 * Turns script text into a list of commands, one line at a time. ParseScript cuts out each line,
 * skips blank and '#' lines, takes off the verb and gives the remainder to a LineParser, which
 * either fills one ScriptCommand or leaves an error message. A bad line does not end the pass, so
 * one run gathers the errors of the whole text. Only the form of a line is judged here; whether a
 * finger is down or an object exists is settled when the script plays. The string views point into
 * the caller's text, and whatever a command keeps is copied into its own string.
 */
#include "engine/script/Script.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/FloatText.hpp"

namespace engine {
namespace {

// A carriage return is dropped only at the end, so a file with CRLF line ends parses like one with
// plain line feeds, and a line holding just "\r" counts as blank.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// The next blank-separated word, removed from `s`.
std::string_view NextWord(std::string_view& s) {
    s = Trim(s);
    // "pad down a" yields "pad" and leaves "down a". With nothing left, the word comes back empty,
    // which is how Words knows to stop.
    size_t end = s.find_first_of(" \t");
    std::string_view word = s.substr(0, end);
    // substr at npos would throw, so the last word of a line is handled apart.
    s = end == std::string_view::npos ? std::string_view{} : Trim(s.substr(end));
    return word;
}

// Works on its own copy of the view, so the caller's text stays whole. Runs of blanks give no
// empty words.
std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> out;
    for (std::string_view w = NextWord(s); !w.empty(); w = NextWord(s)) {
        out.push_back(w);
    }
    return out;
}

// The whole word must be the number: "12" passes, "12px" stops short of the end, and 99999999999
// is refused as out of range for an int. A minus sign is accepted here, so callers check the sign.
bool ToInt(std::string_view w, int& out) {
    auto res = std::from_chars(w.data(), w.data() + w.size(), out);
    return res.ec == std::errc() && res.ptr == w.data() + w.size();
}

// Infinity and NaN are refused here because a NaN would slip through the range checks further
// down: every comparison with it is false.
bool ToFloat(std::string_view w, float& out) {
    return ParseFloat(w, out) && std::isfinite(out);
}

// Parses one line and is then thrown away. It writes into `cmd` as it goes, so after a false
// result the command may be half filled and must be dropped; `error` is set on that path.
struct LineParser {
    std::string_view verb;
    std::string_view rest;  // everything after the verb, trimmed
    ScriptCommand& cmd;
    std::string error;

    // Always false, so a check can record its message and leave in one return statement.
    bool Fail(std::string message) {
        error = std::move(message);
        return false;
    }

    // Shared by frame counts and finger ids; `what` names the argument in the message. "-1" is a
    // valid int but is refused by the second test.
    bool Count(std::string_view w, const char* what) {
        if (!ToInt(w, cmd.count) || cmd.count < 0) {
            return Fail(std::string(what) + " must be a whole number of 0 or more, not '" +
                        std::string(w) + "'");
        }
        return true;
    }

    // Sets no range, since pixels, world units and stick values all come through here; a command
    // with limits checks them afterwards.
    bool Point(std::string_view x, std::string_view y) {
        if (!ToFloat(x, cmd.point.x) || !ToFloat(y, cmd.point.y)) {
            return Fail("X and Y must be numbers, not '" + std::string(x) + " " + std::string(y) +
                        "'");
        }
        return true;
    }

    // A command whose one argument is the rest of the line (names, messages, texts, files).
    bool RestArgument(ScriptOp op, const char* what) {
        // Blanks inside the argument are kept, so "tap Main Menu/Play" looks for "Main Menu/Play".
        // NextWord has already trimmed the ends, so a verb followed only by blanks is caught as
        // empty.
        if (rest.empty()) {
            return Fail(std::string(verb) + " needs " + what);
        }
        cmd.op = op;
        cmd.text = std::string(rest);
        return true;
    }

    // pad down|up|press BUTTON, pad stick [left|right] X Y (each -1..1).
    bool ParsePad(const std::vector<std::string_view>& args) {
        const char* form = "pad down|up|press BUTTON, or pad stick [left|right] X Y";
        // "stick right 0.5 -1" is four words with the side in second place; "stick 0.5 -1" is
        // three and means the left stick. Four words with any other second word fall through to
        // the usage message.
        bool sided = args.size() == 4 && (args[1] == "left" || args[1] == "right");
        if ((args.size() == 3 || sided) && args[0] == "stick") {
            cmd.op = sided && args[1] == "right" ? ScriptOp::PadRightStick : ScriptOp::PadStick;
            // X and Y are the last two words in both forms, so counting from the end serves
            // either.
            if (!Point(args[args.size() - 2], args[args.size() - 1])) {
                return false;
            }
            // The limits themselves are allowed: 1 passes, 1.01 does not.
            if (std::fabs(cmd.point.x) > 1.0f || std::fabs(cmd.point.y) > 1.0f) {
                return Fail("the stick's X and Y lie between -1 and 1");
            }
            return true;
        }
        // Guards the indexing below, and also catches a bare "pad" with no arguments.
        if (args.size() != 2) {
            return Fail(std::string("usage: ") + form);
        }
        if (args[0] == "down") {
            cmd.op = ScriptOp::PadDown;
        } else if (args[0] == "up") {
            cmd.op = ScriptOp::PadUp;
        } else if (args[0] == "press") {
            cmd.op = ScriptOp::PadPress;
        } else {
            return Fail(std::string("usage: ") + form);
        }
        cmd.padButton = GamepadButtonFromName(args[1]);
        if (cmd.padButton == GamepadButton::None) {
            return Fail("unknown pad button '" + std::string(args[1]) +
                        "' (a, b, x, y, back, start, lb, rb, lt, rt, up, down, left, right)");
        }
        return true;
    }

    // Tries the verbs one by one. Each branch checks the number of words before it indexes them,
    // and several set `op` before their arguments are known to be good, which is fine because a
    // failed command is never stored.
    bool Parse() {
        // Split for every verb, though those that take the rest of the line as one argument read
        // `rest` instead.
        std::vector<std::string_view> args = Words(rest);
        auto usage = [&](const char* form) { return Fail("usage: " + std::string(form)); };
        if (verb == "wait") {
            cmd.op = ScriptOp::Wait;
            return args.size() == 1 ? Count(args[0], "FRAMES") : usage("wait FRAMES");
        }
        if (verb == "wait-seconds") {
            cmd.op = ScriptOp::WaitSeconds;
            if (args.size() != 1) {
                return usage("wait-seconds S");
            }
            if (!ToFloat(args[0], cmd.seconds) || cmd.seconds < 0.0f) {
                return Fail("S must be a number of seconds, 0 or more, not '" +
                            std::string(args[0]) + "'");
            }
            return true;
        }
        if (verb == "touch") {
            if (args.size() != 4) {
                return usage("touch down|move|up ID X Y");
            }
            if (args[0] == "down") {
                cmd.op = ScriptOp::TouchDown;
            } else if (args[0] == "move") {
                cmd.op = ScriptOp::TouchMove;
            } else if (args[0] == "up") {
                cmd.op = ScriptOp::TouchUp;
            } else {
                return usage("touch down|move|up ID X Y");
            }
            // Evaluated left to right, so when both the ID and the point are bad, the message is
            // about the ID.
            return Count(args[1], "ID") && Point(args[2], args[3]);
        }
        if (verb == "mouse") {
            if (args.size() != 3) {
                return usage("mouse down|up|move X Y");
            }
            if (args[0] == "down") {
                cmd.op = ScriptOp::MouseDown;
            } else if (args[0] == "up") {
                cmd.op = ScriptOp::MouseUp;
            } else if (args[0] == "move") {
                cmd.op = ScriptOp::MouseMove;
            } else {
                return usage("mouse down|up|move X Y");
            }
            return Point(args[1], args[2]);
        }
        if (verb == "key") {
            if (args.size() != 2 || (args[0] != "down" && args[0] != "up")) {
                return usage("key down|up NAME");
            }
            // Anything other than "down" is "up" by now, because the test above let only those two
            // through.
            cmd.op = args[0] == "down" ? ScriptOp::KeyDown : ScriptOp::KeyUp;
            cmd.key = KeyFromName(args[1]);
            if (cmd.key == KeyCode::None) {
                return Fail("unknown key '" + std::string(args[1]) +
                            "' (a-z, 0-9, f1-f12, space, return, escape, tab, backspace, shift, "
                            "ctrl, left, right, up, down)");
            }
            return true;
        }
        if (verb == "pad") {
            return ParsePad(args);
        }
        if (verb == "tap") {
            return RestArgument(ScriptOp::Tap, "the name or path of a UI object");
        }
        if (verb == "tap-world") {
            cmd.op = ScriptOp::TapWorld;
            return args.size() == 2 ? Point(args[0], args[1]) : usage("tap-world X Y");
        }
        if (verb == "sdk") {
            cmd.op = ScriptOp::Sdk;
            // One word only, unlike tap or dump: a message with a blank in it is refused with the
            // usage text.
            if (args.size() != 1) {
                return usage("sdk MESSAGE");
            }
            cmd.text = std::string(args[0]);
            return true;
        }
        if (verb == "screenshot") {
            return RestArgument(ScriptOp::Screenshot, "a file name");
        }
        if (verb == "dump") {
            return RestArgument(ScriptOp::Dump, "a file name");
        }
        if (verb == "expect-log") {
            return RestArgument(ScriptOp::ExpectLog, "the text to look for");
        }
        if (verb == "quit") {
            cmd.op = ScriptOp::Quit;
            // Trailing words are an error, so "quit now" does not pass as "quit".
            return args.empty() ? true : usage("quit");
        }
        // Verbs are compared exactly, so "Wait" ends up here too. The verb is never empty, since
        // ParseScript skips blank lines.
        return Fail("unknown command '" + std::string(verb) + "'");
    }
};

}  // namespace

// Old commands in `out` are cleared, but new errors are added to whatever `errors` already holds.
// When the result is false, `out` still contains the good lines.
bool ParseScript(std::string_view text, Script& out, std::vector<ScriptError>& errors) {
    out.commands.clear();
    // The list may arrive with entries in it, so success means that it has not grown, not that it
    // is empty.
    size_t errorsBefore = errors.size();
    int lineNumber = 0;
    for (size_t pos = 0; pos < text.size();) {
        // A last line without a newline makes find return npos, which is cut down to the text's
        // size. For "a\nbb" the lines are [0,1) and [2,4), and `pos` then becomes 5, which ends
        // the loop.
        size_t end = std::min(text.find('\n', pos), text.size());
        std::string_view line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        // Counted before blank and comment lines are skipped, so the number matches what an editor
        // shows.
        ++lineNumber;
        // '#' starts a comment only as the first character after blanks; later in a line it
        // belongs to the argument.
        if (line.empty() || line.front() == '#') {
            continue;
        }
        ScriptCommand cmd;
        cmd.line = lineNumber;
        std::string_view rest = line;
        std::string_view verb = NextWord(rest);
        LineParser parser{verb, rest, cmd, {}};
        if (parser.Parse()) {
            out.commands.push_back(std::move(cmd));
        } else {
            errors.push_back({lineNumber, std::move(parser.error)});
        }
    }
    return errors.size() == errorsBefore;
}

// The view refers to a string literal, so it stays valid for the whole run. The verbs and key
// names are written out again here and must be changed together with LineParser.
std::string_view ScriptLanguageSummary() {
    return "Script language (--script FILE; one command per line, '#' starts a comment line;\n"
           "positions are screen pixels from the lower-left corner; full text in\n"
           "docs/scripting.md):\n"
           "  wait FRAMES                 let FRAMES frames run before the next command\n"
           "  wait-seconds S              wait S seconds of unscaled time (S / frame time\n"
           "                              frames, rounded up; a paused game does not stall it)\n"
           "  touch down|move|up ID X Y   finger ID goes down, moves or lifts at X Y\n"
           "  mouse down|up|move X Y      left mouse button / pointer at X Y\n"
           "  key down|up NAME            a-z, 0-9, f1-f12, space, return, escape, tab,\n"
           "                              backspace, shift, ctrl, left, right, up, down\n"
           "  pad down|up|press BUTTON    a gamepad button (a, b, x, y, back, start, lb, rb,\n"
           "                              lt, rt, up, down, left, right); press lets go a\n"
           "                              frame later\n"
           "  pad stick X Y               the left stick at X Y (each -1..1; 0 0 is centred)\n"
           "  pad stick right X Y         the right stick likewise (pad stick left X Y: the\n"
           "                              left one)\n"
           "  tap NAME                    press at the centre of the UI object NAME (a name or\n"
           "                              a path A/B/C), release one frame later; an error when\n"
           "                              NAME is inactive, off screen or under another window\n"
           "  tap-world X Y               the same at the screen point of world point X Y\n"
           "  sdk MESSAGE                 send MESSAGE to \"unionSdkCallback\" (next frame)\n"
           "  screenshot FILE             save a PNG of the picture the last frame showed\n"
           "  dump FILE                   write the scene tree as JSON\n"
           "  expect-log TEXT             fail (exit status 3) unless TEXT was logged\n"
           "  quit                        quit the game as the player would\n"
           "A bad line or a command that cannot be carried out exits with status 2, naming\n"
           "the line. A headless run ends when its script ends.\n";
}

}  // namespace engine
