// Tasks across frames: waits, nesting, stopping, owner death and the callback bridge.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/recorder.h"
#include "platform/log.h"

using namespace Expo::Platform;
using EngineTest::Journal;

namespace {

// A task host whose tasks are written by each test.
class Host : public Component {
public:
    explicit Host(Journal& j) : journal(j) {}
    // Public so that the free coroutine functions below can write to it through their Host
    // reference.
    Journal& journal;
};

// Holds a token for the frame's lifetime, to see that a stopped frame is destroyed.
struct Token {
    // As a local of a coroutine it lives in the coroutine's frame across waits. The count
    // therefore drops when the frame goes, whether the task finished or was stopped.
    explicit Token(int& alive) : m_alive(alive) { ++m_alive; }
    ~Token() { --m_alive; }
    int& m_alive;
};

// Waits once per turn and logs the frame number on each resumption. With zero frames it would
// finish without waiting.
Task WaitFrames(Host& h, int frames) {
    for (int i = 0; i < frames; ++i) {
        co_await NextFrame();
        h.journal.push_back("frame " + std::to_string(Time::frameCount()));
    }
}

Task WaitSecondsThenNote(Host& h, double s, int& alive) {
    // Built as soon as the body starts, so the count is already 1 when StartCoroutine returns.
    Token token(alive);
    co_await Seconds(s);
    h.journal.push_back("after seconds");
}

Task Child(Host& h) {
    h.journal.push_back("child start");
    co_await NextFrame();
    h.journal.push_back("child end");
}

Task ThrowingChild() {
    co_await NextFrame();
    throw std::runtime_error("child failed");
}

// Awaits a child that succeeds, one that throws and then one that succeeds again, to show that a
// caught failure leaves the parent able to go on.
Task Parent(Host& h) {
    h.journal.push_back("parent start");
    // The child runs at once up to its own first wait, so "child start" is written before any
    // frame. The parent continues only when the child has ended.
    co_await Child(h);
    h.journal.push_back("parent after child");
    try {
        // The child's exception is thrown again at this co_await, so an ordinary try block in the
        // parent catches it.
        co_await ThrowingChild();
    } catch (const std::runtime_error& e) {
        h.journal.push_back(std::string("caught ") + e.what());
    }
    co_await Child(h);
    h.journal.push_back("parent end");
}

Task AwaitDone(Host& h, std::function<void(int)>& doneOut, int& alive) {
    Token token(alive);
    // Passes the completion function out to the test, which decides when to call it. The value
    // given to it becomes the result of the co_await.
    int value = co_await AwaitCallback<int>([&doneOut](std::function<void(int)> done) { doneOut = done; });
    h.journal.push_back("got " + std::to_string(value));
}

Task Failing(Host& h) {
    h.journal.push_back("before throw");
    // The wait moves the throw out of StartCoroutine and into a later frame, where the engine is
    // the one resuming the task.
    co_await NextFrame();
    throw std::runtime_error("task exploded");
}

}  // namespace

TEST(EngineTasks, StartRunsToFirstWaitAndNextFrameResumesInLaterFrames) {
    Journal j;  // Outlives the engine: teardown still records.
    Engine engine;
    Host& h = GameObject::Create("h").AddComponent<Host>(j);
    Coroutine c = h.StartCoroutine(WaitFrames(h, 2));
    EXPECT_TRUE(c.IsRunning());
    EXPECT_TRUE(j.empty());
    // Each NextFrame needs a frame of its own: the wait started while resuming in frame 1 ends in
    // frame 2, not within the same pass.
    engine.RunFrame(0.01);
    engine.RunFrame(0.01);
    EXPECT_EQ(j, (Journal{"frame 1", "frame 2"}));
    EXPECT_EQ(c.state(), TaskState::Succeeded);
}

TEST(EngineTasks, SecondsUsesScaledTime) {
    Journal j;  // Outlives the engine: teardown still records.
    Engine engine;
    int alive = 0;
    Host& h = GameObject::Create("h").AddComponent<Host>(j);
    h.StartCoroutine(WaitSecondsThenNote(h, 1.0, alive));
    engine.SetTimeScale(0.5);
    // Waits count scaled time: 1.9 s at half speed falls short of the 1 s wait. The further 0.2 s
    // below brings it to 1.05 s.
    engine.Advance(1.9);  // Only 0.95 s of scaled time.
    EXPECT_TRUE(j.empty());
    engine.Advance(0.2);
    EXPECT_EQ(j, (Journal{"after seconds"}));
    EXPECT_EQ(alive, 0);
}

