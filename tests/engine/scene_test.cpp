// Scene loading and unloading, kept objects and search over loaded scenes.
#include <gtest/gtest.h>

#include "engine/recorder.h"
#include "platform/log.h"

using namespace Expo::Platform;
using EngineTest::Journal;
using EngineTest::Only;
using EngineTest::Recorder;

namespace {

// Has no behaviour. A type of its own keeps the type searches from counting the recorders that the
// scene builders add.
class Marker : public Component {};

// Each test gets a new engine with scenes A, B and C registered. Members are destroyed in reverse
// order: the subscriptions first, then the engine, then the journal.
struct SceneFixture : ::testing::Test {
    Journal j;  // Outlives the engine: teardown still records.
    Engine engine;
    std::vector<Subscription> subs;

    SceneFixture() {
        Log::SetConsoleLevel("off");
        for (const char* name : {"A", "B", "C"}) {
            // The name is captured by value. It points to a string literal, so it stays valid when
            // the builder runs long after this loop.
            SceneManager::Register(name, [this, name](Scene scene) {
                // Logs which scene is active during the build, which tells the modes apart: "build
                // A in A" for a single load, "build B in A" for an additive one.
                j.push_back(std::string("build ") + name + " in " + SceneManager::GetActiveScene().name());
                GameObject& root = GameObject::Create(std::string("root") + name);
                // Objects made in a builder belong to the scene being built, even when another
                // scene is active.
                EXPECT_EQ(root.scene(), scene);
                root.AddComponent<Recorder>(j, name);
                root.SetTag(std::string("tag") + name);
            });
        }
        subs.push_back(SceneManager::sceneLoaded().Subscribe([this](Scene s, LoadSceneMode mode) {
            j.push_back("loaded " + s.name() + (mode == LoadSceneMode::Single ? " single" : " additive"));
        }));
        subs.push_back(SceneManager::sceneUnloaded().Subscribe(
            [this](Scene s) { j.push_back("unloaded " + s.name()); }));
    }

    // Runs frames until the operation is done; fails loudly past the bound.
    void Finish(const std::shared_ptr<AsyncOperation>& op) {
        // A failed ASSERT leaves only this helper, not the calling test, which continues with its
        // next line.
        ASSERT_NE(op, nullptr);
        // A load takes two frames, as the first test shows, so ten leave room for a queued one and
        // still end a stuck operation.
        for (int i = 0; i < 10 && !op->isDone(); ++i) {
            engine.RunFrame(0.01);
        }
        ASSERT_TRUE(op->isDone()) << "operation on " << op->sceneName() << " did not finish";
    }

    std::vector<std::string> LoadedNames() {
        std::vector<std::string> names;
        for (const Scene& s : SceneManager::GetLoadedScenes()) {
            names.push_back(s.name());
        }
        return names;
    }
};

}  // namespace

TEST_F(SceneFixture, SingleLoadShowsProgressThenReplacesOtherScenes) {
    GameObject& old = GameObject::Create("old");
    old.AddComponent<Recorder>(j, "old");
    GameObject& kept = GameObject::Create("kept");
    kept.AddComponent<Recorder>(j, "kept");
    DontDestroyOnLoad(kept);
    // Uses up the first Start calls and gives both objects a frame before the journal is cleared.
    engine.RunFrame(0.01);
    j.clear();

    auto op = SceneManager::LoadSceneAsync("A");
    ASSERT_NE(op, nullptr);
    bool completed = false;
    // Subscribing after the request is early enough, because the operation makes progress only
    // while frames run.
    Subscription done = op->completed.Subscribe([&](AsyncOperation& o) {
        completed = true;
        j.push_back("completed " + o.sceneName());
    });
    EXPECT_FLOAT_EQ(op->progress(), 0.0f);
    // The first frame brings the load only to one half. The old scene stays active until the
    // second frame makes the switch.
    engine.RunFrame(0.01);
    EXPECT_FLOAT_EQ(op->progress(), 0.5f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Untitled");
    engine.RunFrame(0.01);
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(completed);
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);

    // The old scene is torn down and reported before the new one is built. The sceneLoaded event
    // comes before the operation's own completed event.
    const Journal expected = {"old:OnDisable", "old:OnDestroy", "unloaded Untitled", "build A in A",
                              "A:Awake",       "A:OnEnable",    "loaded A single",   "completed A"};
    Journal seen;
    for (const auto& line : j) {
        // Drops Start and all three kinds of update lines, which "kept" and the new root also
        // write during these frames, so only the loading order is compared.
        if (line.find("Update") == std::string::npos && line.find("Start") == std::string::npos) {
            seen.push_back(line);
        }
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "A");
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"A"}));
    EXPECT_EQ(GameObject::Find("kept"), &kept);
    EXPECT_EQ(GameObject::Find("old"), nullptr);
    // The prefix covers OnEnable, OnDisable and OnDestroy: the kept object passes through the load
    // without any of them.
    EXPECT_EQ(Only(j, "kept:On"), Journal{});
}

