// Clocks pacing the loop, and work handed over from other threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/recorder.h"

using namespace Expo::Platform;
using EngineTest::Journal;

namespace {

// Its switch at 14 s hangs on a timer alone, so a pending Splash gives the clock a due time to
// jump to without asking for any frames in between.
class Splash : public Component {
public:
    bool switched = false;

protected:
    void Awake() override {
        Invoke(
            "switch", [this] { switched = true; }, 14.0);
    }
};

class Waiter : public Component {
public:
    bool done = false;
    // The coroutine uses this component after it resumes, so the component must still exist when
    // the wait ends.
    Task Wait(double s) {
        co_await Seconds(s);
        done = true;
    }
    // Asks for one frame at a time, so the loop has a frame wanted until the nth resumption sets
    // done; with n of 0 it finishes without waiting.
    Task Frames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await NextFrame();
        }
        done = true;
    }
};

// The test sets busy by hand, standing for a request in flight, and polls shows how often the
// engine looked.
class BusyIo : public IoSource {
public:
    bool busy = true;
    int polls = 0;
    void Poll() override { ++polls; }
    bool Busy() const override { return busy; }
};

// Ownership goes to out, and from there into the engine. The returned pointer stays valid across
// that move because the clock object itself does not move, but it must not be used after the
// engine is gone.
FastForwardClock* MakeFastForward(std::unique_ptr<Clock>& out) {
    auto clock = std::make_unique<FastForwardClock>(1.0 / 60.0);
    FastForwardClock* raw = clock.get();
    out = std::move(clock);
    return raw;
}

}  // namespace

TEST(EngineClock, FastForwardJumpsStraightToTheDueTimer) {
    std::unique_ptr<Clock> clock;
    FastForwardClock* ff = MakeFastForward(clock);
    Engine engine(std::move(clock));
    Splash& splash = GameObject::Create("splash").AddComponent<Splash>();
    // The first frame runs Start (a frame is wanted); the second jumps to the timer.
    ASSERT_TRUE(engine.RunUntil([&] { return splash.switched; }, 5));
    EXPECT_NEAR(Time::time(), 14.0, 1e-6);
    // Stepping at 1/60 s would need 840 frames to reach 14 s, so this small bound proves the jump.
    EXPECT_LE(Time::frameCount(), 3);
    EXPECT_EQ(ff->Jumps(), 1);
}

TEST(EngineClock, FastForwardJumpsToASecondsWait) {
    std::unique_ptr<Clock> clock;
    MakeFastForward(clock);
    Engine engine(std::move(clock));
    Waiter& w = GameObject::Create("w").AddComponent<Waiter>();
    w.StartCoroutine(w.Wait(14.0));
    ASSERT_TRUE(engine.RunUntil([&] { return w.done; }, 3));
    EXPECT_NEAR(Time::time(), 14.0, 1e-6);
}

TEST(EngineClock, FastForwardStepsWhileTasksWantFrames) {
    std::unique_ptr<Clock> clock;
    FastForwardClock* ff = MakeFastForward(clock);
    Engine engine(std::move(clock));
    Waiter& w = GameObject::Create("w").AddComponent<Waiter>();
    // This adds a timer due at 14 s as a tempting target: the clock must still not jump while the
    // other task wants frames.
    GameObject::Create("s").AddComponent<Splash>();
    w.StartCoroutine(w.Frames(5));
    ASSERT_TRUE(engine.RunUntil([&] { return w.done; }, 10));
    EXPECT_EQ(ff->Jumps(), 0);
    EXPECT_NEAR(Time::time(), 5.0 / 60.0, 1e-9);
}

