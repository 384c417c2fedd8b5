// The 3D view off screen, checked by what it must show: the sky, a stall's brand colour and
// banner picture where the stall stands (the right way round), avatars in the colours of
// the variants their records show, and camera targets that hold the picture the camera sees.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "avatar/AvatarModel.h"
#include "gl/gl_support.h"
#include "platform/engine.h"
#include "platform/gl/renderer.h"
#include "platform/gl/world_renderer.h"
#include "platform/ui.h"
#include "platform/world3d.h"
#include "scenes/WorldShapes.h"

using namespace Expo::Platform;
using namespace GlTest;
namespace Shapes = Expo::Scenes::WorldShapes;
namespace Custom = Zelvo::Project::Scripts::Character_Customization_Scene;

namespace {

constexpr Color kSky{0.2f, 0.3f, 0.5f, 1};
constexpr Color kBrand{0.49f, 0.23f, 0.93f, 1};  // A stall record's "#7C3AED".

// How far a pixel is from any shade (0.55 to 1 times) of a colour: the light shades faces.
int ShadeDistance(Rgb pixel, Color colour) {
    int best = 1 << 20;
    for (int step = 55; step <= 100; ++step) {
        const float k = static_cast<float>(step) / 100.f;
        const Rgb shade = RgbOf({colour.r * k, colour.g * k, colour.b * k, 1});
        best = std::min(
            best, std::abs(pixel.r - shade.r) + std::abs(pixel.g - shade.g) + std::abs(pixel.b - shade.b));
    }
    return best;
}

int CountShades(const Image& image, PixelBox box, Color colour) {
    int count = 0;
    for (int y = std::max(box.y0, 0); y < std::min(box.y1, image.height); ++y) {
        for (int x = std::max(box.x0, 0); x < std::min(box.x1, image.width); ++x) {
            count += ShadeDistance(PixelAt(image, x, y), colour) <= 9 ? 1 : 0;
        }
    }
    return count;
}

PixelBox Around(glm::vec2 p, int half) {
    const int x = static_cast<int>(p.x);
    const int y = static_cast<int>(p.y);
    return {x - half, y - half, x + half, y + half};
}

struct WorldView : ::testing::Test {
    Engine engine{nullptr, EngineOptions{.frameStep = 0.125}};
    std::unique_ptr<Gl::OffscreenRenderer> renderer;
    Camera* camera = nullptr;
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 640;

    void SetUp() override {
        Screen::SetSize(kWidth, kHeight);
        auto made = Gl::OffscreenRenderer::Create();
        if (!made) {
            EXPO_SKIP_WITHOUT("off-screen OpenGL", made.Error());
        }
        renderer = std::move(*made);
        auto sky = std::make_shared<Material>("Sky", "Skybox");
        sky->SetColor(kSky);
        RenderSettings::skybox() = sky;
        GameObject& eye = GameObject::Create("Main Camera");
        eye.SetTag("MainCamera");
        camera = &eye.AddComponent<Camera>();
        GameObject& floor = GameObject::Create("Floor");
        floor.transform().SetPosition({0, -0.5f, 0});
        Shapes::Box(floor, {30, 1, 30}, Color::Gray());
    }
    void TearDown() override {
        RenderSettings::skybox() = nullptr;
        Camera::SetRenderHook(nullptr);
        Screen::SetSize(1080, 1920);
    }

    void Look(glm::vec3 from, glm::vec3 at) {
        camera->transform().SetPosition(from);
        camera->transform().LookAt(at);
    }

    Image Shot() {
        Result<Image> picture = renderer->Render(kWidth, kHeight);
        EXPECT_TRUE(picture.Ok()) << picture.Error();
        return picture.Ok() ? *picture : Image{};
    }

    glm::vec2 Where(glm::vec3 world) {
        glm::vec2 p{-1, -1};
        EXPECT_TRUE(Gl::ProjectToPixels(*camera, world, kWidth, kHeight, p));
        return p;
    }

    // A stall as a hall builds one: body, two logos and a banner, dressed as a record says.
    GameObject& Stall(glm::vec3 at, float yaw, const std::shared_ptr<Texture2D>& banner) {
        GameObject& stall = GameObject::Create("Stall");
        stall.transform().SetPosition(at);
        stall.transform().SetEulerAngles({0, yaw, 0});
        for (const char* part : {"StallBody", "Logo256", "Logo128", "Banner_1"}) {
            GameObject::Create(part, &stall)
                .AddComponent<Renderer>()
                .SetSharedMaterial(std::make_shared<Material>(part));
        }
        Material& body = *stall.FindChild("StallBody")->GetComponent<Renderer>()->sharedMaterial();
        body.SetColor("_WallColor", Color::White());
        body.SetColor("_BaseColor", Color{0.8f, 0.8f, 0.78f, 1});
        body.SetColor("_BrandColor", kBrand);
        stall.FindChild("Banner_1")->GetComponent<Renderer>()->sharedMaterial()->SetMainTexture(banner);
        Shapes::Stall(stall, {3, 3, 3});
        return stall;
    }
};

// Left half green, right half blue, as the picture is meant to be seen.
std::shared_ptr<Texture2D> TwoColourBanner() {
    auto banner = std::make_shared<Texture2D>(64, 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            banner->SetPixel(x, y, x < 32 ? Color::Green() : Color::Blue());
        }
    }
    return banner;
}

