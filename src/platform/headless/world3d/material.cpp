/*
 * Stores material properties by name and gives renderers either shared materials or private
 * copies. A Renderer keeps two parallel vectors, the materials and a flag per slot telling whether
 * that slot already holds its own copy. Reading through material or materials makes the copies on
 * demand, while the shared setters put a shared material back and clear the flag. The two vectors
 * must stay the same length.
 */
#include "platform/world3d/material.h"

namespace Expo::Platform {

Material::Material(std::string name, std::string shader)
    : m_name(std::move(name)), m_shader(std::move(shader)) {}

void Material::SetColor(std::string_view property, Color color) {
    m_colors.insert_or_assign(std::string(property), color);
}

Color Material::GetColor(std::string_view property) const {
    auto it = m_colors.find(property);
    // A missing colour reads as white and a missing float as zero, so HasProperty is the way to
    // tell an unset property from one set to those values.
    return it != m_colors.end() ? it->second : Color::White();
}

void Material::SetFloat(std::string_view property, float value) {
    m_floats.insert_or_assign(std::string(property), value);
}

float Material::GetFloat(std::string_view property) const {
    auto it = m_floats.find(property);
    return it != m_floats.end() ? it->second : 0.f;
}

void Material::SetTexture(std::string_view property, std::shared_ptr<Texture> texture) {
    // Setting a null texture removes the entry, so HasProperty stops reporting it unless a colour
    // or float has the same name.
    if (!texture) {
        if (auto it = m_textures.find(property); it != m_textures.end()) {
            m_textures.erase(it);
        }
        return;
    }
    m_textures.insert_or_assign(std::string(property), std::move(texture));
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view property) const {
    auto it = m_textures.find(property);
    return it != m_textures.end() ? it->second : nullptr;
}

bool Material::HasProperty(std::string_view property) const {
    return m_colors.find(property) != m_colors.end() || m_floats.find(property) != m_floats.end() ||
           m_textures.find(property) != m_textures.end();
}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
    return m_materials.empty() ? nullptr : m_materials.front();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (m_materials.empty()) {
        m_materials.push_back(std::move(material));
        m_instanced.push_back(false);
    } else {
        m_materials.front() = std::move(material);
        // The slot now points at a shared material again, so the flag must drop; otherwise the
        // next materials call would hand out the shared object for editing.
        m_instanced.front() = false;
    }
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    m_materials = std::move(materials);
    m_instanced.assign(m_materials.size(), false);
}

// Goes through materials, so asking for the first material also makes private copies for the other
// filled slots.
Material* Renderer::material() {
    std::vector<Material*> all = materials();
    return all.empty() ? nullptr : all.front();
}

std::vector<Material*> Renderer::materials() {
    std::vector<Material*> out;
    for (std::size_t i = 0; i < m_materials.size(); ++i) {
        // Empty slots give a null entry, which keeps the result's indices equal to the slot
        // numbers.
        if (!m_materials[i]) {
            out.push_back(nullptr);
            continue;
        }
        if (!m_instanced[i]) {
            // The copy is made once per slot; later calls return the same object, so edits persist
            // and other users of the shared material do not see them. The returned raw pointers
            // are owned by the slot and may dangle once it is replaced.
            auto copy = std::make_shared<Material>(*m_materials[i]);
            copy->SetName(m_materials[i]->name() + " (Instance)");
            m_materials[i] = std::move(copy);
            m_instanced[i] = true;
        }
        out.push_back(m_materials[i].get());
    }
    return out;
}

bool Renderer::isInstanced(std::size_t slot) const {
    return slot < m_instanced.size() && m_instanced[slot];
}

}  // namespace Expo::Platform