TEST(EngineTasks, NestedTasksRunInOrderAndPropagateExceptions) {
    Journal j;  // Outlives the engine: teardown still records.
    Engine engine;
    Host& h = GameObject::Create("h").AddComponent<Host>(j);
    Coroutine c = h.StartCoroutine(Parent(h));
    EXPECT_EQ(j, (Journal{"parent start", "child start"}));
    // The three nested waits need only a few frames. The bound keeps a stuck task from hanging the
    // test.
    for (int i = 0; i < 10 && c.IsRunning(); ++i) {
        engine.RunFrame(0.01);
    }
    const Journal expected = {"parent start",        "child start", "child end", "parent after child",
                              "caught child failed", "child start", "child end", "parent end"};
    EXPECT_EQ(j, expected);
    EXPECT_EQ(c.state(), TaskState::Succeeded);
}

TEST(EngineTasks, DestroyingOwnerDestroysFrameWithoutResuming) {
    Journal j;  // Outlives the engine: teardown still records.
    Engine engine;
    int alive = 0;
    GameObject& go = GameObject::Create("h");
    Host& h = go.AddComponent<Host>(j);
    Coroutine c = h.StartCoroutine(WaitSecondsThenNote(h, 0.05, alive));
    EXPECT_EQ(alive, 1);
    // The 0.05 s wait is still open when the owner goes at the end of this 0.01 s frame. The task
    // is stopped, not completed.
    Destroy(go);
    engine.RunFrame(0.01);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(c.state(), TaskState::Stopped);
    // Runs well past the original wait, to show that nothing resumes the destroyed frame.
    engine.Advance(1.0);
    EXPECT_TRUE(j.empty());
}

TEST(EngineTasks, DeactivatingStopsTasksButDisablingDoesNot) {
    Journal j;  // Outlives the engine: teardown still records.
    Engine engine;
    int alive = 0;
    GameObject& go = GameObject::Create("h");
    Host& h = go.AddComponent<Host>(j);
    Coroutine kept = h.StartCoroutine(WaitSecondsThenNote(h, 0.05, alive));
    // Disabling the component leaves its tasks running, so the 0.05 s wait ends normally within
    // the next 0.1 s.
    h.SetEnabled(false);
    engine.Advance(0.1);
    EXPECT_EQ(j, (Journal{"after seconds"}));
    EXPECT_EQ(kept.state(), TaskState::Succeeded);

    Coroutine stopped = h.StartCoroutine(WaitSecondsThenNote(h, 0.05, alive));
    // Deactivating the object stops the task and destroys its frame inside this call. No frame has
    // to pass.
    go.SetActive(false);
    EXPECT_EQ(stopped.state(), TaskState::Stopped);
    EXPECT_EQ(alive, 0);
    // A stopped task does not come back on reactivation, so the journal keeps its single line from
    // the first task.
    go.SetActive(true);
    engine.Advance(0.1);
    EXPECT_EQ(j.size(), 1u);

    Log::SetConsoleLevel("off");
    go.SetActive(false);
    LogCapture log;
    EXPECT_FALSE(h.StartCoroutine(WaitFrames(h, 1)));  // Refused on an inactive object.
    EXPECT_TRUE(log.Contains("inactive"));
}

TEST(EngineTasks, StopCoroutineAndStopAll) {
    Journal j;  // Outlives the engine: teardown still records.
    Engine engine;
    int alive = 0;
    Host& h = GameObject::Create("h").AddComponent<Host>(j);
    Coroutine a = h.StartCoroutine(WaitSecondsThenNote(h, 0.05, alive));
    Coroutine b = h.StartCoroutine(WaitSecondsThenNote(h, 0.05, alive));
    Coroutine c = h.StartCoroutine(WaitSecondsThenNote(h, 0.05, alive));
    // Stops only the task behind this handle. The other two, made from the same function, go on
    // waiting.
    h.StopCoroutine(a);
    EXPECT_EQ(a.state(), TaskState::Stopped);
    EXPECT_TRUE(b.IsRunning());
    h.StopAllCoroutines();
    // All three frames are already destroyed here, before the engine advances.
    EXPECT_EQ(alive, 0);
    engine.Advance(0.2);
    EXPECT_TRUE(j.empty());
    EXPECT_EQ(c.state(), TaskState::Stopped);
}

