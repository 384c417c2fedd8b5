/*
 * Tests collider shapes against each other, moves character controllers through static boxes, and
 * reports trigger contacts. Shapes come down to two kinds, oriented boxes and capsules, a sphere
 * being a capsule with a zero-length segment. Colliders add themselves to one shared registry when
 * enabled, which also hooks CheckTriggers into the engine's fixed step. That check compares the
 * pairs touching now with the recorded contacts and sends exits before enters. Character movement
 * uses the same registry but resolves its overlaps at once, inside Move.
 */
#include "platform/world3d/physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Expo::Platform {

namespace {

constexpr float kContactEpsilon = 1e-4f;  // Touching within this counts as apart.

// ---- distance helpers ----

float PointSegmentDistance(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
    const glm::vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // A segment of zero length, such as a sphere's, would divide by zero, so its start point is
    // used.
    const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
    return glm::length(p - (a + ab * t));
}

// Gives zero for a point inside the box, so it cannot tell how deep the point lies. With half
// extents of 1, the point (3, 0, 0) is 2 away.
float PointBoxDistance(glm::vec3 local, glm::vec3 half) {
    const glm::vec3 d = glm::max(glm::abs(local) - half, glm::vec3(0));
    return glm::length(d);
}

// Minimum of a convex function on [0, 1] by golden-section search; returns the argument.
template <class F>
float MinimizeConvex(F&& f) {
    // The inverse golden ratio lets one of the two inner points serve again after each cut, so a
    // pass costs one new evaluation. Sixty passes shrink the interval to about 3e-13, well below
    // float precision near 1.
    constexpr float kRatio = 0.618033988749895f;
    float lo = 0, hi = 1;
    float x1 = hi - kRatio * (hi - lo), x2 = lo + kRatio * (hi - lo);
    float f1 = f(x1), f2 = f(x2);
    for (int i = 0; i < 60; ++i) {
        // For a convex function a smaller value at x1 means a minimum lies left of x2, so the
        // right part can go. Otherwise the part left of x1 is dropped.
        if (f1 < f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - kRatio * (hi - lo);
            f1 = f(x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + kRatio * (hi - lo);
            f2 = f(x2);
        }
    }
    // The ends are candidates too (the minimum of a convex function may sit there).
    float best = (lo + hi) * 0.5f;
    float bestValue = f(best);
    for (float t : {0.f, 1.f}) {
        if (const float v = f(t); v < bestValue) {
            best = t;
            bestValue = v;
        }
    }
    return best;
}

float SegmentSegmentDistance(glm::vec3 a1, glm::vec3 b1, glm::vec3 a2, glm::vec3 b2) {
    // The distance from a point moving along one segment to the other segment is convex in t, so
    // the search cannot get stuck in a local minimum.
    auto f = [&](float t) { return PointSegmentDistance(a1 + (b1 - a1) * t, a2, b2); };
    return f(MinimizeConvex(f));
}

struct BoxLocal {
    glm::vec3 a, b;  // Segment ends in the box's frame.
};

// In this frame the box is centred on the origin and aligned with the axes. Only a shift and a
// rotation are applied, so distances measured here hold in the world too.
BoxLocal ToBoxFrame(const WorldShape& box, glm::vec3 a, glm::vec3 b) {
    const glm::quat inv = glm::inverse(box.rotation);
    return {inv * (a - box.center), inv * (b - box.center)};
}

// Closest point of the segment (box frame) to the box, as a parameter.
float ClosestSegmentParameter(const BoxLocal& s, glm::vec3 half) {
    return MinimizeConvex([&](float t) { return PointBoxDistance(s.a + (s.b - s.a) * t, half); });
}

// Separating axis test: two boxes are apart if their projections are apart on one of the face
// normals or edge cross products, at most 15 axes in total.
bool BoxBoxOverlap(const WorldShape& x, const WorldShape& y) {
    const glm::mat3 ra = glm::mat3_cast(x.rotation);
    const glm::mat3 rb = glm::mat3_cast(y.rotation);
    const glm::vec3 t = y.center - x.center;
    std::vector<glm::vec3> axes;
    for (int i = 0; i < 3; ++i) {
        axes.push_back(ra[i]);
        axes.push_back(rb[i]);
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const glm::vec3 c = glm::cross(ra[i], rb[j]);
            // Nearly parallel edges give a cross product close to zero, which cannot be
            // normalized. The face normals cover those directions.
            if (glm::dot(c, c) > 1e-8f) {
                axes.push_back(glm::normalize(c));
            }
        }
    }
    for (const glm::vec3& axis : axes) {
        float r = 0;
        for (int i = 0; i < 3; ++i) {
            r += x.halfExtents[i] * std::abs(glm::dot(ra[i], axis));
            r += y.halfExtents[i] * std::abs(glm::dot(rb[i], axis));
        }
        // Compares the centre distance along the axis with the summed reach of both boxes. Two
        // unit cubes whose centres are 1 apart have r = 1, and 1 >= 0.9999, so merely touching
        // faces count as apart.
        if (std::abs(glm::dot(t, axis)) >= r - kContactEpsilon) {
            return false;
        }
    }
    return true;
}

float CapsuleBoxDistance(const WorldShape& capsule, const WorldShape& box) {
    const BoxLocal s = ToBoxFrame(box, capsule.a, capsule.b);
    const float t = ClosestSegmentParameter(s, box.halfExtents);
    return PointBoxDistance(s.a + (s.b - s.a) * t, box.halfExtents);
}

// ---- the contact registry ----

struct Contact {
    Ref<Collider> a;  // The trigger (or the first of two triggers).
    Ref<Collider> b;
    // The raw pointers serve as identity keys and are compared, not dereferenced; access to a
    // collider goes through the refs, which can become empty.
    Collider* pa;
    Collider* pb;
};

struct Registry {
    std::vector<Ref<Collider>> colliders;
    std::vector<Contact> contacts;
    Subscription system;
    Engine* engine = nullptr;
};

Registry& R() {
    static Registry registry;
    return registry;
}

// Hooks the trigger check into the current engine, once per engine. With no engine it does
// nothing, and the next collider to be enabled tries again.
void EnsureSystem() {
    Registry& r = R();
    Engine* engine = Engine::Current();
    if (engine == nullptr) {
        return;
    }
    if (!r.system.Active() || r.engine != engine) {
        // A new engine: whatever was registered belonged to the old one.
        r.contacts.clear();
        // Only empty refs are dropped, so colliders still alive remain registered with the new
        // engine.
        std::erase_if(r.colliders, [](const Ref<Collider>& c) { return !c; });
        r.system = engine->AddFixedStepSystem([](double) { Physics::CheckTriggers(); });
        r.engine = engine;
    }
}

// Trigger events need a body on at least one side, so two triggers without a controller or
// Rigidbody never report each other.
bool IsBody(const Collider& c) {
    return dynamic_cast<const CharacterController*>(&c) != nullptr ||
           c.gameObject().GetComponent<CharacterController>() != nullptr ||
           c.gameObject().GetComponentInParent<Rigidbody>() != nullptr;
}

// The search starts at the parent, so an object is not its own ancestor; SameBody tests equality
// separately. Siblings under a common parent count as different bodies.
bool IsAncestor(const GameObject& ancestor, const GameObject& o) {
    for (const GameObject* p = o.parent(); p != nullptr; p = p->parent()) {
        if (p == &ancestor) {
            return true;
        }
    }
    return false;
}

// One body's own colliders never touch each other.
bool SameBody(const Collider& x, const Collider& y) {
    const GameObject& a = x.gameObject();
    const GameObject& b = y.gameObject();
    return &a == &b || IsAncestor(a, b) || IsAncestor(b, a);
}

// An axis-aligned box around a shape: shapes whose boxes do not meet cannot overlap.
struct Bounds {
    glm::vec3 min{0};
    glm::vec3 max{0};
    bool Overlaps(const Bounds& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y &&
               min.z <= o.max.z && o.min.z <= max.z;
    }
};

Bounds BoundsOf(const WorldShape& shape) {
    if (shape.kind == WorldShape::Kind::Box) {
        const glm::mat3 axes = glm::mat3_cast(shape.rotation);
        glm::vec3 reach{0};
        for (int k = 0; k < 3; ++k) {
            // Summing the absolute scaled axes gives the reach of the rotated box along each world
            // axis. A cube with half extents of 1 turned 45 degrees about y reaches about 1.414 in
            // x and z, and 1 in y.
            reach += glm::abs(axes[k] * shape.halfExtents[k]);
        }
        return {shape.center - reach, shape.center + reach};
    }
    const glm::vec3 r{shape.radius};
    return {glm::min(shape.a, shape.b) - r, glm::max(shape.a, shape.b) + r};
}

bool Live(const Collider* c) {
    return c != nullptr && c->isActiveAndEnabled();
}

std::vector<Collider*> LiveColliders() {
    std::vector<Collider*> out;
    for (const auto& ref : R().colliders) {
        if (Collider* c = ref.get(); Live(c)) {
            out.push_back(c);
        }
    }
    return out;
}

// The order matters: the pair must be given as it was recorded, trigger first. Both refs must
// still be set, so a stale entry does not match a new collider that happens to reuse an old
// address.
bool HasContact(const Collider* x, const Collider* y) {
    for (const Contact& c : R().contacts) {
        if (c.pa == x && c.pb == y && c.a && c.b) {
            return true;
        }
    }
    return false;
}

void RemoveContact(const Collider* x, const Collider* y) {
    std::erase_if(R().contacts, [&](const Contact& c) { return c.pa == x && c.pb == y; });
}

}  // namespace

