// What the drawing tests share: whether this machine can draw (off screen, or in a
// window on a display), and reading pixels of a picture by UI rectangle.
//
// Without GL (or a display) the tests skip with what is missing, unless
// EXPO_REQUIRE_GL=1 is set (as CI does): then they fail.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/image.h"
#include "platform/ui.h"

namespace GlTest {

inline bool GlRequired() {
    const char* value = std::getenv("EXPO_REQUIRE_GL");
    return value != nullptr && std::string(value) == "1";
}

#define EXPO_SKIP_WITHOUT(what, why)                                            \
    do {                                                                        \
        if (GlTest::GlRequired()) {                                             \
            FAIL() << what << " is required here (EXPO_REQUIRE_GL=1): " << why; \
        }                                                                       \
        GTEST_SKIP() << what << " is missing: " << why;                         \
    } while (0)

struct Rgb {
    int r, g, b;
};

inline Rgb RgbOf(Expo::Platform::Color c) {
    return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
            static_cast<int>(std::lround(c.b * 255))};
}

inline Rgb PixelAt(const Expo::Platform::Image& image, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
    return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2]};
}

inline bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Pixels of a UI rectangle (screen units, y up) in a picture of the whole screen.
struct PixelBox {
    int x0, y0, x1, y1;  // Rows from the top; x1 and y1 excluded.
};

inline PixelBox BoxOf(const Expo::Platform::UI::ScreenRect& r, const Expo::Platform::Image& image) {
    const float sx = static_cast<float>(image.width) / static_cast<float>(Expo::Platform::Screen::width());
    const float sy = static_cast<float>(image.height) / static_cast<float>(Expo::Platform::Screen::height());
    auto clampX = [&](float v) { return std::clamp(static_cast<int>(std::lround(v)), 0, image.width); };
    auto clampY = [&](float v) { return std::clamp(static_cast<int>(std::lround(v)), 0, image.height); };
    return {clampX(r.min.x * sx), clampY(image.height - r.max.y * sy), clampX(r.max.x * sx),
            clampY(image.height - r.min.y * sy)};
}

// Pixels in the box within `tolerance` of the colour.
inline int CountNear(const Expo::Platform::Image& image, const PixelBox& box, Rgb colour, int tolerance) {
    int count = 0;
    for (int y = box.y0; y < box.y1; ++y) {
        for (int x = box.x0; x < box.x1; ++x) {
            count += Near(PixelAt(image, x, y), colour, tolerance) ? 1 : 0;
        }
    }
    return count;
}

}  // namespace GlTest
