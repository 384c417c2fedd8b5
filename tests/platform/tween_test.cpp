/*
 * Covers the easing curves and the TweenRunner that plays them. A tween is created on the runner,
 * configured through chained calls and moved on by Update(dt), which hands each new value to the
 * setter and calls the completion callback at the end. Time is passed in by hand, so results
 * follow from the sum of the steps and not from a clock. Most tests catch the setter and
 * completion calls in a Recorder and compare its last value and count.
 */
#include "platform/tween.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

namespace {

using namespace Expo::Platform;

// Filled by hand: an ease left out of this array is not covered by the endpoint checks.
const Ease kAllEases[] = {Ease::Linear,    Ease::InQuad,    Ease::OutQuad,    Ease::InOutQuad,
                          Ease::InCubic,   Ease::OutCubic,  Ease::InOutCubic, Ease::InSine,
                          Ease::OutSine,   Ease::InOutSine, Ease::InBack,     Ease::OutBack,
                          Ease::InOutBack, Ease::InElastic, Ease::OutElastic, Ease::InOutElastic};

TEST(Easing, EveryEaseStartsAtZeroAndEndsAtOneExactly) {
    for (Ease e : kAllEases) {
        // Exact comparison is intended: a tween must land on its final value with no rounding
        // error. Inputs outside 0 to 1 are clamped, so -0.5 gives 0 and 1.5 gives 1.
        EXPECT_EQ(Evaluate(e, 0.0f), 0.0f) << static_cast<int>(e);
        EXPECT_EQ(Evaluate(e, 1.0f), 1.0f) << static_cast<int>(e);
        EXPECT_EQ(Evaluate(e, -0.5f), 0.0f) << static_cast<int>(e);
        EXPECT_EQ(Evaluate(e, 1.5f), 1.0f) << static_cast<int>(e);
        // Near the ends every curve is close to its endpoint (no jump at the boundary).
        EXPECT_NEAR(Evaluate(e, 0.999f), 1.0f, 0.02f) << static_cast<int>(e);
        EXPECT_NEAR(Evaluate(e, 0.001f), 0.0f, 0.02f) << static_cast<int>(e);
    }
}

TEST(Easing, ShapesAtTheMidpoint) {
    // The values follow from the formulas at t = 0.5: 0.5 squared is 0.25, its mirror is 1 - 0.25
    // = 0.75, and InSine is 1 - cos(45°) = 0.29289. The in-out curves listed cross the middle at
    // 0.5.
    const std::pair<Ease, float> mid[] = {
        {Ease::Linear, 0.5f},     {Ease::InQuad, 0.25f},    {Ease::OutQuad, 0.75f},
        {Ease::InOutQuad, 0.5f},  {Ease::InCubic, 0.125f},  {Ease::OutCubic, 0.875f},
        {Ease::InOutCubic, 0.5f}, {Ease::InSine, 0.29289f}, {Ease::OutSine, 0.70711f},
        {Ease::InOutSine, 0.5f},  {Ease::InOutBack, 0.5f},  {Ease::InOutElastic, 0.5f}};
    for (const auto& [e, value] : mid) {
        EXPECT_NEAR(Evaluate(e, 0.5f), value, 1e-4f) << static_cast<int>(e);
    }
    // Back and elastic overshoot their range somewhere.
    float minIn = 1, maxOut = 0, maxElastic = 0;
    for (int i = 1; i < 100; ++i) {
        const float t = static_cast<float>(i) / 100.0f;
        minIn = std::min(minIn, Evaluate(Ease::InBack, t));
        maxOut = std::max(maxOut, Evaluate(Ease::OutBack, t));
        maxElastic = std::max(maxElastic, Evaluate(Ease::OutElastic, t));
    }
    EXPECT_LT(minIn, -0.05f);
    EXPECT_GT(maxOut, 1.05f);
    EXPECT_GT(maxElastic, 1.1f);
}

// Records what a float tween hands to its setter and how often it completes.
struct Recorder {
    std::vector<float> values;
    int completions = 0;
    std::function<void(float)> Setter() {
        // The lambda keeps a pointer to this Recorder, so the Recorder must stay alive and in
        // place while the runner can still call it.
        return [this](float v) { values.push_back(v); };
    }
    std::function<void()> Done() {
        return [this] { ++completions; };
    }
    // -999 lies outside the range of the tweens here, so a setter that was never called fails the
    // comparison.
    float Last() const { return values.empty() ? -999.0f : values.back(); }
};

TEST(Tween, PlaysOnceAndEndsExactlyOnItsFinalValue) {
    TweenRunner runner;
    Recorder r;
    TweenId id = runner.Float(0.0f, 10.0f, 1.0f, r.Setter()).OnComplete(r.Done()).Id();
    runner.Update(0.25f);
    EXPECT_FLOAT_EQ(r.Last(), 2.5f);
    EXPECT_TRUE(runner.IsActive(id));
    runner.Update(0.7f);
    EXPECT_FLOAT_EQ(r.Last(), 9.5f);
    EXPECT_EQ(r.completions, 0);
    runner.Update(0.3f);  // overshoots the end
    EXPECT_EQ(r.Last(), 10.0f);
    EXPECT_EQ(r.completions, 1);
    EXPECT_FALSE(runner.IsActive(id));
    // A finished tween must leave its setter alone, even when the value would not change.
    const std::size_t calls = r.values.size();
    runner.Update(1.0f);
    EXPECT_EQ(r.values.size(), calls);
    EXPECT_EQ(r.completions, 1);
    EXPECT_EQ(runner.ActiveCount(), 0u);
}

// One row of the loop table. The steps run in order on the same tween, so each dt adds to the time
// before it; -1 loops means it never ends.
struct LoopCase {
    const char* name;
    int loops;
    LoopType type;
    std::vector<std::pair<float, float>> steps;  // dt, value expected after it
    int completions;
};

TEST(Tween, LoopsRestartYoyoAndForever) {
    // Each loop lasts 1 second from 0 to 10. In the second yoyo row, 0.5 + 0.75 = 1.25 s is a
    // quarter into the backward loop, so 7.5, and 2 s ends at 0. An odd loop count ends at 10. For
    // yoyo_forever, 10.25 s falls in a forward loop and gives 2.5, while 11.25 s and 1011.25 s
    // fall in backward ones and give 7.5.
    const LoopCase cases[] = {
        {"restart_twice", 2, LoopType::Restart, {{1.25f, 2.5f}, {0.5f, 7.5f}, {0.25f, 10.0f}}, 1},
        {"yoyo_twice_ends_at_start", 2, LoopType::Yoyo, {{0.5f, 5.0f}, {0.75f, 7.5f}, {0.75f, 0.0f}}, 1},
        {"yoyo_three_ends_at_end", 3, LoopType::Yoyo, {{2.25f, 2.5f}, {1.0f, 10.0f}}, 1},
        {"yoyo_forever", -1, LoopType::Yoyo, {{10.25f, 2.5f}, {1.0f, 7.5f}, {1000.0f, 7.5f}}, 0},
        {"restart_forever", -1, LoopType::Restart, {{3.5f, 5.0f}, {100.25f, 7.5f}}, 0},
        {"one_big_step_finishes", 4, LoopType::Restart, {{100.0f, 10.0f}}, 1},
    };
    for (const LoopCase& c : cases) {
        TweenRunner runner;
        Recorder r;
        runner.Float(0.0f, 10.0f, 1.0f, r.Setter()).SetLoops(c.loops, c.type).OnComplete(r.Done());
        for (const auto& [dt, value] : c.steps) {
            runner.Update(dt);
            EXPECT_NEAR(r.Last(), value, 1e-3f) << c.name << " after " << dt;
        }
        EXPECT_EQ(r.completions, c.completions) << c.name;
        EXPECT_EQ(runner.ActiveCount(), c.completions ? 0u : 1u) << c.name;
    }
}

TEST(Tween, DelayRunsOnceBeforeTheFirstLoop) {
    TweenRunner runner;
    Recorder r;
    runner.Float(0.0f, 10.0f, 1.0f, r.Setter()).SetDelay(0.5f).SetLoops(2);
    runner.Update(0.25f);
    EXPECT_TRUE(r.values.empty());
    runner.Update(0.5f);  // 0.25 left of the delay, then 0.25 of play
    EXPECT_FLOAT_EQ(r.Last(), 2.5f);
    // Total time is 1.75 s: 0.5 of delay, one full loop and 0.25 of the second, hence 2.5 again.
    runner.Update(1.0f);  // second loop: no second delay
    EXPECT_FLOAT_EQ(r.Last(), 2.5f);
}

TEST(Tween, ZeroDurationEndsOnTheFirstUpdate) {
    TweenRunner runner;
    Recorder r;
    runner.Float(1.0f, 2.0f, 0.0f, r.Setter()).OnComplete(r.Done());
    // Even a step of 0 finishes the tween, so progress cannot depend on dividing by the duration.
    runner.Update(0.0f);
    EXPECT_EQ(r.Last(), 2.0f);
    EXPECT_EQ(r.completions, 1);
}

TEST(Tween, KillByIdAndByTarget) {
    TweenRunner runner;
    Recorder a, b, c;
    // Only the addresses of these ints matter; they serve as identities for KillTarget. A target
    // can be given at creation or later through SetTarget.
    int targetA = 0, targetB = 0;
    TweenId first = runner.Float(0, 10, 1, a.Setter(), &targetA).OnComplete(a.Done()).Id();
    runner.Float(0, 10, 1, b.Setter(), &targetA).OnComplete(b.Done());
    TweenId third = runner.Float(0, 10, 1, c.Setter()).SetTarget(&targetB).OnComplete(c.Done()).Id();

    runner.Update(0.5f);
    runner.Kill(first);
    EXPECT_FALSE(runner.IsActive(first));
    EXPECT_EQ(runner.KillTarget(&targetA), 1);  // only the one still running
    runner.Update(0.6f);
    EXPECT_FLOAT_EQ(a.Last(), 5.0f);
    EXPECT_FLOAT_EQ(b.Last(), 5.0f);
    EXPECT_EQ(a.completions + b.completions, 0);  // killed tweens do not complete
    EXPECT_EQ(c.Last(), 10.0f);
    EXPECT_EQ(c.completions, 1);
    EXPECT_FALSE(runner.IsActive(third));

    Recorder d;
    TweenId fourth = runner.Float(0, 10, 1, d.Setter()).SetLoops(2, LoopType::Yoyo).OnComplete(d.Done()).Id();
    runner.Update(0.3f);
    // Killed at 0.3 s, in the forward loop where the value is about 3, yet it must jump to the end
    // of both loops.
    runner.KillAndComplete(fourth);
    EXPECT_EQ(d.Last(), 0.0f);  // the yoyo's final value
    EXPECT_EQ(d.completions, 1);
}

// Update has to tolerate its own list of tweens changing while a callback runs: here one
// completion removes a running tween and adds another.
TEST(Tween, CallbacksMayKillAndCreateTweens) {
    TweenRunner runner;
    Recorder victim, chained;
    TweenId victimId = runner.Float(0, 1, 2.0f, victim.Setter()).Id();
    runner.Float(0, 1, 0.5f, [](float) {}).OnComplete([&] {
        runner.Kill(victimId);
        runner.Float(5, 6, 1.0f, chained.Setter());
    });
    runner.Update(0.5f);
    EXPECT_FALSE(runner.IsActive(victimId));
    EXPECT_TRUE(chained.values.empty());  // starts on the next update
    EXPECT_EQ(runner.ActiveCount(), 1u);
    runner.Update(0.5f);
    EXPECT_FLOAT_EQ(chained.Last(), 5.5f);
    // Counted only now because the victim may or may not have been updated before the callback
    // killed it; from here on the count must not grow.
    const std::size_t victimCalls = victim.values.size();
    runner.Update(0.5f);
    EXPECT_EQ(victim.values.size(), victimCalls);
}

TEST(Tween, VectorsQuaternionsAndToTweens) {
    TweenRunner runner;
    glm::vec3 position(0.0f);
    glm::vec2 size(0.0f);
    glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
    runner.Vec3({0, 0, 0}, {2, 4, -6}, 1.0f, [&](glm::vec3 p) { position = p; }).SetEase(Ease::InQuad);
    runner.Vec2({1, 1}, {3, 5}, 1.0f, [&](glm::vec2 s) { size = s; });
    const glm::quat quarterTurn = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    runner.Quat(rotation, quarterTurn, 1.0f, [&](glm::quat q) { rotation = q; });
    runner.Update(0.5f);
    // InQuad turns 0.5 into 0.25, so x is 2 * 0.25 and z is -6 * 0.25. The other two tweens set no
    // ease and run linearly, which gives 3 and 45 degrees.
    EXPECT_NEAR(position.x, 0.5f, 1e-5f);
    EXPECT_NEAR(position.z, -1.5f, 1e-5f);
    EXPECT_NEAR(size.y, 3.0f, 1e-5f);
    EXPECT_NEAR(glm::degrees(glm::angle(rotation)), 45.0f, 1e-3f);

    // A to-tween reads its start when it starts, after the delay.
    float volume = 1.0f;
    runner.FloatTo([&] { return volume; }, 0.0f, 1.0f, [&](float v) { volume = v; }).SetDelay(1.0f);
    volume = 0.5f;  // changed before the tween starts
    // Uses up the delay exactly, so the next half second goes from 0.5 halfway to 0, giving 0.25.
    // A start read at creation would have given 0.5.
    runner.Update(1.0f);
    runner.Update(0.5f);
    EXPECT_NEAR(volume, 0.25f, 1e-5f);
}

}  // namespace