bool ShapesOverlap(const WorldShape& x, const WorldShape& y) {
    using K = WorldShape::Kind;
    if (x.kind == K::Box && y.kind == K::Box) {
        return BoxBoxOverlap(x, y);
    }
    if (x.kind == K::Capsule && y.kind == K::Capsule) {
        // Capsules overlap when their core segments come closer than the two radii together. With
        // radii of 0.5 and segments 1 apart, 1 < 0.9999 is false, so they only touch.
        return SegmentSegmentDistance(x.a, x.b, y.a, y.b) < x.radius + y.radius - kContactEpsilon;
    }
    // One of each kind remains at this point, and the argument order does not matter.
    const WorldShape& capsule = x.kind == K::Capsule ? x : y;
    const WorldShape& box = x.kind == K::Box ? x : y;
    return CapsuleBoxDistance(capsule, box) < capsule.radius - kContactEpsilon;
}

// ---- colliders ----

bool Collider::Overlaps(const Collider& other) const {
    return ShapesOverlap(worldShape(), other.worldShape());
}

void Collider::OnEnable() {
    EnsureSystem();
    Registry& r = R();
    for (const auto& ref : r.colliders) {
        // Enabling twice must not register twice, or the collider would be paired with itself in
        // CheckTriggers.
        if (ref.get() == this) {
            return;
        }
    }
    r.colliders.emplace_back(*this);
}