TEST(EngineClock, FastForwardWaitsForRealWhileIoIsBusy) {
    std::unique_ptr<Clock> clock;
    FastForwardClock* ff = MakeFastForward(clock);
    Engine engine(std::move(clock));
    BusyIo io;
    // Declared after the engine and the source, so it is released before either of them is
    // destroyed.
    Subscription reg = engine.AddIoSource(io);
    Splash& splash = GameObject::Create("splash").AddComponent<Splash>();
    engine.Step();
    engine.Step();
    engine.Step();
    EXPECT_FALSE(splash.switched);
    EXPECT_EQ(ff->Jumps(), 0);
    // At most one 1/60 s step for each of the three calls, 0.05 s in all, far short of the timer.
    EXPECT_LE(Time::time(), 3.0 / 60.0 + 1e-9);
    EXPECT_EQ(io.polls, 3);

    io.busy = false;
    ASSERT_TRUE(engine.RunUntil([&] { return splash.switched; }, 3));
    EXPECT_EQ(ff->Jumps(), 1);
}

TEST(EngineClock, AdvanceRunsExactFramesAndRunUntilHonoursItsBound) {
    Engine engine(std::make_unique<VirtualClock>(0.25));
    engine.SetFrameStep(0.1);
    engine.Advance(0.35);
    EXPECT_EQ(Time::frameCount(), 4);  // 0.1 + 0.1 + 0.1 + 0.05
    EXPECT_NEAR(Time::time(), 0.35, 1e-12);
    EXPECT_NEAR(Time::deltaTime(), 0.05, 1e-12);
    // The condition never holds, so the bound of 3 ends the run. These frames take the clock's own
    // step of 0.25 s, not the 0.1 s set for Advance: 4 + 3 = 7 frames and 0.35 + 0.75 s.
    EXPECT_FALSE(engine.RunUntil([] { return false; }, 3));
    EXPECT_EQ(Time::frameCount(), 7);
    EXPECT_NEAR(Time::time(), 0.35 + 0.75, 1e-12);
}

TEST(EngineClock, FixedStepsCatchUpAndSeeFixedDelta) {
    Engine engine(nullptr, EngineOptions{.fixedDeltaTime = 0.02});
    std::vector<double> steps;
    Subscription sys = engine.AddFixedStepSystem([&](double dt) {
        steps.push_back(dt);
        EXPECT_DOUBLE_EQ(Time::deltaTime(), 0.02);
    });
    // 0.05 s holds two whole steps of 0.02 s and leaves 0.01 s over, which the next frame of 0.01
    // s completes into the third step.
    engine.RunFrame(0.05);
    EXPECT_EQ(steps.size(), 2u);
    engine.RunFrame(0.01);
    EXPECT_EQ(steps.size(), 3u);
    // Uncapped, 10 s would mean 500 steps in one frame.
    engine.RunFrame(10.0);  // Far behind: at most maximumDeltaTime worth of steps.
    EXPECT_LE(steps.size(), 3u + 17u);
    engine.RunFrame(0.02);
    EXPECT_EQ(Time::fixedTime() <= Time::time() + 1e-9, true);
    EXPECT_GE(Time::fixedTime(), Time::time() - 0.02);
}

TEST(EngineClock, PostedWorkFromAnotherThreadRunsInTheIoPhase) {
    Engine engine;
    std::atomic<bool> posted{false};
    int ran = 0;
    std::thread worker([&] {
        engine.Post([&] { ++ran; });
        posted = true;
    });
    // Joining first means the plain int is read and changed on this thread only; the worker just
    // queues the closure.
    worker.join();
    ASSERT_TRUE(posted);
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(engine.Outlook().framesWanted);
    engine.RunFrame(0.01);
    EXPECT_EQ(ran, 1);

    std::shared_ptr<MainThreadQueue> queue = engine.mainThreadQueue();
    queue->Post([&] { ++ran; });
    engine.RunFrame(0.01);
    EXPECT_EQ(ran, 2);
}

// A worker may hold the queue longer than the engine lives, so a late post must be harmless: the
// closure is neither kept nor run.
TEST(EngineClock, QueueOutlivingTheEngineDropsPosts) {
    std::shared_ptr<MainThreadQueue> queue;
    int ran = 0;
    {
        Engine engine;
        queue = engine.mainThreadQueue();
    }
    queue->Post([&] { ++ran; });
    EXPECT_TRUE(queue->Empty());
    EXPECT_EQ(ran, 0);
}
