/*
 * Turns script text into steps and errors, one line at a time. ParseScript cuts out a line,
 * SplitWords breaks it into words, and ParseStep finds its row in kStepRules, takes off a trailing
 * limit if the row allows one, checks the word count and calls the row's fill function. The same
 * table feeds the usage texts, the list of known steps and ToString, so a new step starts with a
 * row there. Helpers report errors as text, with empty meaning success; a bad line yields an error
 * and no step, and parsing goes on with the next line.
 */
#include "runner/script.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <utility>

#include "platform/ui/format.h"
#include "runner/voice_steps.h"
#include "runner/world_steps.h"

namespace Expo::Runner {

namespace {

using Platform::UI::Quote;

// The quoted flag lets a value spelled like a keyword stay a value: in type Phone "within" the
// last word is text to type, not the start of a limit.
struct Word {
    std::string text;
    bool quoted = false;
};

struct LineWords {
    std::vector<Word> words;
    std::string error;           // Set when the line cannot be split into words.
    std::size_t codeLength = 0;  // Characters before a trailing comment.
};

// ParseScript cuts lines at '\n' only, so '\r' has to count as a blank or it would stick to the
// last word of a line ending in "\r\n".
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// A '#' is tested only where a word starts, so "tap Item#2 # go" gives the words tap and Item#2,
// with codeLength 11. After an error the words are incomplete, so callers must look at error
// first.
LineWords SplitWords(std::string_view line) {
    LineWords out;
    out.codeLength = line.size();
    std::size_t i = 0;
    while (i < line.size()) {
        if (IsBlank(line[i])) {
            ++i;
            continue;
        }
        if (line[i] == '#') {
            out.codeLength = i;
            break;  // The rest of the line is a comment.
        }
        Word word;
        if (line[i] == '"') {
            word.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                // The index moves on at once, so below it already points at the character after a
                // backslash or closing quote. A backslash that ends the line therefore fails the
                // size test instead of reading past the end.
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    if (i >= line.size() || (line[i] != '"' && line[i] != '\\')) {
                        out.error = "unknown escape in quoted text (only \\\" and \\\\)";
                        return out;
                    }
                    word.text += line[i++];
                    continue;
                }
                word.text += c;
            }
            if (!closed) {
                out.error = "missing closing quote";
                return out;
            }
            // Without this test, "a"b would silently become two words.
            if (i < line.size() && !IsBlank(line[i])) {
                out.error = "a quoted value must be followed by a blank";
                return out;
            }
        } else {
            while (i < line.size() && !IsBlank(line[i])) {
                if (line[i] == '"') {
                    out.error = "a quote inside a word (quote the whole value)";
                    return out;
                }
                word.text += line[i++];
            }
        }
        // An empty pair of quotes still adds a word, which is how a script passes an empty text:
        // type Phone "" has its two arguments.
        out.words.push_back(std::move(word));
    }
    return out;
}

// A duration in seconds, or an error text.
struct Duration {
    double seconds = 0;
    std::string error;
};

// The example is a parameter so that the error shows a duration suited to the place where the bad
// one was written.
Duration ParseDuration(const Word& word, const char* example) {
    const Duration bad{0, "bad duration " + Quote(word.text) + " (write e.g. " + example + ")"};
    if (word.quoted) {
        return bad;
    }
    std::string_view t = word.text;
    double scale = 1.0;
    // "ms" must be tried before "s", since "500ms" ends in both; it becomes 500 * 0.001 = 0.5
    // seconds. The size tests leave at least one character before the unit, which front() and
    // back() below rely on. A number without a unit is refused.
    if (t.size() > 2 && t.ends_with("ms")) {
        scale = 0.001;
        t.remove_suffix(2);
    } else if (t.size() > 1 && t.ends_with("s")) {
        t.remove_suffix(1);
    } else {
        return bad;
    }
    // Digits with at most one '.', no sign, no exponent.
    bool seenDot = false;
    bool seenDigit = false;
    // from_chars alone would also accept "-1", "1e3" or "inf", so the characters are checked
    // before it is called.
    for (char c : t) {
        if (c == '.') {
            if (seenDot) {
                return bad;
            }
            seenDot = true;
        } else if (c >= '0' && c <= '9') {
            seenDigit = true;
        } else {
            return bad;
        }
    }
    // Refuses ".5s" and "5.s", while "0.5s" and "0s" are fine.
    if (!seenDigit || t.front() == '.' || t.back() == '.') {
        return bad;
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec != std::errc() || end != t.data() + t.size()) {
        return bad;
    }
    // Beyond the bound a wait would not end in any visit (and far beyond it the
    // engine's clock could not even tell the deadline from now).
    if (value * scale > kMaxStepSeconds) {
        // The bound itself is allowed: 86400s passes, 86401s does not.
        return {0, "duration " + Quote(word.text) + " is too long (at most " +
                       std::to_string(static_cast<long>(kMaxStepSeconds)) + "s, a day)"};
    }
    return {value * scale, {}};
}

