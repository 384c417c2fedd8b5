// Rich-text layout: styles from the markup, line breaks and wrapping.
#include <gtest/gtest.h>

#include "platform/gl/rich_text.h"

using namespace Expo::Platform;
using namespace Expo::Platform::Gl;

namespace {

// Every character is as wide as a tenth of its size, bold ones twice that.
float Measure(const TextStyle& style, std::string_view text) {
    // At size 10 a plain character is one unit wide, so "a " takes 2 units and a bold "bold" takes
    // 8. Fixed widths make the expected positions and breaks independent of any font.
    return static_cast<float>(text.size()) * style.size / 10.f * (style.bold ? 2.f : 1.f);
}

std::string LineText(const TextLine& line) {
    std::string out;
    for (const TextPiece& p : line.pieces) {
        out += p.text;
    }
    return out;
}

TEST(RichText, TagsSetStylesAndClosingTagsRestoreThem) {
    // The width of 0 turns wrapping off, so everything must come back as one line.
    const TextLayout layout =
        LayoutRichText("a <b>bold</b> <i>it</i> <color=#FF0000>red <size=20>big</size></color> x", 10,
                       Color::Black(), TextAlign::Center, 0, Measure);
    ASSERT_EQ(layout.lines.size(), 1u);
    const TextLine& line = layout.lines[0];
    EXPECT_EQ(LineText(line), "a bold it red big x");
    // Finds a piece by its exact text, which works because the layout gives each word a piece of
    // its own, without the blanks around it.
    auto piece = [&](std::string_view text) -> const TextPiece& {
        for (const TextPiece& p : line.pieces) {
            if (p.text == text) {
                return p;
            }
        }
        ADD_FAILURE() << "no piece " << text;
        // ADD_FAILURE does not stop the test, and the lambda must still return a valid reference,
        // so it falls back to the first piece.
        return line.pieces.front();
    };
    EXPECT_TRUE(piece("bold").style.bold);
    EXPECT_FALSE(piece("it").style.bold);
    EXPECT_TRUE(piece("it").style.italic);
    EXPECT_EQ(piece("red").style.color, Color::Red());
    EXPECT_EQ(piece("big").style.size, 20.f);
    // The size tag sits inside the colour tag and changes only the size; the colour comes from the
    // enclosing tag.
    EXPECT_EQ(piece("big").style.color, Color::Red());
    EXPECT_EQ(piece("x").style.color, Color::Black());
    EXPECT_EQ(piece("x").style.size, 10.f);
    // The largest piece decides, here the 20 of "big", although the rest of the line has size 10.
    EXPECT_EQ(line.maxSize, 20.f);
    EXPECT_FLOAT_EQ(piece("bold").x, 2.f);  // After "a " at one unit a character.
}

TEST(RichText, LinesBreakAtNewlinesAndWrapAtBlanks) {
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    };
    // "one two" is exactly 7 units wide and still fits a width of 7, so the limit is inclusive.
    // The blank at a break belongs to neither line. A lone "<" stays as text, while an unknown tag
    // vanishes and its content stays.
    const Case cases[] = {
        {"one two three", 0, {"one two three"}},
        {"one two three", 7, {"one two", "three"}},
        {"one\ntwo", 0, {"one", "two"}},
        {"averyverylongword fits", 5, {"averyverylongword", "fits"}},  // A long word stays whole.
        {"a <b>bb</b> c", 3, {"a", "bb", "c"}},                        // Bold is measured bold.
        {"not < a tag", 0, {"not < a tag"}},
        {"<unknown>kept</unknown>", 0, {"kept"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TextLayout layout =
            LayoutRichText(c.text, 10, Color::Black(), TextAlign::Left, c.width, Measure);
        std::vector<std::string> lines;
        for (const TextLine& l : layout.lines) {
            lines.push_back(LineText(l));
        }
        EXPECT_EQ(lines, c.lines);
        // A line of size 10 is 12 units high, so the case with three lines must measure 36.
        EXPECT_FLOAT_EQ(layout.height, static_cast<float>(c.lines.size()) * 12.f);
    }
}

TEST(RichText, AlignTagOverridesTheDefault) {
    EXPECT_EQ(
        LayoutRichText("<align=right>x", 10, Color::Black(), TextAlign::Center, 0, Measure).lines[0].align,
        TextAlign::Right);
    EXPECT_EQ(LayoutRichText("x", 10, Color::Black(), TextAlign::Left, 0, Measure).lines[0].align,
              TextAlign::Left);
    // Empty text yields no line at all, not one empty line, so a caller must check before reading
    // the first line.
    EXPECT_TRUE(LayoutRichText("", 10, Color::Black(), TextAlign::Left, 0, Measure).lines.empty());
}

}  // namespace
