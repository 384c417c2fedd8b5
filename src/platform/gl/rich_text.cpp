/*
 * Turns marked-up text into positioned, word-wrapped lines in two passes. The first walks the
 * text: a tag changes the parser's style stacks, other characters are gathered into words, runs of
 * blanks and line breaks that each carry one style. The second places those runs from left to
 * right, asking the caller's measure function for widths and starting a new line when a word would
 * pass the limit. Nothing is drawn here.
 */
#include "platform/gl/rich_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/ui/elements.h"

namespace Expo::Platform::Gl {

namespace {

// Lets tags and colour names match in any letter case. The unsigned char parameter matters:
// std::tolower is undefined for negative values, which non-ASCII bytes are where char is signed.
std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Looks the name up in the table and leaves anything else, such as #rrggbb, to the HTML parser.
// Names must arrive in lower case, as the comparison is exact.
bool NamedColor(const std::string& name, Color& out) {
    static const std::pair<const char*, Color> kNames[] = {
        {"white", Color::White()},     {"black", Color::Black()},        {"red", Color::Red()},
        {"green", Color::Green()},     {"blue", Color::Blue()},          {"grey", Color::Gray()},
        {"gray", Color::Gray()},       {"yellow", {1.f, 0.92f, 0.016f}}, {"orange", {1.f, 0.65f, 0.f}},
        {"purple", {0.5f, 0.f, 0.5f}}, {"cyan", {0.f, 1.f, 1.f}},        {"magenta", {1.f, 0.f, 1.f}},
    };
    for (const auto& [n, c] : kNames) {
        if (name == n) {
            out = c;
            return true;
        }
    }
    return Color::TryParseHtml(name, out);
}

// The style in force while the text is read. The top of each stack is what applies now; Current()
// reads the colour and size stacks without a check, so they must start with an entry and keep one.
struct Parser {
    float baseSize;
    std::vector<bool> boldStack, italicStack;
    std::vector<Color> colorStack;
    std::vector<float> sizeStack;
    TextAlign align;

    TextStyle Current() const {
        TextStyle s;
        s.bold = !boldStack.empty() && boldStack.back();
        s.italic = !italicStack.empty() && italicStack.back();
        s.color = colorStack.back();
        s.size = sizeStack.back();
        return s;
    }