// Splits "Content/Item#2" into the path "Content/Item" and index 2. The last '#' counts as a match
// number only if everything after it is an integer, so "Item#" and "Item#a" remain plain names
// with index 1. The error text is set exactly when nullopt is returned.
std::optional<Target> ParseTarget(const std::string& text, std::string& error) {
    Target target;
    target.path = text;
    const std::size_t hash = text.rfind('#');
    if (hash != std::string::npos && hash + 1 < text.size()) {
        const std::string_view digits = std::string_view(text).substr(hash + 1);
        int index = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        // A number too large for int fails here too, and the text is then kept whole as a name.
        // "Item#0" and "Item#-1" do parse and are refused by the next test.
        if (ec == std::errc() && end == digits.data() + digits.size()) {
            if (index < 1) {
                error = "a match number counts from 1 (\"" + text + "\")";
                return std::nullopt;
            }
            target.path = text.substr(0, hash);
            target.index = index;
        }
    }
    if (target.path.empty()) {
        error = "an element needs a name or path";
        return std::nullopt;
    }
    // Checked after the number is cut off, so "Panel/#2" is caught as a path ending in '/'.
    if (target.path.front() == '/' || target.path.back() == '/' ||
        target.path.find("//") != std::string::npos) {
        error = "an empty name in the path \"" + target.path + "\"";
        return std::nullopt;
    }
    return target;
}

// Takes a trailing "within DURATION" off the words, if present; false with an error otherwise.
bool TakeLimit(std::vector<Word>& words, double& limit, std::string& error) {
    // Set first, so a line without "within" leaves here with the default limit.
    limit = kDefaultStepLimitSeconds;
    const std::size_t n = words.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (words[i].quoted || words[i].text != "within") {
            continue;
        }
        // The first unquoted "within" decides, and it must be the last word but one: in "Panel
        // within 30s" it is word 1 of 3, and 1 + 2 = 3. An element really named within has to be
        // quoted.
        if (i + 2 != n) {
            error = i + 1 == n ? "\"within\" needs a duration such as 10s"
                               : "\"within DURATION\" must end the line";
            return false;
        }
        const Duration d = ParseDuration(words[i + 1], "10s or 500ms");
        if (!d.error.empty()) {
            error = d.error;
            return false;
        }
        limit = d.seconds;
        // Removes the limit's two words, so the count check in ParseStep sees only the step's own
        // arguments.
        words.resize(i);
        return true;
    }
    return true;
}

// Fills a step from the words after its keyword, which already fit the rule's count;
// returns an error text or empty.
using FillStep = std::string (*)(const std::vector<Word>& args, Step& step);

// On failure the step keeps its default target and the error goes back to the caller, which then
// drops the step.
std::string FillTarget(const Word& word, Step& step) {
    std::string error;
    if (auto target = ParseTarget(word.text, error)) {
        step.target = std::move(*target);
    }
    return error;
}

std::string FillNothing(const std::vector<Word>&, Step&) {
    return {};
}

std::string FillElement(const std::vector<Word>& args, Step& step) {
    return FillTarget(args[0], step);
}

std::string FillElementText(const std::vector<Word>& args, Step& step) {
    step.text = args[1].text;
    return FillTarget(args[0], step);
}

std::string FillToggle(const std::vector<Word>& args, Step& step) {
    // Quoted "on" and "off" are refused as well, since quotes mark plain text.
    if (args[1].quoted || (args[1].text != "on" && args[1].text != "off")) {
        return "a toggle is set \"on\" or \"off\", not " + Quote(args[1].text);
    }
    step.on = args[1].text == "on";
    return FillTarget(args[0], step);
}

std::string FillDuration(const std::vector<Word>& args, Step& step) {
    const Duration d = ParseDuration(args[0], "2s or 500ms");
    // A bad duration arrives with seconds at 0, which does no harm because the returned error
    // keeps the step out of the script.
    step.seconds = d.seconds;
    return d.error;
}

