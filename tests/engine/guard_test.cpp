// The guard for callbacks handed to something that can outlive their owner.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/recorder.h"

using namespace Expo::Platform;
using EngineTest::Journal;

namespace {

class Owner : public Component {
public:
    Journal journal;
};

struct GuardFixture : ::testing::Test {
    Engine engine{nullptr, EngineOptions{.frameStep = 0.1}};
    GameObject& go = GameObject::Create("owner");
    Owner& owner = go.AddComponent<Owner>();
};

}  // namespace

TEST_F(GuardFixture, RunsWithItsArgumentsWhileTheOwnerExistsAndNotAfter) {
    Journal kept;  // outlives the owner
    std::function<void(int, const std::string&)> callback =
        WhileAlive(owner, [&kept](int n, const std::string& s) { kept.push_back(std::to_string(n) + s); });
    callback(1, "a");
    Destroy(go);
    engine.RunFrame(0.1);
    callback(2, "b");  // the owner is gone: dropped
    EXPECT_EQ(kept, (Journal{"1a"}));
}

TEST_F(GuardFixture, AnOwnerDestroyedInTheSameFrameIsAlreadyGone) {
    Journal kept;
    std::function<void()> callback = WhileAlive(owner, [&kept] { kept.push_back("ran"); });
    Destroy(go);           // deferred to the end of the frame...
    callback();            // ...so the owner still exists here
    engine.RunFrame(0.1);  // destruction runs
    callback();
    EXPECT_EQ(kept, (Journal{"ran"}));
}

TEST_F(GuardFixture, AnEmptyCallbackIsSkipped) {
    std::function<void()> empty;
    std::function<void()> callback = WhileAlive(owner, empty);
    EXPECT_NO_THROW(callback());
}