TEST_F(WorldView, AStallShowsItsBrandColourAndItsBannerTheRightWayRoundWhereItStands) {
    const glm::vec3 at{0, 0, 6};
    GameObject& stall = Stall(at, 180, TwoColourBanner());  // Facing the camera at the origin.
    Look({0, 1.6f, 0}, at + glm::vec3(0, 1.5f, 0));
    Image shot = Shot();

    EXPECT_TRUE(Near(PixelAt(shot, kWidth / 2, 3), RgbOf(kSky), 2)) << "the sky fills the top";
    // The banner hangs on the back wall at 0.6 of the stall's height: its left half (as seen
    // from the front) is green, its right half blue, both unlit.
    const Transform& banner = stall.FindChild("Banner_1")->transform();
    const MeshPart& part = banner.gameObject().GetComponent<MeshFilter>()->parts.front();
    const glm::vec2 left = Where(banner.TransformPoint(part.center + glm::vec3(part.size.x * 0.3f, 0, 0)));
    const glm::vec2 right = Where(banner.TransformPoint(part.center - glm::vec3(part.size.x * 0.3f, 0, 0)));
    ASSERT_LT(left.x, right.x) << "the banner's left edge is on the picture's left";
    EXPECT_TRUE(Near(PixelAt(shot, static_cast<int>(left.x), static_cast<int>(left.y)), {0, 255, 0}, 3));
    EXPECT_TRUE(Near(PixelAt(shot, static_cast<int>(right.x), static_cast<int>(right.y)), {0, 0, 255}, 3));
    // The brand trim over the back wall, where the stall stands.
    const glm::vec2 trim = Where(stall.transform().TransformPoint({0, 3.15f, -1.4f}));
    EXPECT_GT(CountShades(shot, Around(trim, 20), kBrand), 100);

    // Turned away, the camera sees neither.
    Look({0, 1.6f, 0}, {0, 1.6f, -6});
    Image away = Shot();
    EXPECT_EQ(CountShades(away, {0, 0, kWidth, kHeight}, kBrand), 0);
    EXPECT_EQ(CountNear(away, {0, 0, kWidth, kHeight}, {0, 255, 0}, 3), 0);
}

TEST_F(WorldView, TwoAvatarsShowTheColoursOfTheVariantsTheirRecordsPick) {
    Custom::CharacterCustomizer& male = Custom::AvatarModel::Build(
        nullptr, "Male", Custom::AvatarModel::VariantsFor(Custom::AvatarGender::Male));
    Custom::CharacterCustomizer& female = Custom::AvatarModel::Build(
        nullptr, "Female", Custom::AvatarModel::VariantsFor(Custom::AvatarGender::Female));
    Shapes::Avatar(male.gameObject());
    Shapes::Avatar(female.gameObject());
    male.transform().SetPosition({-0.8f, 0, 4});
    female.transform().SetPosition({0.8f, 0, 4});
    male.transform().SetEulerAngles({0, 180, 0});
    female.transform().SetEulerAngles({0, 180, 0});
    male.SetShirt(0);    // "Navy Polo"
    female.SetShirt(4);  // "Red Blazer"
    Look({0, 1.4f, 0}, {0, 1.1f, 4});
    const Color navy = Shapes::VariantColor(male.shirts.items[0].itemName);
    const Color red = Shapes::VariantColor(female.shirts.items[4].itemName);
    ASSERT_NE(navy, red);

    Image shot = Shot();
    const glm::vec2 maleChest = Where({-0.8f, 1.22f, 4});
    const glm::vec2 femaleChest = Where({0.8f, 1.22f, 4});
    EXPECT_GT(CountShades(shot, Around(maleChest, 6), navy), 100);
    EXPECT_GT(CountShades(shot, Around(femaleChest, 6), red), 100);
    EXPECT_EQ(CountShades(shot, Around(maleChest, 6), red), 0);

    // Another record: the male avatar now wears the second shirt.
    male.SetShirt(1);
    const Color second = Shapes::VariantColor(male.shirts.items[1].itemName);
    Image changed = Shot();
    EXPECT_GT(CountShades(changed, Around(maleChest, 6), second), 100);
    EXPECT_EQ(CountShades(changed, Around(maleChest, 6), navy), 0);
}

TEST_F(WorldView, ACameraWithATargetDrawsWhatItSeesIntoItThroughTheHook) {
    GameObject& box = GameObject::Create("Box");
    box.transform().SetPosition({0, 1, 3});
    Shapes::Box(box, {1, 1, 1}, Color::Red());
    GameObject& eye = GameObject::Create("SelfieCamera");
    eye.transform().SetPosition({0, 1, 0});
    Camera& selfie = eye.AddComponent<Camera>();
    selfie.backgroundColor = Color::Black();
    selfie.targetTexture = std::make_shared<RenderTexture>(64, 48);

    selfie.Render();  // No hook yet: the plain clear fill.
    EXPECT_EQ(selfie.targetTexture->GetPixel(32, 24), Color::Black());
    Camera::SetRenderHook([](Camera&, RenderTexture&) { return false; });  // A renderer that cannot draw.
    selfie.backgroundColor = Color::Blue();
    selfie.Render();
    EXPECT_EQ(selfie.targetTexture->GetPixel(32, 24), Color::Blue());

    Gl::InstallRenderHook();
    selfie.Render();
    const Color centre = selfie.targetTexture->GetPixel(32, 24);
    EXPECT_GT(centre.r, 0.5f);
    EXPECT_LT(centre.g, 0.05f);
    EXPECT_EQ(selfie.targetTexture->width(), 64);
    EXPECT_EQ(selfie.targetTexture->height(), 48);
    EXPECT_TRUE(Near(RgbOf(selfie.targetTexture->GetPixel(32, 1)), RgbOf(kSky), 2))
        << "the sky above the box";
}

}  // namespace
