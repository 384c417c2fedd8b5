/*
 * Keeps textures as plain bytes in main memory: four bytes per pixel in the order red, green,
 * blue, alpha, row after row. Colors are floats from 0 to 1 outside and bytes inside, so writes
 * pass through ToByte and reads through Color::FromBytes. Constructors, LoadImage and Resize size
 * the buffer to match the width and height, and pixel access relies on that match.
 */
#include "platform/world3d/texture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/image.h"

namespace Expo::Platform {

namespace {

// Clamps before scaling, so out-of-range input saturates instead of wrapping. Rounds to nearest:
// 0.5 gives 127.5, stored as 128.
std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Negative sizes count as 0, and widening before the multiplication keeps large sizes from
// overflowing int.
std::size_t PixelCount(int width, int height) {
    return static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0));
}

}  // namespace

Color Color::FromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
}

// Accepts 3, 4, 6 or 8 hex digits after the hash sign. On failure out keeps its old value.
bool Color::TryParseHtml(const std::string& text, Color& out) {
    if (text.size() < 2 || text[0] != '#') {
        return false;
    }
    std::vector<int> digits;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const int d = HexDigit(text[i]);
        if (d < 0) {
            return false;
        }
        digits.push_back(d);
    }
    // Alpha starts opaque, for the forms that carry no alpha digits.
    std::uint8_t c[4] = {0, 0, 0, 255};
    if (digits.size() == 3 || digits.size() == 4) {
        for (std::size_t i = 0; i < digits.size(); ++i) {
            // Times 17 doubles a digit: 8 becomes 136, which is hex 88, and F becomes 255.
            c[i] = static_cast<std::uint8_t>(digits[i] * 17);
        }
    } else if (digits.size() == 6 || digits.size() == 8) {
        for (std::size_t i = 0; i < digits.size() / 2; ++i) {
            c[i] = static_cast<std::uint8_t>(digits[2 * i] * 16 + digits[2 * i + 1]);
        }
    } else {
        return false;
    }
    out = FromBytes(c[0], c[1], c[2], c[3]);
    return true;
}

std::string Color::ToHex() const {
    // Room for the hash sign, eight digits and the terminating zero.
    char buffer[10];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", ToByte(r), ToByte(g), ToByte(b), ToByte(a));
    return buffer;
}

Texture2D::Texture2D(int width, int height)
    : Texture(width, height), m_rgba(PixelCount(width, height) * 4, 0) {}

Texture2D::Texture2D(int width, int height, std::vector<std::uint8_t> rgba)
    : Texture(width, height), m_rgba(std::move(rgba)) {
    // A short buffer is padded with transparent black and a long one is cut, so pixel indexing
    // stays inside it.
    m_rgba.resize(PixelCount(m_width, m_height) * 4, 0);
}

Texture2D::Texture2D(const Image& image) : Texture2D(image.width, image.height, image.rgba) {}

Image Texture2D::ToImage() const {
    return Image{m_width, m_height, m_rgba};
}

void Texture2D::LoadImage(const Image& image) {
    m_width = std::max(image.width, 0);
    m_height = std::max(image.height, 0);
    m_rgba = image.rgba;
    m_rgba.resize(PixelCount(m_width, m_height) * 4, 0);
}

Color Texture2D::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return Color::Clear();
    }
    // With width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + x) * 4;
    return Color::FromBytes(m_rgba[i], m_rgba[i + 1], m_rgba[i + 2], m_rgba[i + 3]);
}

void Texture2D::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return;
    }
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + x) * 4;
    m_rgba[i] = ToByte(c.r);
    m_rgba[i + 1] = ToByte(c.g);
    m_rgba[i + 2] = ToByte(c.b);
    m_rgba[i + 3] = ToByte(c.a);
}

void Texture2D::Fill(Color c) {
    const std::uint8_t px[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    for (std::size_t i = 0; i < m_rgba.size(); i += 4) {
        std::copy(px, px + 4, m_rgba.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Wipes the picture to transparent black; old pixels are not kept or scaled.
void Texture2D::Resize(int width, int height) {
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_rgba.assign(PixelCount(m_width, m_height) * 4, 0);
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, std::string name) {
    auto sprite = std::make_shared<Sprite>();
    // The fallback name must be read before the texture pointer is moved away below.
    if (name.empty() && texture) {
        name = texture->name();
    }
    sprite->texture = std::move(texture);
    sprite->name = std::move(name);
    return sprite;
}

}  // namespace Expo::Platform
