// Process-wide holders and scene hubs: who becomes Instance(), what a duplicate does,
// and which of them a single scene load keeps.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/recorder.h"
#include "platform/log.h"

using namespace Expo::Platform;

namespace {

template <HolderLifetime L, OnDuplicate D>
class Probe : public Component, public Holder<Probe<L, D>> {
protected:
    void Awake() override { claimed = Holder<Probe>::Claim(*this, L, D); }

public:
    bool claimed = false;
};

struct HolderFixture : ::testing::Test {
    Engine engine;
    HolderFixture() { Log::SetConsoleLevel("off"); }
    // Runs frames until the load is done; fails loudly past the bound.
    void Load(const std::string& name) {
        std::shared_ptr<AsyncOperation> op = SceneManager::LoadSceneAsync(name);
        ASSERT_NE(op, nullptr);
        for (int i = 0; i < 10 && !op->isDone(); ++i) {
            engine.RunFrame(0.01);
        }
        ASSERT_TRUE(op->isDone()) << name << " did not load";
    }
};

}  // namespace

TEST_F(HolderFixture, TheFirstClaimsAndEachRuleTreatsADuplicateOnAnotherObject) {
    using Destroying = Probe<HolderLifetime::Process, OnDuplicate::DestroyObject>;
    using Removing = Probe<HolderLifetime::Process, OnDuplicate::RemoveComponent>;
    using Idle = Probe<HolderLifetime::Process, OnDuplicate::StayIdle>;
    GameObject& first = GameObject::Create("first");
    Destroying& d1 = first.AddComponent<Destroying>();
    Removing& r1 = first.AddComponent<Removing>();
    Idle& i1 = first.AddComponent<Idle>();
    GameObject& second = GameObject::Create("second");
    Ref<GameObject> secondRef(second);
    Ref<Removing> r2(second.AddComponent<Removing>());
    Ref<Idle> i2(second.AddComponent<Idle>());
    Ref<Destroying> d2(second.AddComponent<Destroying>());  // last: it takes the object with it
    EXPECT_TRUE(d1.claimed && r1.claimed && i1.claimed);
    EXPECT_FALSE(d2->claimed || r2->claimed || i2->claimed);
    engine.RunFrame(0.01);  // destruction is deferred to the end of the frame

    EXPECT_EQ(Destroying::Instance(), &d1);
    EXPECT_EQ(Removing::Instance(), &r1);
    EXPECT_EQ(Idle::Instance(), &i1);
    EXPECT_FALSE(secondRef);  // DestroyObject took its own object (and everything on it)

    GameObject& third = GameObject::Create("third");
    Ref<Removing> r3(third.AddComponent<Removing>());
    Ref<Idle> i3(third.AddComponent<Idle>());
    engine.RunFrame(0.01);
    EXPECT_FALSE(r3);                   // RemoveComponent removed only itself...
    EXPECT_FALSE(third.IsDestroyed());  // ...its object stays
    EXPECT_TRUE(i3);                    // StayIdle lives on beside the first
    EXPECT_EQ(Idle::Instance(), &i1);
}

TEST_F(HolderFixture, ADuplicateOnTheLiveHoldersOwnObjectStaysIdleInsteadOfDestroyingIt) {
    using Destroying = Probe<HolderLifetime::Process, OnDuplicate::DestroyObject>;
    GameObject& object = GameObject::Create("holder");
    Destroying& first = object.AddComponent<Destroying>();
    Ref<Destroying> second(object.AddComponent<Destroying>());
    engine.RunFrame(0.01);
    EXPECT_FALSE(object.IsDestroyed());
    EXPECT_TRUE(second);
    EXPECT_EQ(Destroying::Instance(), &first);
}

TEST_F(HolderFixture, AProcessHolderSurvivesASceneLoadAndAHubGivesWayToTheNextScenes) {
    using Kept = Probe<HolderLifetime::Process, OnDuplicate::DestroyObject>;
    using Hub = Probe<HolderLifetime::Scene, OnDuplicate::StayIdle>;
    for (const char* name : {"One", "Two"}) {
        SceneManager::Register(name, [](Scene) {
            GameObject::Create("holder").AddComponent<Kept>();
            GameObject::Create("hub").AddComponent<Hub>();
        });
    }
    Load("One");
    Kept* kept = Kept::Instance();
    Hub* firstHub = Hub::Instance();
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(firstHub, nullptr);
    Load("Two");
    EXPECT_EQ(Kept::Instance(), kept);  // the second scene's holder destroyed its own object
    ASSERT_NE(Hub::Instance(), nullptr);
    EXPECT_NE(Hub::Instance(), firstHub);  // the first scene's hub went with its scene
    EXPECT_EQ(Hub::Instance()->gameObject().scene().name(), "Two");
}

TEST_F(HolderFixture, InstanceReadsNullOnceItsHolderIsDestroyed) {
    using Kept = Probe<HolderLifetime::Process, OnDuplicate::DestroyObject>;
    GameObject& object = GameObject::Create("holder");
    object.AddComponent<Kept>();
    ASSERT_NE(Kept::Instance(), nullptr);
    Destroy(object);
    engine.RunFrame(0.01);
    EXPECT_EQ(Kept::Instance(), nullptr);
}