    // Applies one tag's body (between the angle brackets).
    void Apply(std::string_view body) {
        const bool closing = !body.empty() && body.front() == '/';
        if (closing) {
            body.remove_prefix(1);
        }
        const std::size_t eq = body.find('=');
        const std::string name = Lower(body.substr(0, eq));
        std::string value = eq == std::string_view::npos ? std::string() : std::string(body.substr(eq + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        // The bottom entry stays, so a surplus closing tag changes nothing.
        auto pop = [&](auto& stack) {
            if (stack.size() > 1) {
                stack.pop_back();
            }
        };
        if (name == "b") {
            closing ? pop(boldStack) : boldStack.push_back(true);
        } else if (name == "i") {
            closing ? pop(italicStack) : italicStack.push_back(true);
        } else if (name == "color" || (!name.empty() && name.front() == '#')) {
            if (closing) {
                pop(colorStack);
                return;
            }
            Color c = colorStack.back();
            const std::string wanted = name.front() == '#' ? name : Lower(value);
            NamedColor(wanted, c);  // An unknown colour keeps the current one.
            // Pushed even when the colour did not change, so that the closing tag removes this
            // entry and not the enclosing one.
            colorStack.push_back(c);
        } else if (name == "size") {
            if (closing) {
                pop(sizeStack);
                return;
            }
            float size = sizeStack.back();
            std::string_view v = value;
            const bool percent = !v.empty() && v.back() == '%';
            if (percent) {
                v.remove_suffix(1);
            }
            if (v.ends_with("px")) {
                v.remove_suffix(2);
            }
            float number = 0;
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), number);
            // The whole value must be a number above zero, otherwise the current size is pushed
            // again. A percentage refers to the label's base size, not the enclosing tag's: with a
            // base of 36, 50% gives 18 even inside a size of 72.
            if (ec == std::errc() && end == v.data() + v.size() && number > 0) {
                size = percent ? baseSize * number / 100.f : number;
            }
            sizeStack.push_back(size);
        } else if (name == "align" && !closing) {
            const std::string a = Lower(value);
            align = a == "left" ? TextAlign::Left : a == "right" ? TextAlign::Right : TextAlign::Center;
        }
    }
};

struct Word {
    std::string text;
    TextStyle style;
    bool blank = false;    // A run of blanks between words.
    bool newline = false;  // A line break.
};

}  // namespace

TextLayout LayoutRichText(std::string_view text, float fontSize, Color color, TextAlign align, float maxWidth,
                          const MeasureText& measure) {
    Parser parser{fontSize, {false}, {false}, {color}, {fontSize}, align};
    // Split into words, blanks and breaks, each in one style.
    std::vector<Word> words;
    // Appends to the last run while kind and style stay the same, else opens a new one. A tab
    // becomes a space. The bytes of a UTF-8 character stay together, as none of them equals a
    // blank or a break.
    auto add = [&](char c) {
        const bool blank = c == ' ' || c == '\t';
        const TextStyle style = parser.Current();
        if (c == '\n') {
            words.push_back({{}, style, false, true});
            return;
        }
        if (words.empty() || words.back().newline || words.back().blank != blank ||
            words.back().style.bold != style.bold || words.back().style.italic != style.italic ||
            !(words.back().style.color == style.color) || words.back().style.size != style.size) {
            words.push_back({{}, style, blank, false});
        }
        words.back().text += blank ? ' ' : c;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (const std::size_t tag = UI::Text::MarkupTagLength(text, i); tag > 0) {
            parser.Apply(text.substr(i + 1, tag - 2));
            i += tag;
            continue;
        }
        if (text[i] != '\r') {
            add(text[i]);
        }
        ++i;
    }

    TextLayout layout;
    TextLine line;
    line.align = parser.align;
    auto finish = [&](float fallbackSize) {
        while (!line.pieces.empty() && line.pieces.back().text.find_first_not_of(' ') == std::string::npos) {
            line.width = line.pieces.back().x;
            line.pieces.pop_back();  // Trailing blanks take no room.
        }
        if (line.maxSize <= 0) {
            line.maxSize = fallbackSize;
        }
        line.height = line.maxSize * UI::Text::kLineHeightFactor;
        layout.height += line.height;
        layout.lines.push_back(std::move(line));
        line = TextLine{};
        line.align = parser.align;
    };
    for (std::size_t w = 0; w < words.size(); ++w) {
        const Word& word = words[w];
        if (word.newline) {
            finish(word.style.size);
            continue;
        }
        if (word.blank && line.pieces.empty() && !layout.lines.empty()) {
            continue;  // A wrapped line does not start with the blank it broke at.
        }
        const float width = measure(word.style, word.text);
        // Blanks never cause a wrap. With maxWidth 100 and widths 60, 10 and 50 for a word, a
        // blank and a word, 70 + 50 passes the limit: finish() trims the line back to 60 and the
        // last word starts the next one at 0.
        if (!word.blank && maxWidth > 0 && !line.pieces.empty() && line.width + width > maxWidth) {
            finish(word.style.size);
        }
        line.pieces.push_back({word.text, word.style, line.width});
        line.width += width;
        line.maxSize = std::max(line.maxSize, word.style.size);
    }
    // Empty text gives no lines at all, while text ending in a break gets a last, empty line.
    if (!line.pieces.empty() || !layout.lines.empty()) {
        finish(parser.sizeStack.back());
    }
    return layout;
}

}  // namespace Expo::Platform::Gl