std::string FillText(const std::vector<Word>& args, Step& step) {
    step.text = args[0].text;
    return {};
}

std::string FillSearchText(const std::vector<Word>& args, Step& step) {
    step.text = args[0].text;
    return step.text.empty() ? "wait text needs a text to look for" : std::string();
}

std::string FillOptionalText(const std::vector<Word>& args, Step& step) {
    step.text = args.empty() ? std::string() : args[0].text;
    return {};
}

std::string FillCode(const std::vector<Word>& args, Step& step) {
    step.text = args[1].text;
    if (step.text.empty()) {
        return "code needs the contact the code was sent to";
    }
    return FillTarget(args[0], step);
}

std::string FillBack(const std::vector<Word>&, Step& step) {
    step.limit = kDefaultStepLimitSeconds;  // It waits for a scene that is still starting.
    return {};
}

std::string FillFile(const std::vector<Word>& args, Step& step) {
    step.text = args[0].text;
    return step.text.empty() ? "screenshot needs a file name" : std::string();
}

// The world's steps parse their own words (runner/world_steps.h), "within" included.
std::string FillWorld(const std::vector<Word>& args, Step& step) {
    std::vector<WorldWord> plain;
    plain.reserve(args.size() + 1);
    // FindRule consumed "camera" as part of the row's name, but the world parser expects it among
    // the arguments. "drag camera 10 5" is therefore passed on as the keyword "drag" with the
    // words camera, 10 and 5. Other kinds pass their full name, such as "wait room".
    if (step.kind == StepKind::DragCamera) {
        plain.push_back({"camera", false});  // The row took it as its second word.
    }
    for (const Word& w : args) {
        plain.push_back({w.text, w.quoted});
    }
    // Lends the world parser the same duration rules as the other steps. Only success or failure
    // gets through; the detailed error text is dropped.
    const DurationParser duration = [](const WorldWord& w) -> std::optional<double> {
        const Duration d = ParseDuration(Word{w.text, w.quoted}, "2s or 500ms");
        return d.error.empty() ? std::optional<double>(d.seconds) : std::nullopt;
    };
    std::string keyword(ToString(step.kind));
    if (step.kind == StepKind::DragCamera) {
        keyword = "drag";
    }
    // A missing result means the world parser did not recognise the keyword, which is turned into
    // an error; an empty text still means success.
    return ParseWorldStep(keyword, plain, step, duration).value_or("not a step of the world");
}

// The voice controls' switches set their toggles as "set" does.
std::string FillVoiceSwitch(const Word& value, const char* toggle, Step& step) {
    if (value.quoted || (value.text != "on" && value.text != "off")) {
        return "a voice switch is \"on\" or \"off\", not " + Quote(value.text);
    }
    step.on = value.text == "on";
    step.target = Target{toggle, 1};
    return {};
}

std::string FillTransmit(const std::vector<Word>& args, Step& step) {
    return FillVoiceSwitch(args[0], kTransmitToggle, step);
}

std::string FillMute(const std::vector<Word>& args, Step& step) {
    return FillVoiceSwitch(args[0], kMuteToggle, step);
}

std::string FillVoiceName(const std::vector<Word>& args, Step& step) {
    step.text = args[0].text;
    return step.text.empty() ? "wait voice needs the name of the player to hear" : std::string();
}

// One row per step. A name of two words ("wait scene") is matched before the
// one-word row of the same keyword ("wait DURATION").
struct StepRule {
    std::string_view name;  // As written: "tap", "wait scene".
    StepKind kind;
    // Both counts leave out the words of the name and, where within is true, the limit. Rows with
    // within false that still accept a limit must make room for its two words: joystick's 5 are
    // DIRECTION, for, DURATION, within, DURATION.
    std::size_t minArgs;
    std::size_t maxArgs;
    bool within;             // Takes a trailing "within DURATION".
    std::string_view usage;  // The arguments, shown when the words do not fit.
    FillStep fill;
};

