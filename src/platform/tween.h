// Tweens: values eased over time and handed to a setter, advanced by Update(dt).
//
// Our own small implementation (no engine dependency). Move, rotate and scale
// are tweens of a position, rotation or scale over the transform's setter:
//
//     runner.Vec3(from, to, 0.5f, [t](glm::vec3 p) { t->SetPosition(p); }, t)
//         .SetEase(Ease::OutQuad).SetLoops(-1, LoopType::Yoyo).OnComplete(done);
//
// Semantics:
//   - the delay runs once, before the first loop; the setter is first called
//     on the first Update after the delay has passed;
//   - loops: 1 plays once; n plays n times; -1 (or any negative) forever.
//     Restart jumps back to the start each loop; Yoyo plays every other loop
//     backwards (the ease is applied to the reversed time);
//   - on the last Update a finite tween gets exactly its final value (the end,
//     or the start after an even number of yoyo loops), then OnComplete runs
//     once and the tween is removed; a large dt may finish it in one call;
//   - Kill removes a tween without calling OnComplete (KillAndComplete sets
//     the final value and calls it); killing from inside a callback is fine;
//     tweens created during Update start on the next Update;
//   - targets are opaque tags (usually the object's address) for KillTarget.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

namespace Expo::Platform {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
};

float Evaluate(Ease ease, float t);  // Eased progress for t in [0,1]; exactly 0 at 0 and 1 at 1.

enum class LoopType { Restart, Yoyo };

using TweenId = std::uint64_t;

class TweenRunner;

// Configures a tween after creation; every call is ignored once the tween is gone.
class TweenHandle {
public:
    TweenHandle(TweenRunner* runner, TweenId id) : m_runner(runner), m_id(id) {}

    TweenHandle& SetEase(Ease ease);                                      // Default Linear.
    TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);  // Default 1; negative = forever.
    TweenHandle& SetDelay(float seconds);                                 // Default 0.
    TweenHandle& SetTarget(const void* target);                           // Tag used by KillTarget.
    TweenHandle& OnComplete(std::function<void()> callback);              // Runs once at the natural end.
    TweenId Id() const { return m_id; }                                   // Id for Kill and IsActive.

private:
    TweenRunner* m_runner;
    TweenId m_id;
};

class TweenRunner {
public:
    TweenRunner();
    ~TweenRunner();
    TweenRunner(const TweenRunner&) = delete;
    TweenRunner& operator=(const TweenRunner&) = delete;

    // From-to tweens over a setter. A non-positive duration ends on the first Update.
    TweenHandle Float(float from, float to, float duration, std::function<void(float)> setter,
                      const void* target = nullptr);
    TweenHandle Vec2(glm::vec2 from, glm::vec2 to, float duration, std::function<void(glm::vec2)> setter,
                     const void* target = nullptr);
    TweenHandle Vec3(glm::vec3 from, glm::vec3 to, float duration, std::function<void(glm::vec3)> setter,
                     const void* target = nullptr);
    TweenHandle Quat(glm::quat from, glm::quat to, float duration, std::function<void(glm::quat)> setter,
                     const void* target = nullptr);  // Spherical interpolation along the short arc.

    // To-tweens: the start is read from getter when the tween starts (after its delay).
    TweenHandle FloatTo(std::function<float()> getter, float to, float duration,
                        std::function<void(float)> setter, const void* target = nullptr);
    TweenHandle Vec3To(std::function<glm::vec3()> getter, glm::vec3 to, float duration,
                       std::function<void(glm::vec3)> setter, const void* target = nullptr);
    TweenHandle QuatTo(std::function<glm::quat()> getter, glm::quat to, float duration,
                       std::function<void(glm::quat)> setter, const void* target = nullptr);

    void Update(float dt);  // Advances every running tween by dt seconds.

    bool IsActive(TweenId id) const;     // The tween exists and has not ended.
    void Kill(TweenId id);               // Removes it; no completion callback.
    void KillAndComplete(TweenId id);    // Sets its final value, then runs its completion.
    int KillTarget(const void* target);  // Kills every tween of the target; returns how many.
    void KillAll();                      // Kills every tween; no completion callbacks.
    std::size_t ActiveCount() const;     // Tweens not yet ended.

private:
    friend class TweenHandle;
    struct Tween;

    TweenHandle Add(std::function<void(float)> apply, std::function<void()> start, float duration,
                    const void* target);
    Tween* Find(TweenId id);
    const Tween* Find(TweenId id) const;
    void Finish(Tween& tween, bool runCompletion);

    std::vector<std::unique_ptr<Tween>> m_tweens;
    std::vector<std::unique_ptr<Tween>> m_added;  // created during Update
    bool m_updating = false;
    TweenId m_nextId = 1;
};

}  // namespace Expo::Platform