void Collider::OnDisable() {
    Registry& r = R();
    // While the engine tears everything down, nobody is told about contacts ending.
    const Engine* engine = Engine::Current();
    const bool tellOthers = engine != nullptr && !engine->isShuttingDown();
    std::erase_if(r.colliders, [this](const Ref<Collider>& c) { return !c || c.get() == this; });
    // Ending contacts are copied and removed from the registry before any callback runs, because a
    // callback may enable or disable other colliders and change the list.
    std::vector<Contact> ending;
    for (const Contact& c : r.contacts) {
        if (c.pa == this || c.pb == this) {
            ending.push_back(c);
        }
    }
    std::erase_if(r.contacts, [this](const Contact& c) { return c.pa == this || c.pb == this; });
    for (const Contact& c : ending) {
        // Only the other side is told, and only if it still exists and its object is active in the
        // hierarchy.
        Collider* other = c.pa == this ? c.b.get() : c.a.get();
        if (tellOthers && other != nullptr && other->gameObject().activeInHierarchy()) {
            other->gameObject().SendTriggerExit(*this);
        }
    }
}

namespace {

// The radius scales with the larger of the two cross axes, the height with the capsule's own axis.
// With radius 0.5, height 2, direction 1 and scale (1, 2, 1), the radius stays 0.5 and half is 2 *
// 2 * 0.5 - 0.5 = 1.5, so the capsule is 4 tall. A height below twice the radius gives a sphere.
WorldShape CapsuleShape(const Transform& t, glm::vec3 center, float radius, float height, int direction) {
    const glm::vec3 scale = glm::abs(t.lossyScale());
    const int axis = std::clamp(direction, 0, 2);
    float radial = 0;
    for (int i = 0; i < 3; ++i) {
        if (i != axis) {
            radial = std::max(radial, scale[i]);
        }
    }
    WorldShape s;
    s.kind = WorldShape::Kind::Capsule;
    s.radius = std::abs(radius) * radial;
    const float half = std::max(0.f, std::abs(height) * scale[axis] * 0.5f - s.radius);
    glm::vec3 localAxis(0);
    localAxis[axis] = 1;
    const glm::vec3 dir = t.TransformDirection(localAxis);
    const glm::vec3 c = t.TransformPoint(center);
    s.a = c - dir * half;
    s.b = c + dir * half;
    return s;
}

}  // namespace

