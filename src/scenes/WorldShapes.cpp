/*
 * Gives scene objects a visible form made of simple primitives: plain boxes, exhibition stalls,
 * dressed avatars and stall staff. Each builder first makes sure that an object has a renderer
 * with a material and a mesh filter, then appends parts to the mesh. Parts are never cleared, so
 * building the same object twice doubles them. Sizes are full extents in the object's own space,
 * and stalls and people stand on y = 0 facing +Z. A stall also builds the figures under its
 * Executive child.
 */
#include "scenes/WorldShapes.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace Expo::Scenes::WorldShapes {

using namespace Expo::Platform;

namespace {

// The property names the material colour that tints the part, so parts of one mesh can be coloured
// separately through a single material.
MeshPart Part(PrimitiveType shape, glm::vec3 center, glm::vec3 size, std::string property = "_Color") {
    MeshPart p;
    p.shape = shape;
    p.center = center;
    p.size = size;
    p.colorProperty = std::move(property);
    return p;
}

Renderer& RendererOf(GameObject& o, const std::string& materialName, Color color) {
    Renderer* r = o.GetComponent<Renderer>();
    if (r == nullptr) {
        r = &o.AddComponent<Renderer>();
    }
    // The colour is used only when a material is created; one that is already there keeps its own.
    // Each new material belongs to one object, so recolouring it leaves the others alone.
    if (!r->sharedMaterial()) {
        auto material = std::make_shared<Material>(materialName);
        material->SetColor(color);
        r->SetSharedMaterial(std::move(material));
    }
    return *r;
}

MeshFilter& MeshOf(GameObject& o) {
    MeshFilter* m = o.GetComponent<MeshFilter>();
    return m != nullptr ? *m : o.AddComponent<MeshFilter>();
}

std::string Lower(std::string s) {
    // The character is taken as unsigned because tolower is undefined for negative values other
    // than EOF, which a plain char can hold for non-ASCII bytes.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// The avatar's part for each category of the model, feet at the origin, facing +Z.
void AddCategoryParts(const std::string& category, MeshFilter& mesh) {
    using P = PrimitiveType;
    // Neighbouring parts are sized to meet. The torso spans 1.22 ± 0.28, from 0.94 to 1.50, and
    // the trousers' hips reach up to 0.98, so no gap shows at the waist. A category not listed
    // here adds no parts.
    if (category == "Shirts") {
        mesh.Add(Part(P::Cube, {0, 1.22f, 0}, {0.44f, 0.56f, 0.26f}))
            .Add(Part(P::Cube, {0.29f, 1.2f, 0}, {0.12f, 0.56f, 0.14f}))
            .Add(Part(P::Cube, {-0.29f, 1.2f, 0}, {0.12f, 0.56f, 0.14f}));
    } else if (category == "Pants") {
        // The legs run from 0.14 to 0.86: they overlap the hips, which begin at 0.82, and end just
        // above the shoes, whose top is at 0.12.
        mesh.Add(Part(P::Cube, {0, 0.9f, 0}, {0.4f, 0.16f, 0.24f}))
            .Add(Part(P::Cube, {0.11f, 0.5f, 0}, {0.17f, 0.72f, 0.2f}))
            .Add(Part(P::Cube, {-0.11f, 0.5f, 0}, {0.17f, 0.72f, 0.2f}));
    } else if (category == "Shoes") {
        mesh.Add(Part(P::Cube, {0.11f, 0.06f, 0.03f}, {0.15f, 0.12f, 0.28f}))
            .Add(Part(P::Cube, {-0.11f, 0.06f, 0.03f}, {0.15f, 0.12f, 0.28f}));
    } else if (category == "SkinTone") {
        // Head, neck and hands share one mesh and so one skin colour. The hands reach up to 0.935,
        // just into the sleeves, which end at 0.92.
        mesh.Add(Part(P::Sphere, {0, 1.66f, 0}, {0.26f, 0.3f, 0.27f}))
            .Add(Part(P::Cylinder, {0, 1.52f, 0}, {0.1f, 0.08f, 0.1f}))
            .Add(Part(P::Sphere, {0.29f, 0.88f, 0}, {0.1f, 0.11f, 0.1f}))
            .Add(Part(P::Sphere, {-0.29f, 0.88f, 0}, {0.1f, 0.11f, 0.1f}));
    } else if (category == "Hairs") {
        mesh.Add(Part(P::Sphere, {0, 1.76f, -0.02f}, {0.29f, 0.17f, 0.3f}));
    } else if (category == "Hats") {
        mesh.Add(Part(P::Cylinder, {0, 1.86f, 0}, {0.3f, 0.12f, 0.3f}))
            .Add(Part(P::Cylinder, {0, 1.8f, 0.02f}, {0.42f, 0.02f, 0.42f}));
    } else if (category == "Glasses") {
        // The head's front is at z = 0.135, half its depth of 0.27, so the glasses sit half in and
        // half out of the face.
        mesh.Add(Part(P::Cube, {0, 1.69f, 0.135f}, {0.24f, 0.05f, 0.02f}));
    } else if (category == "FaceMask") {
        mesh.Add(Part(P::Cube, {0, 1.6f, 0.13f}, {0.18f, 0.1f, 0.03f}));
    } else if (category == "Beard") {
        mesh.Add(Part(P::Cube, {0, 1.57f, 0.115f}, {0.2f, 0.1f, 0.06f}));
    } else if (category == "Ornaments") {
        mesh.Add(Part(P::Sphere, {0, 1.42f, 0.14f}, {0.07f, 0.07f, 0.04f}));
    }
}

}  // namespace

// Table order decides, not the order of words in the name: "Light Blue" is blue, because "blue" is
// listed before "light". A word also matches inside a longer one, so "Tank Top" takes the colour
// of "tan". A new entry must be placed with both effects in mind.
Color VariantColor(const std::string& name) {
    struct Word {
        const char* word;
        Color color;
    };
    // The first word found wins, so "Red Blazer" is red and "Blue Jeans" blue.
    static const Word kWords[] = {
        {"navy", {0.12f, 0.18f, 0.38f, 1}},     {"white", {0.94f, 0.94f, 0.92f, 1}},
        {"checked", {0.7f, 0.2f, 0.18f, 1}},    {"grey", {0.55f, 0.56f, 0.58f, 1}},
        {"black", {0.1f, 0.1f, 0.11f, 1}},      {"blue", {0.22f, 0.38f, 0.66f, 1}},
        {"denim", {0.3f, 0.45f, 0.68f, 1}},     {"khaki", {0.76f, 0.69f, 0.5f, 1}},
        {"charcoal", {0.24f, 0.25f, 0.27f, 1}}, {"brown", {0.45f, 0.29f, 0.16f, 1}},
        {"red", {0.78f, 0.14f, 0.16f, 1}},      {"silk", {0.93f, 0.82f, 0.86f, 1}},
        {"striped", {0.2f, 0.52f, 0.6f, 1}},    {"knit", {0.58f, 0.36f, 0.55f, 1}},
        {"pencil", {0.2f, 0.2f, 0.24f, 1}},     {"wide", {0.62f, 0.55f, 0.45f, 1}},
        {"pearl", {0.96f, 0.94f, 0.9f, 1}},     {"gold", {0.85f, 0.68f, 0.2f, 1}},
        {"silver", {0.78f, 0.8f, 0.83f, 1}},    {"sun", {0.9f, 0.8f, 0.55f, 1}},
        {"surgical", {0.6f, 0.8f, 0.9f, 1}},    {"light", {0.96f, 0.84f, 0.74f, 1}},
        {"medium", {0.87f, 0.69f, 0.54f, 1}},   {"tan", {0.72f, 0.52f, 0.36f, 1}},
        {"deep", {0.42f, 0.28f, 0.2f, 1}},      {"sneakers", {0.94f, 0.94f, 0.92f, 1}},
        {"boots", {0.25f, 0.17f, 0.12f, 1}},    {"flats", {0.2f, 0.2f, 0.22f, 1}},
    };
    const std::string lower = Lower(name);
    for (const Word& w : kWords) {
        if (lower.find(w.word) != std::string::npos) {
            return w.color;
        }
    }
    // Hair and other names without a colour word: a steady dark shade of their own.
    std::uint32_t h = 2166136261u;
    // Mixes every byte into the value; unsigned overflow wraps by definition, so a name gives the
    // same shade on every run and device.
    for (unsigned char c : lower) {
        h = (h ^ c) * 16777619u;
    }
    // The remainder puts t between 0 and 0.999. A remainder of 500 gives t = 0.5 and the colour
    // 0.33, 0.21, 0.13; red stays below 0.48, so the shade remains dark.
    const float t = static_cast<float>(h % 1000) / 1000.f;
    return {0.18f + 0.3f * t, 0.12f + 0.18f * t, 0.08f + 0.1f * t, 1};
}

// The cube is centred on the object's origin: a box 2 high reaches from -1 to 1, so one meant to
// stand on the floor must be raised by half its height.
void Box(GameObject& object, glm::vec3 size, Color color) {
    RendererOf(object, object.name(), color);
    MeshOf(object).Add(Part(PrimitiveType::Cube, {0, 0, 0}, size));
}

// Works from the floor's centre, with the back wall at -d/2 and the open front at +d/2. Children
// are looked up by name, and a missing one is skipped without affecting the rest.
void Stall(GameObject& stall, glm::vec3 volume) {
    using P = PrimitiveType;
    const float w = volume.x;
    const float d = volume.z;
    const float h = volume.y;
    if (GameObject* body = stall.FindChild("StallBody")) {
        RendererOf(*body, "StallBody", Color::White());
        // For a stall 6 wide, 3 high and 4 deep, the back wall fills z from -2 to -1.9 and the
        // side walls run from -2 to 0, leaving the front half open. The counter is min(3, 1.6) =
        // 1.6 wide.
        MeshOf(*body)
            .Add(Part(P::Cube, {0, 0.06f, 0}, {w, 0.12f, d}, "_BaseColor"))
            .Add(Part(P::Cube, {0, h / 2, -d / 2 + 0.05f}, {w, h, 0.1f}, "_WallColor"))
            .Add(Part(P::Cube, {-w / 2 + 0.05f, h / 2, -d / 4}, {0.1f, h, d / 2}, "_WallColor"))
            .Add(Part(P::Cube, {w / 2 - 0.05f, h / 2, -d / 4}, {0.1f, h, d / 2}, "_WallColor"))
            .Add(Part(P::Cube, {0, h + 0.15f, -d / 2 + 0.1f}, {w + 0.1f, 0.3f, 0.2f}, "_BrandColor"))
            .Add(Part(P::Cube, {0, 0.14f, d / 2 - 0.04f}, {w, 0.06f, 0.08f}, "_BrandColor"))
            .Add(Part(P::Cube, {0, 0.55f, d / 2 - 0.6f}, {std::min(w * 0.5f, 1.6f), 0.9f, 0.5f},
                      "_BrandColor"));
    }
    auto textured = [](GameObject& o, glm::vec3 at, glm::vec3 size) {
        RendererOf(o, o.name(), Color::White());
        MeshPart p = Part(P::Quad, at, size);
        p.textured = true;
        MeshOf(o).Add(p);
    };
    // One centimetre in front of the back wall's inner face at -d/2 + 0.1. On the same plane,
    // picture and wall would flicker through each other; both logos keep the same distance from
    // the surface behind them.
    const float wall = -d / 2 + 0.11f;
    if (GameObject* logo = stall.FindChild("Logo256")) {
        textured(*logo, {0, h + 0.15f, -d / 2 + 0.21f}, {0.28f, 0.28f, 1});
    }
    if (GameObject* logo = stall.FindChild("Logo128")) {
        textured(*logo, {0, 0.75f, d / 2 - 0.34f}, {0.5f, 0.5f, 1});
    }
    // Banners side by side across the back wall, 2:1 like their pictures.
    int banners = 0;
    // Counting stops at the first missing number: with Banner_1 and Banner_3 only one is counted,
    // and Banner_3 gets no mesh.
    while (stall.FindChild("Banner_" + std::to_string(banners + 1)) != nullptr) {
        ++banners;
    }
    // Leaves 0.2 m free at each end and avoids dividing by zero when there are no banners. A width
    // of 6 with four banners gives slots of 1.4, banners 1.3 wide and 0.65 high, and centres from
    // -2.1 to 2.1. A single banner has a slot of 5.6 and is capped at 2.4.
    const float slot = (w - 0.4f) / static_cast<float>(std::max(banners, 1));
    const float bannerWidth = std::min(slot - 0.1f, 2.4f);
    for (int i = 0; i < banners; ++i) {
        GameObject* banner = stall.FindChild("Banner_" + std::to_string(i + 1));
        const float x = -w / 2 + 0.2f + slot * (static_cast<float>(i) + 0.5f);
        textured(*banner, {x, h * 0.6f, wall}, {bannerWidth, bannerWidth / 2, 1});
    }
    // The executive stands beside the counter, clear of the banners' middle.
    if (GameObject* executive = stall.FindChild("Executive")) {
        // The height of 0.12 is the top of the floor slab. In a stall 6 wide and 4 deep this is x
        // = 1.8, z = 1, past the counter's edge at x = 0.8.
        executive->transform().SetLocalPosition({w * 0.3f, 0.12f, d / 2 - 1.0f});
        for (std::size_t i = 0; i < executive->transform().childCount(); ++i) {
            Figure(executive->transform().GetChild(i)->gameObject());
        }
    }
}

// Expects two levels below the model: categories, then their variants. The category's name selects
// the shape and the variant's name the colour. Every variant is built whether active or not, so
// changing clothes later only needs switching objects on and off.
void Avatar(GameObject& model) {
    for (std::size_t i = 0; i < model.transform().childCount(); ++i) {
        GameObject& category = model.transform().GetChild(i)->gameObject();
        for (std::size_t j = 0; j < category.transform().childCount(); ++j) {
            GameObject& variant = category.transform().GetChild(j)->gameObject();
            RendererOf(variant, variant.name(), VariantColor(variant.name()));
            AddCategoryParts(category.name(), MeshOf(variant));
        }
    }
}

void Figure(GameObject& figure) {
    using P = PrimitiveType;
    constexpr Color kSkin{0.87f, 0.69f, 0.54f, 1};
    for (int i = 1; i <= 2; ++i) {
        const std::string n = std::to_string(i);
        // Both outfits are built if present, and a missing path is skipped.
        if (Transform* upper = figure.transform().Find("UpperBody/UpperDress_" + n)) {
            Renderer& r = RendererOf(upper->gameObject(), "UpperDress_" + n, Color::White());
            if (r.sharedMaterial()) {
                // Set even on a material that was there before, since the head is tinted by this
                // property and not by the main colour.
                r.sharedMaterial()->SetColor("_SkinColor", kSkin);
            }
            // The head belongs to each upper dress, so whichever one is shown brings a head with
            // it, and recolouring the dress leaves the skin as it is.
            MeshOf(upper->gameObject())
                .Add(Part(P::Cube, {0, 1.22f, 0}, {0.44f, 0.56f, 0.26f}))
                .Add(Part(P::Sphere, {0, 1.66f, 0}, {0.26f, 0.3f, 0.27f}, "_SkinColor"));
        }
        if (Transform* lower = figure.transform().Find("LowerBody/LowerDress_" + n)) {
            RendererOf(lower->gameObject(), "LowerDress_" + n, Color::White());
            // The legs span 0.05 to 0.95 and so just overlap the torso, which starts at 0.94.
            MeshOf(lower->gameObject())
                .Add(Part(P::Cube, {0.11f, 0.5f, 0}, {0.17f, 0.9f, 0.2f}))
                .Add(Part(P::Cube, {-0.11f, 0.5f, 0}, {0.17f, 0.9f, 0.2f}));
        }
    }
}

}  // namespace Expo::Scenes::WorldShapes
