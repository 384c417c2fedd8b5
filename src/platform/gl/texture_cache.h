// Pictures uploaded as GL textures, kept while they are drawn: a picture changed in place
// (a video frame, a render target) is uploaded again, one not drawn in a frame is dropped.
// Needs the GL context it was filled in to be current.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/world3d/texture.h"

namespace Expo::Platform::Gl {

class TextureCache {
public:
    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    unsigned Get(
        const std::shared_ptr<Texture2D>& texture);  // The texture's name, 0 for none or an empty one.
    void EndFrame();                                 // Drops what was not drawn since the last call.

private:
    struct Entry {
        std::weak_ptr<Texture2D> owner;
        unsigned id = 0;
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> pixels;  // What was uploaded, to notice pictures changed in place.
        bool used = false;
    };
    std::map<const Texture2D*, Entry> m_entries;
};

}  // namespace Expo::Platform::Gl