TEST(EngineTasks, AwaitCallbackResumesInTaskPhaseWithTheValue) {
    Journal j;  // Outlives the engine: teardown still records.
    Engine engine;
    int alive = 0;
    std::function<void(int)> done;
    Host& h = GameObject::Create("h").AddComponent<Host>(j);
    Coroutine c = h.StartCoroutine(AwaitDone(h, done, alive));
    // The start ran up to the callback wait, so the completion function has already been handed
    // out.
    ASSERT_TRUE(done);
    engine.RunFrame(0.01);
    EXPECT_TRUE(j.empty());
    // Calling it only stores the value. The task picks it up in the next frame's task phase, so
    // the caller never runs task code on its own stack.
    done(42);
    EXPECT_TRUE(j.empty());  // Not resumed from inside done.
    done(7);                 // A second call is ignored.
    engine.RunFrame(0.01);
    EXPECT_EQ(j, (Journal{"got 42"}));
    EXPECT_EQ(c.state(), TaskState::Succeeded);
    done(1);  // After the task ended: harmless.
    engine.RunFrame(0.01);
    EXPECT_EQ(j.size(), 1u);
}

TEST(EngineTasks, AwaitCallbackAfterOwnerDiedIsHarmless) {
    Journal j;  // Outlives the engine: teardown still records.
    Engine engine;
    int alive = 0;
    std::function<void(int)> done;
    GameObject& go = GameObject::Create("h");
    Host& h = go.AddComponent<Host>(j);
    h.StartCoroutine(AwaitDone(h, done, alive));
    // Ends the task while the test still holds the completion function.
    Destroy(go);
    engine.RunFrame(0.01);
    EXPECT_EQ(alive, 0);
    // The coroutine frame is gone by now, so this late call must find nothing to resume.
    done(5);
    engine.RunFrame(0.01);
    EXPECT_TRUE(j.empty());
}

TEST(EngineTasks, ExceptionEndsOnlyThatTaskAndIsLogged) {
    Log::SetConsoleLevel("off");
    Journal j;  // Outlives the engine: teardown still records.
    Engine engine;
    LogCapture log;
    Host& h = GameObject::Create("h").AddComponent<Host>(j);
    // Started first and fails in the first frame, while the other task must still get both of its
    // resumptions.
    Coroutine bad = h.StartCoroutine(Failing(h));
    Coroutine good = h.StartCoroutine(WaitFrames(h, 2));
    engine.RunFrame(0.01);
    engine.RunFrame(0.01);
    EXPECT_EQ(bad.state(), TaskState::Failed);
    EXPECT_EQ(good.state(), TaskState::Succeeded);
    EXPECT_TRUE(log.Contains("task exploded"));
}

namespace {

Task EndOfFrameOrder(Host& h) {
    co_await EndOfFrame();
    h.journal.push_back("eof " + std::to_string(Time::frameCount()));
    // Asked for during the end-of-frame phase, this waits for the next frame's end, so the two
    // lines carry different frame numbers.
    co_await EndOfFrame();
    h.journal.push_back("eof " + std::to_string(Time::frameCount()));
}

// Holds the flag by reference, so the test can change it between frames. Until ends when the
// condition is true, While when it is false.
Task WaitUntilFlag(Host& h, const bool& flag) {
    co_await Until([&flag] { return flag; });
    h.journal.push_back("until " + std::to_string(Time::frameCount()));
    co_await While([&flag] { return flag; });
    h.journal.push_back("while " + std::to_string(Time::frameCount()));
}

}  // namespace

TEST(EngineTasks, EndOfFrameAndConditions) {
    Journal j;  // Outlives the engine: teardown still records.
    Engine engine;
    bool flag = false;
    Host& h = GameObject::Create("h").AddComponent<Host>(j);
    h.StartCoroutine(EndOfFrameOrder(h));  // Between frames: the next frame's end.
    h.StartCoroutine(WaitUntilFlag(h, flag));
    engine.RunFrame(0.01);
    engine.RunFrame(0.01);
    // Seen in frame 3, which ends Until. While then holds until the flag is cleared before frame
    // 4.
    flag = true;
    engine.RunFrame(0.01);
    flag = false;
    engine.RunFrame(0.01);
    EXPECT_EQ(j, (Journal{"eof 1", "eof 2", "until 3", "while 4"}));
}

