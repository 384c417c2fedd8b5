// Materials with named colour, float and texture properties, and renderers that
// share them or hold their own copies.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/world3d/texture.h"

namespace Expo::Platform {

class Material {
public:
    static constexpr std::string_view kColor = "_Color";          // Main colour property.
    static constexpr std::string_view kMainTexture = "_MainTex";  // Main texture property.

    explicit Material(std::string name = "Material", std::string shader = "Standard");  // No properties set.
    Material(const Material&) = default;  // A copy with the same properties (textures shared).

    const std::string& name() const { return m_name; }            // Material name.
    void SetName(std::string name) { m_name = std::move(name); }  // Renames it.
    const std::string& shader() const { return m_shader; }        // Shader name.

    void SetColor(std::string_view property, Color color);  // Sets a colour property.
    Color GetColor(std::string_view property) const;        // A colour property; white when unset.
    void SetFloat(std::string_view property, float value);  // Sets a float property.
    float GetFloat(std::string_view property) const;        // A float property; 0 when unset.
    void SetTexture(std::string_view property, std::shared_ptr<Texture> texture);  // Sets (null clears).
    std::shared_ptr<Texture> GetTexture(std::string_view property) const;  // A texture property, or null.
    bool HasProperty(std::string_view property) const;  // Any property of this name was set.

    Color color() const { return GetColor(kColor); }                                   // "_Color".
    void SetColor(Color c) { SetColor(kColor, c); }                                    // Sets "_Color".
    std::shared_ptr<Texture> mainTexture() const { return GetTexture(kMainTexture); }  // "_MainTex".
    void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture(kMainTexture, std::move(t)); }  // Sets it.

private:
    std::string m_name;
    std::string m_shader;
    std::map<std::string, Color, std::less<>> m_colors;
    std::map<std::string, float, std::less<>> m_floats;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> m_textures;
};

// Draws an object with materials (nothing is drawn here). Shared materials may be used by
// many renderers; material() gives this renderer its own copy on first use.
class Renderer : public Component {
public:
    std::shared_ptr<Material> sharedMaterial() const;            // First slot, or null.
    void SetSharedMaterial(std::shared_ptr<Material> material);  // Sets the first slot.
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const {
        return m_materials;
    }                                                                           // All slots.
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);  // Replaces every slot.

    Material* material();                // This renderer's own copy of the first slot (made once), or null.
    std::vector<Material*> materials();  // Own copies of every slot (made once each).
    bool isInstanced(std::size_t slot) const;  // The slot holds this renderer's own copy.

private:
    std::vector<std::shared_ptr<Material>> m_materials;
    std::vector<bool> m_instanced;
};

}  // namespace Expo::Platform