WorldShape BoxCollider::worldShape() const {
    const Transform& t = transform();
    WorldShape s;
    s.kind = WorldShape::Kind::Box;
    s.center = t.TransformPoint(center);
    s.rotation = t.rotation();
    s.halfExtents = glm::abs(size * t.lossyScale()) * 0.5f;
    return s;
}

WorldShape SphereCollider::worldShape() const {
    const Transform& t = transform();
    const glm::vec3 scale = glm::abs(t.lossyScale());
    WorldShape s;
    s.kind = WorldShape::Kind::Capsule;
    s.a = s.b = t.TransformPoint(center);
    // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 with scale
    // (1, 3, 2) becomes 1.5.
    s.radius = std::abs(radius) * std::max({scale.x, scale.y, scale.z});
    return s;
}

WorldShape CapsuleCollider::worldShape() const {
    return CapsuleShape(transform(), center, radius, height, direction);
}

// ---- character controller ----

WorldShape CharacterController::worldShape() const {
    // The capsule stays upright whatever the object's rotation; only its position moves it.
    const glm::vec3 c = transform().position() + center;
    WorldShape s;
    s.kind = WorldShape::Kind::Capsule;
    // Radius and height are used as they are, without the object's scale, unlike in the other
    // colliders.
    s.radius = radius;
    const float half = std::max(0.f, height * 0.5f - radius);
    s.a = c - glm::vec3(0, half, 0);
    s.b = c + glm::vec3(0, half, 0);
    return s;
}

namespace {

// The static boxes a move by delta can touch: those that meet the box around the capsule's
// sweep, grown by a margin that covers every push out of a box on the way (each push is
// shorter than the capsule's size). The others cannot change the move's outcome.
std::vector<BoxCollider*> StaticBoxesAround(const CharacterController& self, glm::vec3 delta) {
    const WorldShape shape = self.worldShape();
    const Bounds here = BoundsOf(shape);
    const float margin = 2 * (shape.radius + glm::length(shape.b - shape.a)) + self.skinWidth + 0.1f;
    const Bounds sweep{glm::min(here.min, here.min + delta) - glm::vec3(margin),
                       glm::max(here.max, here.max + delta) + glm::vec3(margin)};
    std::vector<BoxCollider*> out;
    // Triggers do not block movement, and boxes on the controller's own object, its ancestors or
    // its descendants are left out so it cannot push against itself.
    for (Collider* c : LiveColliders()) {
        auto* box = dynamic_cast<BoxCollider*>(c);
        if (box != nullptr && !box->isTrigger && !SameBody(*box, self) &&
            sweep.Overlaps(BoundsOf(box->worldShape()))) {
            out.push_back(box);
        }
    }
    return out;
}

// How far and where to push a capsule out of a box; false when they do not overlap.
bool Penetration(const WorldShape& capsule, const WorldShape& box, glm::vec3& normal, float& depth) {
    const BoxLocal s = ToBoxFrame(box, capsule.a, capsule.b);
    const glm::vec3 half = box.halfExtents;
    const float t = ClosestSegmentParameter(s, half);
    const glm::vec3 p = s.a + (s.b - s.a) * t;
    // The point of the box nearest to p. When p is inside the box, q equals p and the distance is
    // zero.
    const glm::vec3 q = glm::clamp(p, -half, half);
    const float d = glm::length(p - q);
    if (d >= capsule.radius - kContactEpsilon) {
        return false;
    }
    glm::vec3 localNormal;
    // Below this length the difference is too short to give a reliable direction, and dividing by
    // it could divide by zero.
    if (d > 1e-5f) {
        localNormal = (p - q) / d;
        depth = capsule.radius - d;
    } else {
        // The segment reaches inside the box: leave through the face that needs the least push.
        depth = std::numeric_limits<float>::max();
        for (int i = 0; i < 3; ++i) {
            const float lo = std::min(s.a[i], s.b[i]);
            const float hi = std::max(s.a[i], s.b[i]);
            // The push along the positive axis that brings the segment's lowest point to one
            // radius beyond the face; down is the mirror case. For a sphere with half 1, radius
            // 0.5 and lo = hi = 0.8, up is 0.7 and down is 2.3, so it leaves upward.
            const float up = half[i] + capsule.radius - lo;
            const float down = hi + half[i] + capsule.radius;
            if (up < depth) {
                depth = up;
                localNormal = glm::vec3(0);
                localNormal[i] = 1;
            }
            if (down < depth) {
                depth = down;
                localNormal = glm::vec3(0);
                localNormal[i] = -1;
            }
        }
    }
    // Only the direction has to be turned back to world space, because the rotation leaves depth
    // unchanged.
    normal = box.rotation * localNormal;
    return true;
}

}  // namespace

