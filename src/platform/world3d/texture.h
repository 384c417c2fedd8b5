// Colours and textures shared by the UI model and the 3D components.
//
// Textures are plain RGBA pixel buffers (8 bits per channel, rows top to bottom);
// nothing is uploaded anywhere in the headless build. They are shared by
// std::shared_ptr: materials, images and cameras hold the same texture object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Expo::Platform {

struct Image;  // Decoded picture (platform/image.h).

// Linear RGBA colour with components in 0..1.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    static constexpr Color White() { return {1, 1, 1, 1}; }          // Opaque white.
    static constexpr Color Black() { return {0, 0, 0, 1}; }          // Opaque black.
    static constexpr Color Clear() { return {0, 0, 0, 0}; }          // Fully transparent black.
    static constexpr Color Red() { return {1, 0, 0, 1}; }            // Opaque red.
    static constexpr Color Green() { return {0, 1, 0, 1}; }          // Opaque green.
    static constexpr Color Blue() { return {0, 0, 1, 1}; }           // Opaque blue.
    static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1}; }  // Opaque mid grey.

    static Color FromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                           std::uint8_t a = 255);  // From 0..255 channels.
    static bool TryParseHtml(const std::string& text,
                             Color& out);  // "#RGB", "#RRGGBB", "#RRGGBBAA"; false (out untouched) otherwise.
    std::string ToHex() const;             // "#RRGGBBAA", upper case.

    bool operator==(const Color&) const = default;  // Exact component equality.
};

// Something with a size that can be drawn: a picture or a render target.
class Texture {
public:
    virtual ~Texture() = default;
    int width() const { return m_width; }                         // Pixels across.
    int height() const { return m_height; }                       // Pixels down.
    const std::string& name() const { return m_name; }            // Name for logs and dumps.
    void SetName(std::string name) { m_name = std::move(name); }  // Renames the texture.

protected:
    Texture(int width, int height) : m_width(width < 0 ? 0 : width), m_height(height < 0 ? 0 : height) {}
    int m_width;
    int m_height;
    std::string m_name;
};

// A picture held as RGBA bytes (width * height * 4, rows top to bottom).
class Texture2D : public Texture {
public:
    Texture2D(int width, int height);  // Filled with transparent black; negative sizes count as 0.
    Texture2D(int width, int height,
              std::vector<std::uint8_t> rgba);  // Takes the pixels; a buffer of the wrong size is
                                                // resized (cut or padded with transparent black).
    explicit Texture2D(const Image& image);     // Copies a decoded picture.
    Image ToImage() const;                      // The pixels as a picture (for encoding and screenshots).
    void LoadImage(const Image& image);         // Replaces size and pixels with the picture's.

    const std::vector<std::uint8_t>& rgba() const { return m_rgba; }  // The pixels.
    std::vector<std::uint8_t>& rgba() { return m_rgba; }              // The pixels, writable.
    Color GetPixel(int x, int y) const;    // Colour at (x, y) from the top-left; clear when outside.
    void SetPixel(int x, int y, Color c);  // Sets one pixel; ignored when outside.
    void Fill(Color c);                    // Sets every pixel.
    void Resize(int width, int height);    // New size, filled with transparent black.

private:
    std::vector<std::uint8_t> m_rgba;
};

// A rectangle of a texture used by UI images (here always the whole texture).
struct Sprite {
    std::shared_ptr<Texture2D> texture;  // The picture; may be null for a plain-colour sprite.
    std::string name;                    // Name for dumps.
    float width() const { return texture ? static_cast<float>(texture->width()) : 0.f; }    // Pixels across.
    float height() const { return texture ? static_cast<float>(texture->height()) : 0.f; }  // Pixels down.

    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture,
                                          std::string name = {});  // A sprite over the whole texture.
};

}  // namespace Expo::Platform
