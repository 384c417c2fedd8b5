// Rich-text layout for drawing labels: the markup the UI model keeps in its texts
// (<b>, <i>, <color=#RRGGBB> or <color=red> or <#RRGGBB>, <size=N> or <size=N%>,
// <align=left|center|right>, each closed by </tag>) turned into lines of styled
// pieces, word-wrapped to a width. Tags are recognised as Text::StripMarkup does;
// unknown tags are dropped, text that is no tag ("a < b") is kept.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/world3d/texture.h"

namespace Expo::Platform::Gl {

enum class TextAlign { Left, Center, Right };

struct TextStyle {
    bool bold = false;
    bool italic = false;
    Color color = Color::White();
    float size = 36.f;  // Font size in UI units.
};

struct TextPiece {
    std::string text;
    TextStyle style;
    float x = 0;  // From the line's start, UI units.
};

struct TextLine {
    std::vector<TextPiece> pieces;
    float width = 0;    // UI units.
    float maxSize = 0;  // Largest font size on the line.
    float height = 0;   // maxSize times the line height factor.
    TextAlign align = TextAlign::Center;
};

struct TextLayout {
    std::vector<TextLine> lines;
    float height = 0;  // Sum of the line heights.
};

// Width of a piece of text in a style, in UI units.
using MeasureText = std::function<float(const TextStyle&, std::string_view)>;

// Lays the text out; lines longer than maxWidth (> 0) wrap at blanks (a single word
// wider than the line stays whole).
TextLayout LayoutRichText(std::string_view text, float fontSize, Color color, TextAlign align, float maxWidth,
                          const MeasureText& measure);

}  // namespace Expo::Platform::Gl