TEST_F(SceneFixture, AdditiveLoadKeepsScenesAndUnloadRemovesOne) {
    Finish(SceneManager::LoadSceneAsync("A"));
    Finish(SceneManager::LoadSceneAsync("B", LoadSceneMode::Additive));
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "A");
    EXPECT_NE(std::find(j.begin(), j.end(), "build B in A"), j.end());  // Built into B while A stays active.
    // This handle is used again after the unload, where it is no longer valid but still reports
    // its name.
    Scene b = SceneManager::GetSceneByName("B");
    ASSERT_TRUE(b.isLoaded());
    ASSERT_EQ(b.GetRootGameObjects().size(), 1u);
    EXPECT_EQ(b.GetRootGameObjects()[0]->name(), "rootB");
    EXPECT_EQ(FindObjectsOfType<Recorder>().size(), 2u);

    EXPECT_EQ(SceneManager::UnloadSceneAsync("C"), nullptr);  // Not loaded.
    // Clears the earlier load lines, so the checks below see only what the unload causes.
    j.clear();
    auto unload = SceneManager::UnloadSceneAsync("B");
    Finish(unload);
    EXPECT_EQ(Only(j, "B:On"), (Journal{"B:OnDisable", "B:OnDestroy"}));
    EXPECT_EQ(Only(j, "unloaded"), (Journal{"unloaded B"}));
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"A"}));
    EXPECT_FALSE(b.IsValid());
    EXPECT_EQ(b.name(), "B");
    EXPECT_EQ(GameObject::Find("rootB"), nullptr);
    EXPECT_EQ(SceneManager::UnloadSceneAsync("A"), nullptr);  // The last loaded scene stays.
}

TEST_F(SceneFixture, UnloadingTheActiveSceneActivatesAnother) {
    Finish(SceneManager::LoadSceneAsync("A"));
    Finish(SceneManager::LoadSceneAsync("B", LoadSceneMode::Additive));
    EXPECT_TRUE(SceneManager::SetActiveScene(SceneManager::GetSceneByName("B")));
    // New objects go into the active scene, which is now B.
    EXPECT_EQ(GameObject::Create("new").scene().name(), "B");
    // The active scene may be unloaded as long as another is loaded. That one, here A, becomes
    // active.
    Finish(SceneManager::UnloadSceneAsync("B"));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "A");
    // A default-made handle refers to no scene, so the call reports failure.
    EXPECT_FALSE(SceneManager::SetActiveScene(Scene()));
}

TEST_F(SceneFixture, LoadsRunOneAfterAnotherInRequestOrder) {
    // Both requests are made before any frame runs. Order matters: the single load of A replaces
    // what is loaded, so running it after B would remove B.
    auto first = SceneManager::LoadSceneAsync("A");
    auto second = SceneManager::LoadSceneAsync("B", LoadSceneMode::Additive);
    Finish(first);
    // The second load waits in the queue until the first is complete.
    EXPECT_FALSE(second->isDone());
    Finish(second);
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(Only(j, "loaded"), (Journal{"loaded A single", "loaded B additive"}));
}

TEST_F(SceneFixture, UnregisteredSceneIsLoggedAndNothingHappens) {
    LogCapture log;
    EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere"), nullptr);
    EXPECT_TRUE(log.Contains("Nowhere"));
    // Ample time for a load to finish, had one been queued. The default scene is still the only
    // one.
    engine.Advance(0.1);
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Untitled"}));
    EXPECT_FALSE(SceneManager::IsRegistered("Nowhere"));
    EXPECT_TRUE(SceneManager::IsRegistered("A"));
}

TEST_F(SceneFixture, FindByTypeAndTagCoverLoadedScenesAndKeptObjects) {
    Finish(SceneManager::LoadSceneAsync("A"));
    Finish(SceneManager::LoadSceneAsync("B", LoadSceneMode::Additive));
    GameObject& kept = GameObject::Create("kept");
    kept.SetTag("tagA");
    Marker& keptMarker = kept.AddComponent<Marker>();
    // Made in scene A, which is active, and then detached from its fate. "hidden" is also made in
    // A but stays there.
    DontDestroyOnLoad(kept);
    GameObject& hidden = GameObject::Create("hidden");
    Marker& hiddenMarker = hidden.AddComponent<Marker>();
    hidden.SetTag("tagA");
    hidden.SetActive(false);

    EXPECT_EQ(FindObjectOfType<Marker>(), &keptMarker);
    // The search covers kept objects too, but skips "hidden" unless inactive ones are asked for.
    EXPECT_EQ(FindObjectsOfType<Marker>().size(), 1u);
    EXPECT_EQ(FindObjectsOfType<Marker>(true).size(), 2u);
    EXPECT_NE(FindObjectOfType<Marker>(true), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("tagB")->name(), "rootB");
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("tagA").size(), 2u);  // rootA and kept; hidden is inactive.
    EXPECT_EQ(GameObject::FindWithTag("nothing"), nullptr);

    // A single load removes both A and B, and with them rootA, rootB and "hidden".
    Finish(SceneManager::LoadSceneAsync("C"));
    EXPECT_EQ(FindObjectOfType<Marker>(), &keptMarker);
    EXPECT_EQ(FindObjectsOfType<Marker>(true).size(), 1u);  // "hidden" went with scene A.
    // Of the three objects tagged "tagA", only "kept" is left.
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("tagA").size(), 1u);
    (void)hiddenMarker;
}
