// Delayed and repeating calls owned by components.
#include <gtest/gtest.h>

#include "engine/recorder.h"

using namespace Expo::Platform;
using EngineTest::Journal;

namespace {

// Each test books named calls on one component, steps the engine by hand and compares the journal
// with the expected name@frame entries. The fixture's engine advances in fixed frames, and Note
// builds callbacks that write into the shared journal, so an entry shows both the order and the
// frame of a call.
class Owner : public Component {};

// Frames of 0.1 s make due times easy to read.
struct TimerFixture : ::testing::Test {
    // Declared first, so it is destroyed last and outlives the engine whose pending callbacks
    // point at it.
    Journal j;
    Engine engine{nullptr, EngineOptions{.frameStep = 0.1}};
    GameObject& go = GameObject::Create("owner");
    Owner& owner = go.AddComponent<Owner>();

    // The name is copied into the closure, while the frame number is read when the call runs, not
    // when it is booked.
    auto Note(std::string what) {
        return [this, what] { j.push_back(what + "@" + std::to_string(Time::frameCount())); };
    }
};

}  // namespace

TEST_F(TimerFixture, InvokeRunsOnceAfterItsDelay) {
    owner.Invoke("a", Note("a"), 0.25);
    EXPECT_TRUE(owner.IsInvoking("a"));
    EXPECT_FALSE(owner.IsInvoking("b"));
    engine.Advance(1.0);
    EXPECT_EQ(j, (Journal{"a@3"}));
    EXPECT_FALSE(owner.IsInvoking());
}

TEST_F(TimerFixture, InvokeRepeatingKeepsItsRhythmUntilCancelledByName) {
    // Due at 0.1, 0.3 and 0.5 s, hence frames 1, 3 and 5; the single call at 0.35 s falls to frame
    // 4.
    owner.InvokeRepeating("tick", Note("tick"), 0.1, 0.2);
    owner.Invoke("other", Note("other"), 0.35);
    engine.Advance(0.55);
    EXPECT_EQ(j, (Journal{"tick@1", "tick@3", "other@4", "tick@5"}));
    owner.CancelInvoke("tick");
    EXPECT_FALSE(owner.IsInvoking("tick"));
    engine.Advance(1.0);
    EXPECT_EQ(j.size(), 4u);
}

TEST_F(TimerFixture, CancelInvokeWithoutNameCancelsAllAndCallbackMayCancelItself) {
    int calls = 0;
    owner.InvokeRepeating(
        "self",
        [&] {
            if (++calls == 2) {
                owner.CancelInvoke("self");
            }
        },
        0.0, 0.1);
    owner.Invoke("x", Note("x"), 0.5);
    owner.Invoke("y", Note("y"), 0.5);
    engine.Advance(0.35);
    EXPECT_EQ(calls, 2);
    owner.CancelInvoke();
    engine.Advance(1.0);
    EXPECT_TRUE(j.empty());
    EXPECT_EQ(calls, 2);
}

TEST_F(TimerFixture, CallsSurviveDeactivationAndDieWithTheComponent) {
    owner.Invoke("kept", Note("kept"), 0.15);
    go.SetActive(false);
    owner.SetEnabled(false);
    engine.Advance(0.3);
    EXPECT_EQ(j, (Journal{"kept@2"}));

    owner.InvokeRepeating("gone", Note("gone"), 0.2, 0.1);  // Due after the frame that destroys it.
    Destroy(owner);
    engine.Advance(1.0);
    EXPECT_EQ(j.size(), 1u);
}

TEST_F(TimerFixture, SeveralDueInOneFrameRunEarliestFirst) {
    // Booked first but due last: one 0.5 s frame covers all three calls, and the two due at 0.01 s
    // keep their booking order.
    owner.Invoke("late", Note("late"), 0.09);
    owner.Invoke("early", Note("early"), 0.01);
    owner.Invoke("same", Note("same"), 0.01);
    engine.RunFrame(0.5);
    EXPECT_EQ(j, (Journal{"early@1", "same@1", "late@1"}));
}

TEST_F(TimerFixture, ZeroDelayFromATimerWaitsForTheNextFrame) {
    owner.Invoke(
        "first",
        [this] {
            j.push_back("first@" + std::to_string(Time::frameCount()));
            // Already due when booked, yet it must not run in the same frame, or a call that
            // rebooks itself would never let the frame end.
            owner.Invoke("second", Note("second"), 0.0);
        },
        0.0);
    engine.RunFrame(0.1);
    engine.RunFrame(0.1);
    EXPECT_EQ(j, (Journal{"first@1", "second@2"}));
}
