// The script's time limits as wake-ups of the fast-forward clock.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "runner/script_clock.h"

using namespace Expo::Platform;
using Expo::Runner::ScriptClock;

// Steps an engine whose ScriptClock wraps a fast-forward clock and reads how far
// Time::unscaledTime moves. WakeAt sets a time to jump to, and the next Step goes there in one go,
// unless an app timer is due sooner or the animating check says yes; then time moves by less. With
// no wake-up set, or one already past, a step is a sixtieth of a second.
TEST(ScriptClock, FastForwardJumpsToTheWakeUpWhenNothingElseIsDue) {
    auto clock = std::make_unique<ScriptClock>(std::make_unique<FastForwardClock>(1.0 / 60.0));
    // The engine takes the clock over, so the raw pointer is fetched before the move and used
    // while the engine lives.
    ScriptClock* script = clock.get();
    Engine engine(std::move(clock));
    engine.Step();
    const double start = Time::unscaledTime();

    script->WakeAt(start + 30.0);
    engine.Step();
    EXPECT_NEAR(Time::unscaledTime(), start + 30.0, 1e-6);

    // Without a wake-up the clock steps; with one in the past it steps too.
    script->WakeAt(std::nullopt);
    engine.Step();
    EXPECT_NEAR(Time::unscaledTime(), start + 30.0 + 1.0 / 60.0, 1e-6);
    script->WakeAt(start);
    engine.Step();
    EXPECT_NEAR(Time::unscaledTime(), start + 30.0 + 2.0 / 60.0, 1e-6);
}

namespace {
class Timer : public Component {
public:
    bool fired = false;

protected:
    void Awake() override {
        Invoke(
            "fire", [this] { fired = true; }, 5.0);
    }
};
}  // namespace

TEST(ScriptClock, AnEarlierTimerOfTheAppStillComesFirst) {
    auto clock = std::make_unique<ScriptClock>(std::make_unique<FastForwardClock>(1.0 / 60.0));
    ScriptClock* script = clock.get();
    Engine engine(std::move(clock));
    Timer& timer = GameObject::Create("timer").AddComponent<Timer>();
    engine.Step();  // Start
    // A jump straight to this wake-up would land past 60 seconds. The timer is due at about 5, so
    // the step must stop there, under the bound of 6.
    script->WakeAt(Time::unscaledTime() + 60.0);
    engine.Step();
    EXPECT_TRUE(timer.fired);
    EXPECT_LT(Time::unscaledTime(), 6.0);
}

TEST(ScriptClock, NoJumpWhileTheUiAnimates) {
    auto clock = std::make_unique<ScriptClock>(std::make_unique<FastForwardClock>(1.0 / 60.0));
    ScriptClock* script = clock.get();
    Engine engine(std::move(clock));
    engine.Step();
    const double start = Time::unscaledTime();
    bool animating = true;
    // The check reads animating by reference, so clearing it below lets the next step make the
    // jump without a new WakeAt.
    script->SetAnimatingCheck([&] { return animating; });
    script->WakeAt(start + 30.0);
    engine.Step();
    EXPECT_NEAR(Time::unscaledTime(), start + 1.0 / 60.0, 1e-6);
    animating = false;
    engine.Step();
    EXPECT_NEAR(Time::unscaledTime(), start + 30.0, 1e-6);
}
