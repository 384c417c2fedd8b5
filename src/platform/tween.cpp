/*
 * Runs eased tweens over setters supplied by the caller. The factory methods wrap the start and
 * end values in a closure that takes eased progress, and Add stores it under a fresh id. A handle
 * keeps only that id and looks the tween up on each call, so it must not outlive its runner.
 * Update takes each tween through its delay, its start and its loops. Ending a tween only marks
 * it; the object is erased when an Update finishes, which keeps references valid while callbacks
 * kill or create tweens.
 */
#include "platform/tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Expo::Platform {

// The early returns pin both ends exactly, because some curves miss them: the OutElastic formula
// alone gives about 1.0005 at t = 1. Between the ends the Back and Elastic curves leave the range
// 0 to 1, so setters must accept overshoot; InBack at 0.5 is about -0.088.
float Evaluate(Ease ease, float t) {
    if (t <= 0.0f) {
        return 0.0f;
    }
    if (t >= 1.0f) {
        return 1.0f;
    }
    constexpr float kPi = std::numbers::pi_v<float>;
    constexpr float kBack = 1.70158f;
    constexpr float kBackInOut = kBack * 1.525f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOutQuad:
            // The first half is the In curve at half size and the second half is its mirror image:
            // 0.25 gives 0.125 and 0.75 gives 0.875.
            return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1.0f - std::pow(1.0f - t, 3.0f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
        case Ease::InSine:
            return 1.0f - std::cos(t * kPi / 2.0f);
        case Ease::OutSine:
            return std::sin(t * kPi / 2.0f);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1.0f) / 2.0f;
        case Ease::InBack:
            return (kBack + 1.0f) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            const float u = t - 1.0f;
            return 1.0f + (kBack + 1.0f) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack:
            return t < 0.5f
                       ? (std::pow(2.0f * t, 2.0f) * ((kBackInOut + 1.0f) * 2.0f * t - kBackInOut)) / 2.0f
                       : (std::pow(2.0f * t - 2.0f, 2.0f) *
                              ((kBackInOut + 1.0f) * (t * 2.0f - 2.0f) + kBackInOut) +
                          2.0f) /
                             2.0f;
        case Ease::InElastic: {
            constexpr float c4 = 2.0f * kPi / 3.0f;
            return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * c4);
        }
        case Ease::OutElastic: {
            constexpr float c4 = 2.0f * kPi / 3.0f;
            return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * c4) + 1.0f;
        }
        case Ease::InOutElastic: {
            constexpr float c5 = 2.0f * kPi / 4.5f;
            return t < 0.5f
                       ? -(std::pow(2.0f, 20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * c5)) / 2.0f
                       : (std::pow(2.0f, -20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * c5)) / 2.0f +
                             1.0f;
        }
    }
    // Reached only for a value outside the enum, which then behaves as Linear.
    return t;
}

struct TweenRunner::Tween {
    TweenId id = 0;
    std::function<void(float)> apply;  // takes the eased progress
    std::function<void()> start;       // captures a start value, once
    std::function<void()> onComplete;
    const void* target = nullptr;
    float duration = 0.0f;
    float delay = 0.0f;
    float elapsed = 0.0f;  // time since the delay ended
    float waited = 0.0f;   // time spent in the delay
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::Linear;
    bool started = false;
    // Find skips ended tweens, so ids and handles stop working as soon as this is set, although
    // the object itself stays until an Update finishes.
    bool ended = false;
};

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (auto* t = m_runner->Find(m_id)) {
        t->ease = ease;
    }
    return *this;
}

TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
    if (auto* t = m_runner->Find(m_id)) {
        // Update treats zero or fewer loops as endless, so an explicit zero is turned into a
        // single play.
        t->loops = loops == 0 ? 1 : loops;
        t->loopType = type;
    }
    return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
    if (auto* t = m_runner->Find(m_id)) {
        t->delay = std::max(0.0f, seconds);
    }
    return *this;
}

TweenHandle& TweenHandle::SetTarget(const void* target) {
    if (auto* t = m_runner->Find(m_id)) {
        t->target = target;
    }
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
    if (auto* t = m_runner->Find(m_id)) {
        t->onComplete = std::move(callback);
    }
    return *this;
}

TweenRunner::TweenRunner() = default;
TweenRunner::~TweenRunner() = default;

