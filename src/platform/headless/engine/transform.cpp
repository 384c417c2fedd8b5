// Transforms: local pose, world pose through the parent chain.
#include <glm/gtc/matrix_transform.hpp>

#include "platform/headless/engine/engine_impl.h"

namespace Expo::Platform {

// The hierarchy is kept by the GameObjects; a transform stores only its local pose. Parent and
// child queries therefore go through the owner, and null means a root.
Transform* Transform::parent() const {
    GameObject* p = m_owner.parent();
    return p ? &p->transform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    m_owner.SetParent(parent ? &parent->gameObject() : nullptr, worldPositionStays);
}

std::size_t Transform::childCount() const {
    return m_owner.childCount();
}

Transform* Transform::GetChild(std::size_t index) const {
    GameObject* child = m_owner.GetChild(index);
    return child ? &child->transform() : nullptr;
}

Transform* Transform::Find(std::string_view path) const {
    GameObject* found = m_owner.FindByPath(path);
    return found ? &found->transform() : nullptr;
}

// Angles are derived from the quaternion, so they may differ from those that were set while
// meaning the same rotation. A yaw of 120 degrees, for example, reads back as a yaw of 60 with
// pitch and roll of 180.
glm::vec3 Transform::localEulerAngles() const {
    return glm::degrees(glm::eulerAngles(m_localRotation));
}

void Transform::SetLocalEulerAngles(glm::vec3 degrees) {
    m_localRotation = glm::quat(glm::radians(degrees));
}

glm::mat4 Transform::localToWorldMatrix() const {
    // Read right to left: a point is scaled, then rotated, then moved. The parent's matrix goes on
    // the left, so it applies last. Nothing is cached; each call walks the chain up to the root.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), m_localPosition) * glm::mat4_cast(m_localRotation) *
                      glm::scale(glm::mat4(1.0f), m_localScale);
    const Transform* p = parent();
    return p ? p->localToWorldMatrix() * local : local;
}

glm::mat4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

glm::vec3 Transform::position() const {
    const Transform* p = parent();
    return p ? glm::vec3(p->localToWorldMatrix() * glm::vec4(m_localPosition, 1.0f)) : m_localPosition;
}

// The world point is brought into the parent's space. With an unrotated parent at (5, 0, 0) and
// scale 2, world (9, 0, 0) is stored as local (2, 0, 0).
void Transform::SetPosition(glm::vec3 world) {
    const Transform* p = parent();
    m_localPosition = p ? glm::vec3(p->worldToLocalMatrix() * glm::vec4(world, 1.0f)) : world;
}

glm::quat Transform::rotation() const {
    const Transform* p = parent();
    return p ? p->rotation() * m_localRotation : m_localRotation;
}

void Transform::SetRotation(glm::quat world) {
    const Transform* p = parent();
    // Undoing the parent's rotation on the left leaves the local part, since world is parent times
    // local. Normalizing stops rounding errors from building up.
    m_localRotation = p ? glm::normalize(glm::inverse(p->rotation()) * world) : world;
}

glm::vec3 Transform::eulerAngles() const {
    return glm::degrees(glm::eulerAngles(rotation()));
}

void Transform::SetEulerAngles(glm::vec3 degrees) {
    SetRotation(glm::quat(glm::radians(degrees)));
}

// Multiplies scales per axis and ignores rotation, so it is only approximate when a rotated child
// sits under a non-uniformly scaled parent; the matrix then holds shear that three numbers can't
// express.
glm::vec3 Transform::lossyScale() const {
    const Transform* p = parent();
    return p ? p->lossyScale() * m_localScale : m_localScale;
}

glm::vec3 Transform::forward() const {
    return rotation() * glm::vec3(0, 0, 1);
}
glm::vec3 Transform::right() const {
    return rotation() * glm::vec3(1, 0, 0);
}
glm::vec3 Transform::up() const {
    return rotation() * glm::vec3(0, 1, 0);
}

glm::vec3 Transform::TransformPoint(glm::vec3 local) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(glm::vec3 world) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}

// Applies rotation only, so position and scale have no effect and the length is kept, unlike
// TransformPoint.
glm::vec3 Transform::TransformDirection(glm::vec3 local) const {
    return rotation() * local;
}

glm::vec3 Transform::InverseTransformDirection(glm::vec3 world) const {
    return glm::inverse(rotation()) * world;
}

void Transform::Translate(glm::vec3 worldDelta) {
    SetPosition(position() + worldDelta);
}

void Transform::Rotate(glm::vec3 degrees) {
    // The new rotation is multiplied on the right, so it turns about the object's own axes, not
    // the parent's.
    m_localRotation = glm::normalize(m_localRotation * glm::quat(glm::radians(degrees)));
}

void Transform::LookAt(glm::vec3 worldTarget, glm::vec3 worldUp) {
    const glm::vec3 direction = worldTarget - position();
    // A target at the object's own position gives no direction to normalize, so the rotation is
    // left alone.
    if (glm::length(direction) < 1e-6f) {
        return;
    }
    // The left-handed variant turns +Z towards the target, which matches forward().
    SetRotation(glm::quatLookAtLH(glm::normalize(direction), worldUp));
}

}  // namespace Expo::Platform