// Rows filled by FillWorld have a minimum of 0, so too few words reach ParseWorldStep and are
// judged there instead of by the count check. Row order sets the order of keywords and second
// words in error texts; matching does not depend on it, because FindRule looks past a one-word
// row.
constexpr StepRule kStepRules[] = {
    {"tap", StepKind::Tap, 1, 1, true, "ELEMENT", FillElement},
    {"type", StepKind::Type, 2, 2, true, "ELEMENT TEXT", FillElementText},
    {"set", StepKind::SetToggle, 2, 2, true, "ELEMENT on|off", FillToggle},
    {"wait scene", StepKind::WaitScene, 1, 1, true, "NAME", FillText},
    {"wait visible", StepKind::WaitVisible, 1, 1, true, "ELEMENT", FillElement},
    {"wait text", StepKind::WaitText, 1, 1, true, "TEXT", FillSearchText},
    {"wait popup", StepKind::WaitPopup, 0, 1, true, "[TITLE]", FillOptionalText},
    {"wait", StepKind::Sleep, 1, 1, false, "DURATION", FillDuration},
    {"press", StepKind::PressPopup, 0, 1, true, "[BUTTON LABEL]", FillOptionalText},
    {"back", StepKind::Back, 0, 0, false, "", FillBack},
    {"code", StepKind::Code, 2, 2, true, "ELEMENT CONTACT", FillCode},
    {"dump", StepKind::Dump, 0, 0, false, "", FillNothing},
    {"screenshot", StepKind::Screenshot, 1, 1, false, "FILE", FillFile},
    {"quit", StepKind::Quit, 0, 0, false, "", FillNothing},
    {"joystick", StepKind::Joystick, 0, 5, false, "DIRECTION for DURATION [within DURATION]", FillWorld},
    {"drag camera", StepKind::DragCamera, 0, 4, false, "DX DY [within DURATION]", FillWorld},
    {"wait room", StepKind::WaitRoom, 0, 3, false, "[PLAYERS] [within DURATION]", FillWorld},
    {"wait inside", StepKind::WaitInside, 0, 3, false, "TRIGGER [within DURATION]", FillWorld},
    {"wait near", StepKind::WaitNear, 0, 4, false, "OBJECT [METRES] [within DURATION]", FillWorld},
    {"pick", StepKind::PickFile, 1, 1, false, "FILE", FillText},
    {"wait player", StepKind::WaitPlayer, 0, 3, false, "NAME [within DURATION]", FillWorld},
    {"voice transmit", StepKind::VoiceTransmit, 1, 1, true, "on|off", FillTransmit},
    {"voice mute", StepKind::VoiceMute, 1, 1, true, "on|off", FillMute},
    {"wait voice", StepKind::WaitVoice, 1, 1, true, "NAME", FillVoiceName},
    {"wait request", StepKind::WaitRequest, 0, 3, false, "[NAME] [within DURATION]", FillWorld},
    {"wait message", StepKind::WaitMessage, 0, 3, false, "TEXT [within DURATION]", FillWorld},
    {"wait chat", StepKind::WaitChat, 0, 3, false, "NAME [within DURATION]", FillWorld},
};

std::string_view FirstWord(std::string_view name) {
    // Without a blank, find returns npos and substr yields the whole name.
    return name.substr(0, name.find(' '));
}

// The second word of a two-word name, empty for one word.
std::string_view SubWord(std::string_view name) {
    const std::size_t blank = name.find(' ');
    return blank == std::string_view::npos ? std::string_view() : name.substr(blank + 1);
}

// "expected: wait DURATION, or wait scene|visible|text|popup ..." for the one-word row
// of a keyword that also has two-word rows.
std::string Usage(const StepRule& rule) {
    // The tap row, for instance, gives "expected: tap ELEMENT [within DURATION]".
    std::string usage = "expected: " + std::string(rule.name);
    if (!rule.usage.empty()) {
        usage += " " + std::string(rule.usage);
    }
    if (rule.within) {
        usage += " [within DURATION]";
    }
    if (SubWord(rule.name).empty()) {
        std::string subs;
        for (const StepRule& other : kStepRules) {
            if (FirstWord(other.name) == rule.name && !SubWord(other.name).empty()) {
                subs += (subs.empty() ? "" : "|") + std::string(SubWord(other.name));
            }
        }
        if (!subs.empty()) {
            usage += ", or " + std::string(rule.name) + " " + subs + " ...";
        }
    }
    return usage;
}

std::string UnknownStep(const Word& head) {
    std::vector<std::string_view> keywords;
    for (const StepRule& rule : kStepRules) {
        // Keywords shared by several rows, such as wait, are listed once, at the place of their
        // first row.
        if (std::find(keywords.begin(), keywords.end(), FirstWord(rule.name)) == keywords.end()) {
            keywords.push_back(FirstWord(rule.name));
        }
    }
    std::string list;
    for (std::string_view keyword : keywords) {
        list += (list.empty() ? "" : ", ") + std::string(keyword);
    }
    return "unknown step " + Quote(head.text) + " (steps: " + list + ")";
}