// A tween added by a callback during Update waits in m_added, because growing m_tweens would
// extend the list being walked.
TweenHandle TweenRunner::Add(std::function<void(float)> apply, std::function<void()> start, float duration,
                             const void* target) {
    auto tween = std::make_unique<Tween>();
    tween->id = m_nextId++;
    tween->apply = std::move(apply);
    tween->start = std::move(start);
    tween->duration = duration;
    tween->target = target;
    // Read before the pointer is moved into a list, after which tween is null.
    const TweenId id = tween->id;
    (m_updating ? m_added : m_tweens).push_back(std::move(tween));
    return TweenHandle(this, id);
}

TweenHandle TweenRunner::Float(float from, float to, float duration, std::function<void(float)> setter,
                               const void* target) {
    return Add([=, setter = std::move(setter)](float e) { setter(from + (to - from) * e); }, nullptr,
               duration, target);
}

TweenHandle TweenRunner::Vec2(glm::vec2 from, glm::vec2 to, float duration,
                              std::function<void(glm::vec2)> setter, const void* target) {
    return Add([=, setter = std::move(setter)](float e) { setter(from + (to - from) * e); }, nullptr,
               duration, target);
}

TweenHandle TweenRunner::Vec3(glm::vec3 from, glm::vec3 to, float duration,
                              std::function<void(glm::vec3)> setter, const void* target) {
    return Add([=, setter = std::move(setter)](float e) { setter(from + (to - from) * e); }, nullptr,
               duration, target);
}

TweenHandle TweenRunner::Quat(glm::quat from, glm::quat to, float duration,
                              std::function<void(glm::quat)> setter, const void* target) {
    return Add([=, setter = std::move(setter)](float e) { setter(glm::slerp(from, to, e)); }, nullptr,
               duration, target);
}

TweenHandle TweenRunner::FloatTo(std::function<float()> getter, float to, float duration,
                                 std::function<void(float)> setter, const void* target) {
    // Both closures share this heap value: start writes it when the tween begins and apply reads
    // it afterwards. Capturing a plain float would give each closure its own copy, and the value
    // read by the getter would be lost.
    auto from = std::make_shared<float>(0.0f);
    return Add([=, setter = std::move(setter)](float e) { setter(*from + (to - *from) * e); },
               [from, getter = std::move(getter)] { *from = getter(); }, duration, target);
}

TweenHandle TweenRunner::Vec3To(std::function<glm::vec3()> getter, glm::vec3 to, float duration,
                                std::function<void(glm::vec3)> setter, const void* target) {
    auto from = std::make_shared<glm::vec3>(0.0f);
    return Add([=, setter = std::move(setter)](float e) { setter(*from + (to - *from) * e); },
               [from, getter = std::move(getter)] { *from = getter(); }, duration, target);
}

TweenHandle TweenRunner::QuatTo(std::function<glm::quat()> getter, glm::quat to, float duration,
                                std::function<void(glm::quat)> setter, const void* target) {
    // The identity rotation, w first; start replaces it before the first apply.
    auto from = std::make_shared<glm::quat>(1.0f, 0.0f, 0.0f, 0.0f);
    return Add([=, setter = std::move(setter)](float e) { setter(glm::slerp(*from, to, e)); },
               [from, getter = std::move(getter)] { *from = getter(); }, duration, target);
}

TweenRunner::Tween* TweenRunner::Find(TweenId id) {
    for (auto* list : {&m_tweens, &m_added}) {
        for (auto& t : *list) {
            if (t->id == id && !t->ended) {
                return t.get();
            }
        }
    }
    return nullptr;
}

const TweenRunner::Tween* TweenRunner::Find(TweenId id) const {
    return const_cast<TweenRunner*>(this)->Find(id);
}

bool TweenRunner::IsActive(TweenId id) const {
    return Find(id) != nullptr;
}

void TweenRunner::Finish(Tween& tween, bool runCompletion) {
    // Marked before the callback runs, so inside it the tween already counts as gone: IsActive is
    // false and killing its own id does nothing.
    tween.ended = true;
    if (runCompletion && tween.onComplete) {
        // Moved out first: the callback may create or kill tweens.
        auto callback = std::move(tween.onComplete);
        callback();
    }
}

void TweenRunner::Kill(TweenId id) {
    if (Tween* t = Find(id)) {
        Finish(*t, false);
    }
}