TEST(EngineTasks, ResumptionPhaseIsAfterUpdate) {
    Journal j;  // Outlives the engine: teardown still records.
    Engine engine;
    GameObject& go = GameObject::Create("h");
    go.AddComponent<EngineTest::Recorder>(j, "r");
    Host& h = go.AddComponent<Host>(j);
    h.StartCoroutine(WaitFrames(h, 1));
    // Drops the Awake and OnEnable lines written by AddComponent, leaving just one frame to
    // compare.
    j.clear();
    engine.RunFrame(0.01);
    // The task's line falls between Update and LateUpdate, so LateUpdate already sees what tasks
    // changed in the frame.
    EXPECT_EQ(j, (Journal{"r:Start", "r:Update", "frame 1", "r:LateUpdate"}));
}

namespace {

Task InnerWait(Host& h, int& alive) {
    Token token(alive);
    co_await Seconds(0.05);
    h.journal.push_back("inner resumed");
}

Task OuterWait(Host& h, int& alive) {
    Token token(alive);
    // Suspends this frame while the inner one waits. Each holds its own Token, so the count is 2
    // during the wait.
    co_await InnerWait(h, alive);
    h.journal.push_back("outer continued");
}

}  // namespace

TEST(EngineTasks, OwnerDeathInsideANestedTaskRunsNoContinuation) {
    Journal j;
    Engine engine;
    int alive = 0;
    GameObject& go = GameObject::Create("h");
    Host& h = go.AddComponent<Host>(j);
    h.StartCoroutine(OuterWait(h, alive));
    EXPECT_EQ(alive, 2);
    // Destroying the inner frame must not count as its completion. Otherwise the outer task would
    // continue and write its line.
    Destroy(go);
    engine.RunFrame(0.01);
    EXPECT_EQ(alive, 0);  // Both frames destroyed.
    engine.Advance(0.2);
    EXPECT_TRUE(j.empty());
}

namespace {

// Ways in which a task can bring about its own end while its body is running.
enum class StopAction { StopSelf, StopAll, DestroyOwnerNow, DeactivateOwner };

struct StopCase {
    const char* name;
    StopAction action;
};

class SelfStopper : public Component {
public:
    SelfStopper(Journal& j, StopAction a, int& alive) : journal(j), action(a), m_alive(alive) {}
    Journal& journal;
    StopAction action;
    // Set by the test once StartCoroutine has returned, so the body may use it only after its
    // first wait.
    Coroutine self;

    Task Run() {
        Token token(m_alive);
        // Gives the test time to store the handle, and makes the stop happen while the engine is
        // resuming the task.
        co_await NextFrame();
        switch (action) {
            case StopAction::StopSelf:
                StopCoroutine(self);
                break;
            case StopAction::StopAll:
                StopAllCoroutines();
                break;
            case StopAction::DestroyOwnerNow:
                DestroyImmediate(gameObject());
                break;
            case StopAction::DeactivateOwner:
                gameObject().SetActive(false);
                break;
        }
        // A stop cannot cut short a body that is running, so this line is written in every case.
        // The task ends at the co_await that follows.
        journal.push_back("runs on to its next wait");
        co_await NextFrame();
        journal.push_back("resumed after stop");
    }

private:
    int& m_alive;
};

class StopFromInside : public ::testing::TestWithParam<StopCase> {};

}  // namespace

TEST_P(StopFromInside, TaskEndsAtItsNextWait) {
    Journal j;
    Engine engine;
    int alive = 0;
    SelfStopper& s = GameObject::Create("s").AddComponent<SelfStopper>(j, GetParam().action, alive);
    s.self = s.StartCoroutine(s.Run());
    // Copied out of the component because one of the cases destroys it, and the state is read
    // afterwards.
    Coroutine handle = s.self;
    // The second frame would already write "resumed after stop" if the task had survived, so five
    // are more than enough.
    for (int i = 0; i < 5; ++i) {
        engine.RunFrame(0.01);
    }
    EXPECT_EQ(j, (Journal{"runs on to its next wait"}));
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(handle.state(), TaskState::Stopped);
}

INSTANTIATE_TEST_SUITE_P(Actions, StopFromInside,
                         ::testing::Values(StopCase{"StopSelf", StopAction::StopSelf},
                                           StopCase{"StopAll", StopAction::StopAll},
                                           StopCase{"DestroyOwnerNow", StopAction::DestroyOwnerNow},
                                           StopCase{"DeactivateOwner", StopAction::DeactivateOwner}),
                         [](const auto& info) { return std::string(info.param.name); });
