#include "runner/script.h"

#include <charconv>
#include <optional>
#include <utility>

namespace Expo::Runner {

namespace {

struct Word {
    std::string text;
    bool quoted = false;
};

struct LineWords {
    std::vector<Word> words;
    std::string error;           // Set when the line cannot be split into words.
    std::size_t codeLength = 0;  // Characters before a trailing comment.
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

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
        out.words.push_back(std::move(word));
    }
    return out;
}

std::optional<double> ParseDuration(const Word& word) {
    if (word.quoted) {
        return std::nullopt;
    }
    std::string_view t = word.text;
    double scale = 1.0;
    if (t.size() > 2 && t.ends_with("ms")) {
        scale = 0.001;
        t.remove_suffix(2);
    } else if (t.size() > 1 && t.ends_with("s")) {
        t.remove_suffix(1);
    } else {
        return std::nullopt;
    }
    // Digits with at most one '.', no sign, no exponent.
    bool seenDot = false;
    bool seenDigit = false;
    for (char c : t) {
        if (c == '.') {
            if (seenDot) {
                return std::nullopt;
            }
            seenDot = true;
        } else if (c >= '0' && c <= '9') {
            seenDigit = true;
        } else {
            return std::nullopt;
        }
    }
    if (!seenDigit || t.front() == '.' || t.back() == '.') {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec != std::errc() || end != t.data() + t.size()) {
        return std::nullopt;
    }
    return value * scale;
}

std::optional<Target> ParseTarget(const std::string& text, std::string& error) {
    Target target;
    target.path = text;
    const std::size_t hash = text.rfind('#');
    if (hash != std::string::npos && hash + 1 < text.size()) {
        const std::string_view digits = std::string_view(text).substr(hash + 1);
        int index = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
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
    if (target.path.front() == '/' || target.path.back() == '/' ||
        target.path.find("//") != std::string::npos) {
        error = "an empty name in the path \"" + target.path + "\"";
        return std::nullopt;
    }
    return target;
}

// Takes a trailing "within DURATION" off the words, if present; false with an error otherwise.
bool TakeLimit(std::vector<Word>& words, double& limit, std::string& error) {
    limit = kDefaultStepLimitSeconds;
    const std::size_t n = words.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (words[i].quoted || words[i].text != "within") {
            continue;
        }
        if (i + 2 != n) {
            error = i + 1 == n ? "\"within\" needs a duration such as 10s"
                               : "\"within DURATION\" must end the line";
            return false;
        }
        const auto d = ParseDuration(words[i + 1]);
        if (!d) {
            error = "bad duration \"" + words[i + 1].text + "\" (write e.g. 10s or 500ms)";
            return false;
        }
        limit = *d;
        words.resize(i);
        return true;
    }
    return true;
}

std::string Quote(const std::string& s) {
    return "\"" + s + "\"";
}

// Fills step from the words after the keyword; returns an error text or empty.
std::string ParseStep(const std::vector<Word>& all, Step& step) {
    const Word& head = all.front();
    const std::string keyword = head.quoted ? std::string() : head.text;
    std::vector<Word> rest(all.begin() + 1, all.end());

    auto expect = [&](std::size_t count, const char* usage) -> std::string {
        if (rest.size() != count) {
            return std::string("expected: ") + usage;
        }
        return {};
    };
    auto limited = [&](std::vector<Word>& args, std::size_t minArgs, std::size_t maxArgs,
                       const char* usage) -> std::string {
        std::string error;
        if (!TakeLimit(args, step.limit, error)) {
            return error;
        }
        if (args.size() < minArgs || args.size() > maxArgs) {
            return std::string("expected: ") + usage;
        }
        return {};
    };
    auto target = [&](const Word& w) -> std::string {
        std::string error;
        auto t = ParseTarget(w.text, error);
        if (t) {
            step.target = *t;
        }
        return error;
    };

    if (keyword == "tap") {
        step.kind = StepKind::Tap;
        if (auto e = limited(rest, 1, 1, "tap ELEMENT [within DURATION]"); !e.empty()) {
            return e;
        }
        return target(rest[0]);
    }
    if (keyword == "type") {
        step.kind = StepKind::Type;
        if (auto e = limited(rest, 2, 2, "type ELEMENT TEXT [within DURATION]"); !e.empty()) {
            return e;
        }
        step.text = rest[1].text;
        return target(rest[0]);
    }
    if (keyword == "set") {
        step.kind = StepKind::SetToggle;
        if (auto e = limited(rest, 2, 2, "set ELEMENT on|off [within DURATION]"); !e.empty()) {
            return e;
        }
        if (rest[1].quoted || (rest[1].text != "on" && rest[1].text != "off")) {
            return "a toggle is set \"on\" or \"off\", not " + Quote(rest[1].text);
        }
        step.on = rest[1].text == "on";
        return target(rest[0]);
    }
    if (keyword == "wait") {
        if (rest.empty()) {
            return "expected: wait DURATION, or wait scene|visible|text|popup ...";
        }
        const Word& what = rest.front();
        const std::string sub = what.quoted ? std::string() : what.text;
        std::vector<Word> args(rest.begin() + 1, rest.end());
        if (sub == "scene") {
            step.kind = StepKind::WaitScene;
            if (auto e = limited(args, 1, 1, "wait scene NAME [within DURATION]"); !e.empty()) {
                return e;
            }
            step.text = args[0].text;
            return {};
        }
        if (sub == "visible") {
            step.kind = StepKind::WaitVisible;
            if (auto e = limited(args, 1, 1, "wait visible ELEMENT [within DURATION]"); !e.empty()) {
                return e;
            }
            return target(args[0]);
        }
        if (sub == "text") {
            step.kind = StepKind::WaitText;
            if (auto e = limited(args, 1, 1, "wait text TEXT [within DURATION]"); !e.empty()) {
                return e;
            }
            step.text = args[0].text;
            if (step.text.empty()) {
                return "wait text needs a text to look for";
            }
            return {};
        }
        if (sub == "popup") {
            step.kind = StepKind::WaitPopup;
            if (auto e = limited(args, 0, 1, "wait popup [TITLE] [within DURATION]"); !e.empty()) {
                return e;
            }
            step.text = args.empty() ? std::string() : args[0].text;
            return {};
        }
        step.kind = StepKind::Sleep;
        if (rest.size() != 1) {
            return "expected: wait DURATION, or wait scene|visible|text|popup ...";
        }
        const auto d = ParseDuration(what);
        if (!d) {
            return "bad duration " + Quote(what.text) + " (write e.g. 2s or 500ms)";
        }
        step.seconds = *d;
        return {};
    }
    if (keyword == "press") {
        step.kind = StepKind::PressPopup;
        if (auto e = limited(rest, 0, 1, "press [BUTTON LABEL] [within DURATION]"); !e.empty()) {
            return e;
        }
        step.text = rest.empty() ? std::string() : rest[0].text;
        return {};
    }
    if (keyword == "code") {
        step.kind = StepKind::Code;
        if (auto e = limited(rest, 2, 2, "code ELEMENT CONTACT [within DURATION]"); !e.empty()) {
            return e;
        }
        step.text = rest[1].text;
        if (step.text.empty()) {
            return "code needs the contact the code was sent to";
        }
        return target(rest[0]);
    }
    if (keyword == "back") {
        step.kind = StepKind::Back;
        step.limit = kDefaultStepLimitSeconds;  // It waits for a scene that is still starting.
        return expect(0, "back");
    }
    if (keyword == "dump") {
        step.kind = StepKind::Dump;
        return expect(0, "dump");
    }
    if (keyword == "screenshot") {
        step.kind = StepKind::Screenshot;
        if (auto e = expect(1, "screenshot FILE"); !e.empty()) {
            return e;
        }
        step.text = rest[0].text;
        return step.text.empty() ? "screenshot needs a file name" : std::string();
    }
    if (keyword == "quit") {
        step.kind = StepKind::Quit;
        return expect(0, "quit");
    }
    return "unknown step " + Quote(head.text) +
           " (steps: tap, type, set, wait, press, back, code, dump, screenshot, quit)";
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

std::string_view ToString(StepKind kind) {
    switch (kind) {
        case StepKind::Tap:
            return "tap";
        case StepKind::Type:
            return "type";
        case StepKind::SetToggle:
            return "set";
        case StepKind::Sleep:
            return "wait";
        case StepKind::WaitScene:
            return "wait scene";
        case StepKind::WaitVisible:
            return "wait visible";
        case StepKind::WaitText:
            return "wait text";
        case StepKind::WaitPopup:
            return "wait popup";
        case StepKind::PressPopup:
            return "press";
        case StepKind::Back:
            return "back";
        case StepKind::Code:
            return "code";
        case StepKind::Dump:
            return "dump";
        case StepKind::Quit:
            return "quit";
        case StepKind::Screenshot:
            return "screenshot";
    }
    return "?";
}

std::string Target::ToString() const {
    return index == 1 ? path : path + "#" + std::to_string(index);
}

std::string ScriptError::ToString() const {
    return "line " + std::to_string(line) + ": " + message;
}

Script ParseScript(std::string_view text) {
    Script script;
    int lineNumber = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(start, end - start);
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
        step.source = std::string(Trim(line.substr(0, words.codeLength)));
        if (std::string error = ParseStep(words.words, step); !error.empty()) {
            script.errors.push_back({lineNumber, std::move(error)});
            continue;
        }
        script.steps.push_back(std::move(step));
    }
    return script;
}

}  // namespace Expo::Runner