// A push out of one box can lead into another, so the boxes are gone through up to four times,
// ending early after a pass without a push. Flags are added to and never cleared, so they gather
// over the sub-steps of one Move.
void CharacterController::ResolveOverlaps(const std::vector<BoxCollider*>& boxes, CollisionFlags& flags) {
    Transform& t = transform();
    for (int iteration = 0; iteration < 4; ++iteration) {
        bool pushed = false;
        for (BoxCollider* box : boxes) {
            glm::vec3 normal;
            float depth = 0;
            // The controller's shape is worked out anew for each box, since an earlier push may
            // have moved it.
            if (Penetration(worldShape(), box->worldShape(), normal, depth)) {
                t.SetPosition(t.position() + normal * depth);
                pushed = true;
                // A normal within about 45 degrees of straight up counts as ground, one as close
                // to straight down as a ceiling, and the rest as walls.
                if (normal.y > 0.7f) {
                    flags.below = true;
                } else if (normal.y < -0.7f) {
                    flags.above = true;
                } else {
                    flags.sides = true;
                }
            }
        }
        const WorldShape shape = worldShape();
        const float bottom = std::min(shape.a.y, shape.b.y) - shape.radius;
        // The plane y = 0 acts as a floor everywhere, with no collider needed.
        if (bottom < 0) {
            t.SetPosition(t.position() + glm::vec3(0, -bottom, 0));
            flags.below = true;
            pushed = true;
        }
        if (!pushed) {
            break;
        }
    }
}

CollisionFlags CharacterController::Move(glm::vec3 delta) {
    Transform& t = transform();
    const glm::vec3 start = t.position();
    CollisionFlags flags;
    const std::vector<BoxCollider*> boxes = StaticBoxesAround(*this, delta);
    // Sub-steps no longer than half the radius, so a long move cannot pass through a thin wall.
    const float maxStep = std::max(radius * 0.5f, 0.01f);
    // With radius 0.5 a step is at most 0.25, so a move of length 1 takes 4 steps. At least one
    // step runs even for a zero delta, so existing overlaps are still resolved.
    const int steps = std::clamp(static_cast<int>(std::ceil(glm::length(delta) / maxStep)), 1, 10000);
    for (int step = 0; step < steps; ++step) {
        t.SetPosition(t.position() + delta / static_cast<float>(steps));
        ResolveOverlaps(boxes, flags);
    }
    bool resting = false;
    // An upward move skips the probe, so a jump does not count as grounded merely because the
    // ground is still within skinWidth.
    if (!flags.below && delta.y <= 0) {
        // Within skinWidth of the ground or a box top counts as standing on it.
        WorldShape probe = worldShape();
        probe.a.y -= skinWidth;
        probe.b.y -= skinWidth;
        resting = std::min(probe.a.y, probe.b.y) - probe.radius < kContactEpsilon;
        for (BoxCollider* box : boxes) {
            resting = resting || ShapesOverlap(probe, box->worldShape());
        }
    }
    m_grounded = flags.below || resting;
    m_flags = flags;
    const double dt = Time::deltaTime();
    // Measured from the distance really covered, so a controller held by a wall reports the
    // blocked speed and not the requested one. A zero time step gives zero velocity.
    m_velocity = dt > 0 ? (t.position() - start) / static_cast<float>(dt) : glm::vec3(0);
    return flags;
}

// Takes a velocity, not a displacement, and ignores speed.y: vertical motion comes from
// m_fallSpeed, which is kept between calls and counts downward as positive. It is cleared after
// landing, so the next fall starts from rest.
bool CharacterController::SimpleMove(glm::vec3 speed) {
    const float dt = static_cast<float>(Time::deltaTime());
    m_fallSpeed += kGravity * dt;
    Move(glm::vec3(speed.x * dt, -m_fallSpeed * dt, speed.z * dt));
    if (m_grounded) {
        m_fallSpeed = 0;
    }
    return m_grounded;
}

