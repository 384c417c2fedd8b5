// The scene-loader component over the engine's scenes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/ui.h"

using namespace Expo::Platform;
using namespace Expo::Platform::UI;

namespace {

// Checks that the loader reports progress, raises its event for the latest load and copes with
// being replaced or given an unknown scene. The fixture registers two scenes and ties the loader
// to an image and a text that show its progress. Loads finish over several frames, so the tests
// run the engine until the loader or the operation says it is done, within the bound set here.
constexpr std::int64_t kFrameBound = 20;

struct LoaderFixture : ::testing::Test {
    Engine engine;
    Canvas& canvas = CreateCanvas("Canvas");
    SceneLoader& loader = CreateUIObject("Loader", &canvas.gameObject()).AddComponent<SceneLoader>();
    UI::Image& bar = AddImage(canvas.gameObject(), "Bar");
    Text& percent = AddText(canvas.gameObject(), "Percent", "");
    std::vector<std::string> loaded;

    LoaderFixture() {
        SceneManager::Register("Zone", [](Scene) { GameObject::Create("ZoneRoot"); });
        SceneManager::Register("Menu Scene", [](Scene) {});
        loader.progressImage = bar;
        loader.progressText = percent;
    }
};

}  // namespace

TEST_F(LoaderFixture, AdditiveLoadReportsProgressAndRaisesTheEventOnce) {
    loader.sceneLoaded.AddListener([&](Scene s) { loaded.push_back(s.name()); });
    ASSERT_NE(loader.LoadSceneAsync("Zone", LoadSceneMode::Additive), nullptr);
    EXPECT_TRUE(loader.isLoading());
    std::vector<float> seen;
    ASSERT_TRUE(engine.RunUntil(
        [&] {
            // Records progress at each check of the condition, so that the sort check below can
            // show it never went back.
            seen.push_back(loader.progress());
            return !loader.isLoading();
        },
        kFrameBound));
    EXPECT_EQ(loaded, (std::vector<std::string>{"Zone"}));
    EXPECT_FLOAT_EQ(loader.progress(), 1.f);
    EXPECT_FLOAT_EQ(bar.fillAmount(), 1.f);
    EXPECT_EQ(percent.text(), "100%");
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // The scene that was there from the start and the added one.
    EXPECT_EQ(SceneManager::sceneCount(), 2u);
    // Runs on after the end to show that the event does not come a second time.
    engine.Advance(0.5);
    EXPECT_EQ(loaded.size(), 1u);
}

TEST_F(LoaderFixture, ClearedListenersAreNotCalledAndOnlyTheLatestLoadReports) {
    loader.sceneLoaded.AddListener([&](Scene) { loaded.push_back("first"); });
    ASSERT_NE(loader.LoadSceneAsync("Zone", LoadSceneMode::Additive), nullptr);
    loader.sceneLoaded.Clear();
    loader.sceneLoaded.AddListener([&](Scene s) { loaded.push_back("second:" + s.name()); });
    // Starts before any frame has run, so the first load is still open; two loads must give one
    // event.
    ASSERT_NE(loader.LoadSceneAsync("Zone", LoadSceneMode::Additive), nullptr);
    ASSERT_TRUE(engine.RunUntil([&] { return !loader.isLoading(); }, kFrameBound));
    EXPECT_EQ(loaded, (std::vector<std::string>{"second:Zone"}));
}

TEST_F(LoaderFixture, SingleLoadThatReplacesTheLoaderIsSafe) {
    loader.sceneLoaded.AddListener([&](Scene) { loaded.push_back("called"); });
    // The operation is kept because the loader is destroyed with its scene, and waiting on the
    // loader would touch a dead object.
    auto op = loader.LoadSceneAsync("Menu Scene", LoadSceneMode::Single);
    ASSERT_NE(op, nullptr);
    ASSERT_TRUE(engine.RunUntil([&] { return op->isDone(); }, kFrameBound));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu Scene");
    EXPECT_TRUE(loaded.empty());  // the loader went with its scene
}

TEST_F(LoaderFixture, UnknownSceneIsRefusedWithALogLine) {
    LogCapture log;
    // The call without arguments takes its scene from this field.
    loader.sceneName = "Nowhere";
    EXPECT_EQ(loader.LoadSceneAsync(), nullptr);
    EXPECT_FALSE(loader.isLoading());
    EXPECT_FLOAT_EQ(loader.progress(), 0.f);
    EXPECT_TRUE(log.Contains("Nowhere"));
}
