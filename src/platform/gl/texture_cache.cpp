/*
 * Uploads pictures to GL textures and hands out their names, uploading again only when size,
 * pixels or owner differ from the kept copy. Get marks an entry as used; EndFrame deletes the
 * unmarked ones and clears the marks, so it belongs after the frame's drawing.
 */
#include "platform/gl/texture_cache.h"

#include <GL/gl.h>

namespace Expo::Platform::Gl {

TextureCache::~TextureCache() {
    for (auto& [key, entry] : m_entries) {
        glDeleteTextures(1, &entry.id);
    }
}

unsigned TextureCache::Get(const std::shared_ptr<Texture2D>& texture) {
    if (!texture || texture->width() <= 0 || texture->height() <= 0) {
        return 0;
    }
    Entry& cached = m_entries[texture.get()];
    cached.used = true;
    // The key is a bare address, which a new picture can take over once the old one is gone; the
    // weak pointer tells the two apart.
    const bool sameOwner = !cached.owner.expired() && cached.owner.lock() == texture;
    const auto& rgba = texture->rgba();
    if (sameOwner && cached.width == texture->width() && cached.height == texture->height() &&
        cached.pixels == rgba) {
        return cached.id;
    }
    if (cached.id == 0) {
        glGenTextures(1, &cached.id);
    }
    cached.owner = texture;
    cached.width = texture->width();
    cached.height = texture->height();
    cached.pixels = rgba;
    glBindTexture(GL_TEXTURE_2D, cached.id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Reads width * height * 4 bytes, so rgba must hold that many.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, cached.width, cached.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.data());
    return cached.id;
}

void TextureCache::EndFrame() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (!it->second.used) {
            glDeleteTextures(1, &it->second.id);
            it = m_entries.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}

}  // namespace Expo::Platform::Gl