// The rule for a line's first words, or null; *subTaken tells whether it used the second word.
const StepRule* FindRule(const std::vector<Word>& words, bool* subTaken) {
    // Needs at least one word; ParseScript skips lines that have none.
    const Word& head = words.front();
    if (head.quoted) {
        return nullptr;
    }
    const StepRule* oneWord = nullptr;
    for (const StepRule& rule : kStepRules) {
        if (FirstWord(rule.name) != head.text) {
            continue;
        }
        const std::string_view sub = SubWord(rule.name);
        if (sub.empty()) {
            // Only remembered, not returned, because a two-word row further down may fit better:
            // "wait room" stands after "wait". For "wait 2s" no second word matches, so this row
            // is the answer.
            oneWord = oneWord ? oneWord : &rule;
        } else if (words.size() > 1 && !words[1].quoted && words[1].text == sub) {
            *subTaken = true;
            return &rule;
        }
    }
    *subTaken = false;
    return oneWord;
}

// Fills step from a line's words; returns an error text or empty.
std::string ParseStep(const std::vector<Word>& words, Step& step) {
    bool subTaken = false;
    const StepRule* rule = FindRule(words, &subTaken);
    if (!rule) {
        // A keyword that only has two-word rows ("drag camera"): say what may follow it.
        for (const StepRule& other : kStepRules) {
            if (!words.front().quoted && FirstWord(other.name) == words.front().text) {
                // "drag 10 5" ends up here and is answered with "expected: drag camera DX DY
                // [within DURATION]".
                return Usage(other);
            }
        }
        return UnknownStep(words.front());
    }
    step.kind = rule->kind;
    // For "wait scene Lobby within 30s" two words are skipped, TakeLimit then sets the limit to 30
    // and leaves Lobby, and one argument fits the row. Skipping two is valid because subTaken is
    // set only when a second word exists.
    std::vector<Word> args(words.begin() + (subTaken ? 2 : 1), words.end());
    // For the other rows step.limit stays 0 unless the fill function sets it, as FillBack does.
    if (rule->within) {
        std::string error;
        if (!TakeLimit(args, step.limit, error)) {
            return error;
        }
    }
    // The fill functions index args without checking, so this test must come before the call, and
    // a row's minimum must cover each index its function always reads.
    if (args.size() < rule->minArgs || args.size() > rule->maxArgs) {
        return Usage(*rule);
    }
    return rule->fill(args, step);
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (IsBlank(s.front()) || s.front() == '\n')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\n')) {
        s.remove_suffix(1);
    }
    return s;
}

}  // namespace

// FillWorld passes this name on as the keyword, so renaming a world row also changes what
// ParseWorldStep receives.
std::string_view ToString(StepKind kind) {
    for (const StepRule& rule : kStepRules) {
        if (rule.kind == kind) {
            return rule.name;
        }
    }
    return "?";
}

std::string Target::ToString() const {
    // Writes the short form for the first match, so a target read from "Item#1" prints as "Item"
    // and one with index 2 as "Item#2".
    return index == 1 ? path : path + "#" + std::to_string(index);
}

std::string ScriptError::ToString() const {
    return "line " + std::to_string(line) + ": " + message;
}

Script ParseScript(std::string_view text) {
    Script script;
    int lineNumber = 0;
    std::size_t start = 0;
    // Setting start to end + 1 puts it beyond the size after the last line, which ends the loop.
    // With "quit\n" start equals the size once more, and the pass over that empty line adds
    // nothing.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(start, end - start);
        // Counted before any continue, so blank, comment and faulty lines keep later numbers in
        // step with the text.
        ++lineNumber;
        start = end + 1;

        LineWords words = SplitWords(line);
        if (!words.error.empty()) {
            script.errors.push_back({lineNumber, words.error});
            continue;
        }
        if (words.words.empty()) {
            continue;
        }
        Step step;
        step.line = lineNumber;
        // Copied into its own string, so a step does not depend on the script text staying alive.
        // "  tap OK # go" is kept as "tap OK".
        step.source = std::string(Trim(line.substr(0, words.codeLength)));
        // A step that failed halfway through filling is dropped here, so steps holds only complete
        // ones.
        if (std::string error = ParseStep(words.words, step); !error.empty()) {
            script.errors.push_back({lineNumber, std::move(error)});
            continue;
        }
        script.steps.push_back(std::move(step));
    }
    return script;
}

}  // namespace Expo::Runner
