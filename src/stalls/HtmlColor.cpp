/*
 * Turns a colour string into four bytes, red first and alpha last. ParseHtmlColor takes text
 * without "#" as a name to find in kNames, and other text as hex digits, which it checks for count
 * and content before it combines them. Each failure returns Color::Clear(), so callers cannot tell
 * a bad value from a fully transparent one.
 */
#include "stalls/HtmlColor.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string_view>
#include <utility>

namespace Zelvo::Project::Scripts::Exhibitor_Gallery {

using Expo::Platform::Color;

namespace {

// Gives 0 to 15, or -1 for a character that is no hex digit; 'C' becomes 'c', then 2 + 10 = 12.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// The names the engine's colour parser knows.
constexpr std::array<std::pair<std::string_view, std::uint32_t>, 23> kNames{{
    {"red", 0xFF0000FF},       {"cyan", 0x00FFFFFF},   {"blue", 0x0000FFFF},    {"darkblue", 0x0000A0FF},
    {"lightblue", 0xADD8E6FF}, {"purple", 0x800080FF}, {"yellow", 0xFFFF00FF},  {"lime", 0x00FF00FF},
    {"fuchsia", 0xFF00FFFF},   {"white", 0xFFFFFFFF},  {"silver", 0xC0C0C0FF},  {"grey", 0x808080FF},
    {"gray", 0x808080FF},      {"black", 0x000000FF},  {"orange", 0xFFA500FF},  {"brown", 0xA52A2AFF},
    {"maroon", 0x800000FF},    {"green", 0x008000FF},  {"olive", 0x808000FF},   {"navy", 0x000080FF},
    {"teal", 0x008080FF},      {"aqua", 0x00FFFFFF},   {"magenta", 0xFF00FFFF},
}};

// Red sits in the top byte and each cast keeps the low eight bits: 0xFFA500FF gives 255, 165, 0,
// 255.
Color FromRgba(std::uint32_t v) {
    return Color::FromBytes(static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                            static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v));
}

}  // namespace

Color ParseHtmlColor(const std::string& text) {
    // Must come first, since front() is undefined on an empty string.
    if (text.empty()) {
        return Color::Clear();
    }
    if (text.front() != '#') {
        std::string lower(text);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        for (const auto& [name, value] : kNames) {
            if (name == lower) {
                return FromRgba(value);
            }
        }
        return Color::Clear();
    }
    std::string_view digits(text);
    digits.remove_prefix(1);
    const std::size_t n = digits.size();
    // This also bounds the loop below to the eight slots of d.
    if (n != 3 && n != 4 && n != 6 && n != 8) {
        return Color::Clear();
    }
    std::array<int, 8> d{};
    for (std::size_t i = 0; i < n; ++i) {
        d[i] = HexDigit(digits[i]);
        if (d[i] < 0) {
            return Color::Clear();
        }
    }
    // Alpha starts at 255, so the forms without alpha digits come out opaque.
    std::array<int, 4> bytes{0, 0, 0, 255};
    if (n <= 4) {
        for (std::size_t i = 0; i < n; ++i) {
            bytes[i] = d[i] * 17;  // "#F80" is "#FF8800"
        }
    } else {
        for (std::size_t i = 0; i < n / 2; ++i) {
            // Two digits make one byte: "80" is 8 * 16 + 0 = 128.
            bytes[i] = d[2 * i] * 16 + d[2 * i + 1];
        }
    }
    return Color::FromBytes(static_cast<std::uint8_t>(bytes[0]), static_cast<std::uint8_t>(bytes[1]),
                            static_cast<std::uint8_t>(bytes[2]), static_cast<std::uint8_t>(bytes[3]));
}

}  // namespace Zelvo::Project::Scripts::Exhibitor_Gallery
