// Colliders, trigger contacts and character capsules: simple and exact geometry,
// no simulation.
//
// Trigger contacts:
// - Checked after every fixed step by a system the colliders register with the current
//   engine. A contact is a pair of enabled colliders on active objects, on different
//   objects, at least one of them a trigger, at least one of the two objects a body (it has
//   a CharacterController or a Rigidbody), whose shapes overlap (touching is not overlap).
// - A new contact calls OnTriggerEnter(other) on the components of both objects (the
//   trigger's object first); a contact that ends calls OnTriggerExit(other) on both.
// - When a collider is disabled, deactivated or destroyed while in contact, the other
//   object gets OnTriggerExit at once (the departing object gets nothing: it is going away).
//
// Shapes: boxes follow their object's position, rotation and scale; spheres and capsules
// take the largest scale for the radius. The ground is the plane y = 0 for character capsules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/engine.h"

namespace Expo::Platform {

// A world-space shape, as the overlap tests see it.
struct WorldShape {
    enum class Kind { Box, Capsule } kind = Kind::Capsule;
    glm::vec3 center{0};             // Box centre.
    glm::quat rotation{1, 0, 0, 0};  // Box rotation.
    glm::vec3 halfExtents{0};        // Box half sizes along its own axes.
    glm::vec3 a{0}, b{0};            // Capsule segment ends (equal for a sphere).
    float radius = 0;                // Capsule or sphere radius.
};

bool ShapesOverlap(const WorldShape& x, const WorldShape& y);  // Strictly overlapping (not just touching).

class Collider : public Component {
public:
    bool isTrigger = false;  // A volume that reports contacts instead of blocking.

    virtual WorldShape worldShape() const = 0;   // The shape in world space now.
    bool Overlaps(const Collider& other) const;  // The two shapes overlap now.

protected:
    void OnEnable() override;   // Joins the contact checks of the current engine.
    void OnDisable() override;  // Leaves them, ending its contacts.
};

class BoxCollider : public Collider {
public:
    glm::vec3 center{0};      // Local centre.
    glm::vec3 size{1, 1, 1};  // Local size.
    WorldShape worldShape() const override;
};

class SphereCollider : public Collider {
public:
    glm::vec3 center{0};  // Local centre.
    float radius = 0.5f;  // Local radius.
    WorldShape worldShape() const override;
};

class CapsuleCollider : public Collider {
public:
    glm::vec3 center{0};  // Local centre.
    float radius = 0.5f;  // Local radius.
    float height = 2.f;   // Local height, end to end (at least 2 * radius).
    int direction = 1;    // Axis of the height: 0 = X, 1 = Y, 2 = Z.
    WorldShape worldShape() const override;
};

// Marks an object as a moving body for trigger contacts (no simulation).
class Rigidbody : public Component {
public:
    bool isKinematic = true;  // Moved by code only (the only kind here).
    bool useGravity = false;  // Kept for callers; nothing falls.
};

// Sides of the last CharacterController::Move that touched something.
struct CollisionFlags {
    bool below = false;                                       // Ground or the top of a box.
    bool sides = false;                                       // A box side.
    bool above = false;                                       // The underside of a box.
    bool none() const { return !below && !sides && !above; }  // Touched nothing.
};

// A vertical capsule moved by code, kept above the ground plane y = 0 and out of
// static (non-trigger) box colliders.
class CharacterController : public Collider {
public:
    static constexpr float kGravity = 9.81f;  // Fall acceleration of SimpleMove, metres per second squared.

    float radius = 0.5f;        // Capsule radius.
    float height = 2.f;         // Capsule height, end to end.
    glm::vec3 center{0, 1, 0};  // Local centre of the capsule (feet at the object's origin by default).
    float skinWidth = 0.08f;    // Distance within which the ground counts as touched.

    // Moves by delta, then pushes the capsule out of the ground and of static boxes.
    // Returns what it touched; isGrounded follows the below flag (or resting within skinWidth).
    CollisionFlags Move(glm::vec3 delta);
    // Moves horizontally at speed (units per second) over this frame and falls under gravity;
    // the y of speed is ignored. Returns isGrounded.
    bool SimpleMove(glm::vec3 speed);
    bool isGrounded() const { return m_grounded; }             // Touching the ground after the last move.
    CollisionFlags collisionFlags() const { return m_flags; }  // Of the last move.
    glm::vec3 velocity() const { return m_velocity; }          // Last move's delta over the frame time.

    WorldShape worldShape() const override;

private:
    void ResolveOverlaps(const std::vector<BoxCollider*>& boxes, CollisionFlags& flags);
    bool m_grounded = false;
    CollisionFlags m_flags;
    glm::vec3 m_velocity{0};
    float m_fallSpeed = 0;
};

// The contact checks, for tests and tools.
class Physics {
public:
    static void CheckTriggers();        // Runs one check now (the engine runs it after every fixed step).
    static std::size_t contactCount();  // Trigger contacts open now.
    static std::vector<Collider*> OverlapShape(const WorldShape& shape,
                                               bool includeTriggers = true);  // Enabled colliders hit.
};

}  // namespace Expo::Platform