void TweenRunner::KillAndComplete(TweenId id) {
    Tween* t = Find(id);
    if (!t) {
        return;
    }
    // A tween still in its delay has not read its start value yet. Without this call a To-tween
    // that ends at its start would apply the zero or identity placeholder.
    if (!t->started && t->start) {
        t->start();
    }
    t->started = true;
    // Two yoyo loops go from 0 to 1 and back, so they end at the start, while three end at 1. An
    // endless tween has no last loop and takes the end value; the test for a positive count keeps
    // -2 from passing as even.
    const bool endsAtStart = t->loopType == LoopType::Yoyo && t->loops > 0 && t->loops % 2 == 0;
    t->apply(endsAtStart ? 0.0f : 1.0f);
    Finish(*t, true);
}

int TweenRunner::KillTarget(const void* target) {
    int killed = 0;
    for (auto* list : {&m_tweens, &m_added}) {
        for (auto& t : *list) {
            // Null is compared like any other tag, so a null target ends every active tween that
            // was created without one.
            if (!t->ended && t->target == target) {
                t->ended = true;
                ++killed;
            }
        }
    }
    return killed;
}

void TweenRunner::KillAll() {
    for (auto* list : {&m_tweens, &m_added}) {
        for (auto& t : *list) {
            // Only marked, since a callback may call this while Update is walking the list.
            t->ended = true;
        }
    }
}

std::size_t TweenRunner::ActiveCount() const {
    std::size_t n = 0;
    for (const auto* list : {&m_tweens, &m_added}) {
        for (const auto& t : *list) {
            n += t->ended ? 0 : 1;
        }
    }
    return n;
}

void TweenRunner::Update(float dt) {
    m_updating = true;
    // Index loop: callbacks may append to m_added, never to m_tweens, while updating.
    for (std::size_t i = 0; i < m_tweens.size(); ++i) {
        Tween& t = *m_tweens[i];
        if (t.ended) {
            continue;
        }
        // A negative dt counts as zero, so a tween never runs backwards in time.
        float step = std::max(0.0f, dt);
        if (t.waited < t.delay) {
            // The delay takes only what it still needs and the rest of the step is played. With a
            // delay of 0.5, two updates of 0.3 leave about 0.1 for the tween itself.
            const float wait = std::min(step, t.delay - t.waited);
            t.waited += wait;
            step -= wait;
            if (t.waited < t.delay) {
                continue;
            }
        }
        if (!t.started) {
            t.started = true;
            if (t.start) {
                t.start();
            }
        }
        t.elapsed += step;
        if (t.loops <= 0 && t.duration > 0.0f) {
            // Endless: keep the clock small so float precision never degrades; two
            // loops per wrap keep the yoyo direction.
            t.elapsed = std::fmod(t.elapsed, 2.0f * t.duration);
        }

        const bool finite = t.loops > 0;
        const float total = finite ? t.duration * static_cast<float>(t.loops) : 0.0f;
        if (t.duration <= 0.0f || (finite && t.elapsed >= total)) {
            if (!finite && t.duration <= 0.0f) {
                t.apply(1.0f);  // an endless zero-length tween just holds its end
                continue;
            }
            // Only tweens with a positive loop count get this far. The final value is set directly
            // instead of through the ease, so a step that overshoots the total still lands
            // exactly.
            const bool endsAtStart = t.loopType == LoopType::Yoyo && t.loops % 2 == 0;
            t.apply(endsAtStart ? 0.0f : 1.0f);
            Finish(t, true);
            continue;
        }
        // Splits the elapsed time into a loop number and a position within that loop. With a
        // duration of 2 and 2.5 elapsed, cycles is 1.25, loop is 1 and local is 0.25; loop 1 is
        // odd, so Yoyo turns local into 0.75.
        const float cycles = t.elapsed / t.duration;
        const float loop = std::floor(cycles);
        float local = cycles - loop;
        if (t.loopType == LoopType::Yoyo && static_cast<long long>(loop) % 2 == 1) {
            local = 1.0f - local;
        }
        t.apply(Evaluate(t.ease, local));
    }
    m_updating = false;
    // Erasing waits until the walk is over, because the loop above holds indexes and references
    // into this list. Tweens killed while still in m_added are skipped by the merge and freed by
    // the final clear.
    std::erase_if(m_tweens, [](const auto& t) { return t->ended; });
    for (auto& t : m_added) {
        if (!t->ended) {
            m_tweens.push_back(std::move(t));
        }
    }
    m_added.clear();
}

}  // namespace Expo::Platform
