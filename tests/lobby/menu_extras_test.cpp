// The lobby's spin effect and its two share actions.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include <unistd.h>
#include <string>

#include "app/AppManager.h"
#include "lobby/MenuEffect.h"
#include "lobby/ShareSystemController.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/image.h"
#include "platform/services.h"
#include "support/scripted_engine_fixture.h"

namespace {

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Menu_Scene::MenuEffect;
using Zelvo::Project::Scripts::Menu_Scene::ShareSystemController;

// The z angle folded into (-180, 180].
float Z(const GameObject& o) {
    // fmod keeps the sign of its input, so the result lies between -360 and 360 and one correction
    // is enough: 270 becomes -90, -270 becomes 90, and -180 becomes 180.
    float z = std::fmod(o.transform().localEulerAngles().z, 360.f);
    if (z > 180.f) {
        z -= 360.f;
    } else if (z <= -180.f) {
        z += 360.f;
    }
    return z;
}

TEST(MenuEffectSpin, TurnsAtConstantSpeedEndlesslyAndStopsWhenInactive) {
    Engine engine;
    GameObject& spinner = GameObject::Create("Spinner");
    spinner.transform().SetLocalEulerAngles({0, 0, 90.f});
    spinner.AddComponent<MenuEffect>().duration = 2.f;  // 90 -> -180: 270 degrees per 2 s
    engine.RunFrame(0.0);                               // Start
    struct Step {
        double advance;
        float z;
    };
    // The speed is -135 degrees per second. From 90, one second gives -45 and two give -180, which
    // folds to 180. At 2.667 s the angle is -270, or 90, and at 4 s it is -450, or -90. The last
    // two steps lie past the 2 s duration and show that the turning goes on at the same speed.
    const Step steps[] = {{1.0, -45.f}, {1.0, 180.f}, {2.0 / 3.0, 90.f}, {4.0 / 3.0, -90.f}};
    for (const Step& s : steps) {
        engine.Advance(s.advance);
        // Adding 540 keeps the fmod input positive. A reading of -179.9 against an expected 180
        // gives -359.9 + 540 = 180.1, so the difference is 0.1 and not almost a full turn.
        float off = std::fmod(Z(spinner) - s.z + 540.f, 360.f) - 180.f;  // signed difference, folded
        EXPECT_NEAR(off, 0.f, 0.5f) << "at " << Time::time() << " s the angle is " << Z(spinner);
    }
    // Becoming active again must not resume the spin. If it did, the next second would turn the
    // object by 135 degrees.
    spinner.SetActive(false);
    spinner.SetActive(true);
    const float stopped = Z(spinner);
    engine.Advance(1.0);
    EXPECT_NEAR(Z(spinner), stopped, 0.01f) << "the spin ends when the object goes inactive";
}

class Share : public TestSupport::ScriptedEngineFixture {
protected:
    Share() : ScriptedEngineFixture("share_test_settings.json", Config{}) {
        // One folder per process: ctest runs the cases of this fixture side by side.
        folder =
            std::filesystem::temp_directory_path() / ("expo-lobby-share-test-" + std::to_string(::getpid()));
        // Process ids are reused, so a folder left by an earlier run could otherwise supply the
        // file a test expects to be written.
        std::filesystem::remove_all(folder);
        EXPECT_TRUE(Files::SetDataFolder(folder).Ok());
        GameObject& go = GameObject::Create("Share");
        app = &go.AddComponent<Zelvo::Project::Scripts::Core::AppManager>();
        share = &go.AddComponent<ShareSystemController>();
        share->shareText = "Join me at the expo";
        // Width and height differ so that swapping them would show in the decoded picture.
        share->shareableTexture2D = std::make_shared<Texture2D>(8, 4);
        share->shareableTexture2D->Fill(Color{1.f, 0.f, 0.f, 1.f});
    }
    ~Share() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    Zelvo::Project::Scripts::Core::AppManager* app = nullptr;
    ShareSystemController* share = nullptr;
};

TEST_F(Share, ThePhotoGoesOutAsAPictureFileWithTheText) {
    share->textureName = "../../outside/expo.png";  // only the file name is used
    share->OnSharePhotoButtonClicked();
    ASSERT_EQ(device.Shares().size(), 1u);
    const Device::Share& s = device.Shares()[0];
    EXPECT_EQ(s.text, "Join me at the expo");
    EXPECT_EQ(std::filesystem::path(s.filePath).filename(), "expo.png");
    // The file must sit exactly one folder below the data folder, so the "../../outside" part of
    // the texture name has no effect.
    EXPECT_EQ(std::filesystem::path(s.filePath).parent_path().parent_path(), folder);
    auto bytes = Files::ReadAllBytes("share/expo.png");
    ASSERT_TRUE(bytes.Ok());
    // Decoding proves that the file holds a real picture of the right size, not just some bytes
    // under that name.
    auto picture = DecodeImage(*bytes);
    ASSERT_TRUE(picture.Ok());
    EXPECT_EQ(picture->width, 8);
    EXPECT_EQ(picture->height, 4);
}

TEST_F(Share, TheLinkGoesOutAloneAsTheStoreLink) {
    app->androidLink = "https://store.example/expo";
    share->OnShareLinkButtonClicked();
    ASSERT_EQ(device.Shares().size(), 1u);
    // The fixture also sets a share text and a picture; neither may go out with the link.
    EXPECT_EQ(device.Shares()[0].text, "https://store.example/expo");
    EXPECT_TRUE(device.Shares()[0].filePath.empty());
}

}  // namespace