// ---- trigger checks ----

void Physics::CheckTriggers() {
    Registry& r = R();
    const std::vector<Collider*> live = LiveColliders();
    struct Pair {
        Collider* a;
        Collider* b;
    };
    // What a pair test needs of each collider, worked out once per check: the pairs grow with
    // the square of the colliders, and a hall holds hundreds of them.
    struct Facts {
        bool trigger;
        bool body;
        Bounds bounds;
    };
    std::vector<Facts> facts;
    facts.reserve(live.size());
    for (Collider* c : live) {
        facts.push_back({c->isTrigger, IsBody(*c), BoundsOf(c->worldShape())});
    }
    std::vector<Pair> now;
    for (std::size_t i = 0; i < live.size(); ++i) {
        for (std::size_t j = i + 1; j < live.size(); ++j) {
            const Facts& fa = facts[i];
            const Facts& fb = facts[j];
            // Cheap tests come first: a pair needs a trigger, a body and meeting bounds before the
            // ancestor walk and the exact shape test are worth their cost.
            if ((!fa.trigger && !fb.trigger) || (!fa.body && !fb.body) || !fa.bounds.Overlaps(fb.bounds)) {
                continue;
            }
            Collider* a = live[i];
            Collider* b = live[j];
            if (SameBody(*a, *b)) {
                continue;
            }
            // The trigger goes first so a pair has the same order on each check and matches its
            // recorded contact. Two triggers keep their registration order.
            if (!a->isTrigger) {
                std::swap(a, b);
            }
            if (a->Overlaps(*b)) {
                now.push_back({a, b});
            }
        }
    }
    // Contacts that ended: removed first, then reported, so callbacks see the new state.
    const std::vector<Contact> old = r.contacts;
    // Walks a copy because RemoveContact and the exit callbacks can change r.contacts during the
    // loop.
    for (const Contact& c : old) {
        const bool still = std::any_of(
            now.begin(), now.end(), [&](const Pair& p) { return p.a == c.pa && p.b == c.pb && c.a && c.b; });
        if (still) {
            continue;
        }
        RemoveContact(c.pa, c.pb);
        Collider* a = c.a.get();
        Collider* b = c.b.get();
        if (a != nullptr && b != nullptr) {
            a->gameObject().SendTriggerExit(*b);
            // The first callback may have destroyed either collider, so both refs are tested again
            // before the second one.
            if (c.a && c.b) {
                b->gameObject().SendTriggerExit(*a);
            }
        }
    }
    // New contacts: recorded one at a time as they are reported, so a callback that disables a
    // collider ends exactly the contacts that were already announced.
    for (const Pair& p : now) {
        // A contact already recorded is not announced again, so enter is sent when touching begins
        // and not on each step. Live is asked again because an earlier callback may have disabled
        // a collider since the list was built.
        if (HasContact(p.a, p.b) || !Live(p.a) || !Live(p.b)) {
            continue;
        }
        Ref<Collider> a(p.a);
        Ref<Collider> b(p.b);
        r.contacts.push_back({a, b, p.a, p.b});
        p.a->gameObject().SendTriggerEnter(*p.b);
        // If the first callback disabled either collider, OnDisable has already removed the
        // contact, and the second enter would announce one that is over.
        if (a && b && HasContact(p.a, p.b)) {
            p.b->gameObject().SendTriggerEnter(*p.a);
        }
    }
}

std::size_t Physics::contactCount() {
    // Entries whose collider is gone can linger until the next check, so they are not counted.
    return static_cast<std::size_t>(
        std::count_if(R().contacts.begin(), R().contacts.end(), [](const Contact& c) { return c.a && c.b; }));
}

// Tests the shape against the live colliders directly, without needing a body or a recorded
// contact, so it reflects positions at the time of the call.
std::vector<Collider*> Physics::OverlapShape(const WorldShape& shape, bool includeTriggers) {
    std::vector<Collider*> out;
    for (Collider* c : LiveColliders()) {
        if ((includeTriggers || !c->isTrigger) && ShapesOverlap(shape, c->worldShape())) {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace Expo::Platform
