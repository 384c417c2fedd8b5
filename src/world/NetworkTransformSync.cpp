/*
 * Sends the pose of the avatar this client owns and replays received poses on the avatars it does
 * not own. NetworkView::IsMine picks the side on each update: the owner goes through Send, which
 * remembers the last pose sent, and a copy goes through Follow, which moves along a glide that
 * RPC_AvatarPose has set up. The two sides keep separate fields and meet only in the five values
 * of the call.
 */
#include "world/NetworkTransformSync.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>

#include "platform/log.h"
#include "platform/world3d.h"
#include "world/PlayerController.h"

namespace Zelvo::Project::Scripts::Multiplayer {

using namespace Expo::Platform;
using Extension_Assets::Controllers::Character_Movement::CharacterMovement::For_Mobile::Scripts::YawOf;

namespace {

// Below these the owner counts as standing still.
constexpr float kMoveEpsilon = 0.01f;  // metres
constexpr float kTurnEpsilon = 0.5f;   // degrees

// The signed shortest turn from a to b, -180..180 degrees.
float TurnBetween(float a, float b) {
    // fmod keeps the sign and leaves a value between -360 and 360, which one correction brings
    // into range. From 350 to 10 the difference is -340, which becomes 20; from 10 to 350 it is
    // 340, which becomes -20.
    float d = std::fmod(b - a, 360.f);
    if (d > 180.f) {
        d -= 360.f;
    } else if (d < -180.f) {
        d += 360.f;
    }
    return d;
}

// The counterpart of YawOf for an upright avatar; pitch and roll are not carried.
glm::quat Heading(float yaw) {
    return glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0));
}

}  // namespace

void NetworkTransformSync::Awake() {
    m_view = GetComponent<NetworkView>();
    m_animator = gameObject().GetComponentInChildren<Animator>(true);
    if (NetworkView* view = m_view.get()) {
        // The view keeps this handler, so it captures a Ref and does nothing once the component is
        // gone.
        Ref<NetworkTransformSync> self(this);
        view->RegisterRpc(kPoseCall,
                          [self](const std::vector<Json::Value>& args, const RealtimePlayer& sender) {
                              if (self) {
                                  self->RPC_AvatarPose(args, sender);
                              }
                          });
    }
}

void NetworkTransformSync::Update() {
    const NetworkView* view = m_view.get();
    if (view == nullptr || view->viewID() == 0) {
        return;
    }
    if (view->IsMine()) {
        const double now = Time::time();
        const Transform& t = transform();
        // The comparison is with the last pose sent, not the last frame, so slow drift adds up
        // until it passes the threshold.
        const bool moved = !m_sent || glm::distance(t.position(), m_sentPosition) > kMoveEpsilon ||
                           std::abs(TurnBetween(m_sentYaw, YawOf(t))) > kTurnEpsilon;
        // The pose after a walk, told at the walking pace, says it stopped (speed 0).
        const double due = moved || m_sentSpeed > 0 ? kMovingInterval : kStandingInterval;
        // Someone who starts walking 0.4 seconds after a standing pose is already past the moving
        // interval, so the new pose goes out at once.
        if (!m_sent || now - m_sentAt >= due) {
            Send(now);
        }
        return;
    }
    Follow();
}

void NetworkTransformSync::Send(double now) {
    const Transform& t = transform();
    const glm::vec3 p = t.position();
    const float yaw = YawOf(t);
    const double elapsed = now - m_sentAt;
    // A move of 0.15 m in 0.1 seconds gives 1.5 m/s. A move of 5 m is beyond kSnapDistance and is
    // sent with speed 0. The cap equals the receiver's limit, above which the whole pose would be
    // dropped.
    const float moved = glm::distance(p, m_sentPosition);
    // A jump (a teleport, a new zone) is no walk.
    const float speed = m_sent && elapsed > 0 && moved <= kSnapDistance
                            ? std::min(kMaxSpeed, static_cast<float>(moved / elapsed))
                            : 0.f;
    // The order of the values is fixed by RPC_AvatarPose, which reads them by index.
    m_view->RPC(kPoseCall, RpcTarget::Others, {p.x, p.y, p.z, yaw, speed});
    m_sent = true;
    m_sentAt = now;
    m_sentPosition = p;
    m_sentYaw = yaw;
    m_sentSpeed = speed;
}

bool NetworkTransformSync::RPC_AvatarPose(const std::vector<Json::Value>& arguments,
                                          const RealtimePlayer& sender) {
    const NetworkView* view = m_view.get();
    if (view == nullptr || view->IsMine()) {
        return false;  // the owner's copy is where it is
    }
    if (sender.actorNumber != view->ownerActorNumber()) {
        Log::Warning(std::string(kPoseCall) + " from player " + std::to_string(sender.actorNumber) +
                     ", not the avatar's owner " + std::to_string(view->ownerActorNumber()) + "; dropped");
        return false;
    }
    // Filled only as far as the arguments are valid. After a failure the rest stays unset, and the
    // range check does not read it because ok is tested first.
    float v[5];
    bool ok = arguments.size() == 5;
    for (std::size_t i = 0; ok && i < 5; ++i) {
        ok = arguments[i].IsNumber() && std::isfinite(arguments[i].AsDouble());
        v[i] = ok ? static_cast<float>(arguments[i].AsDouble()) : 0.f;
    }
    ok = ok && std::abs(v[0]) <= kMaxCoordinate && std::abs(v[1]) <= kMaxCoordinate &&
         std::abs(v[2]) <= kMaxCoordinate && std::abs(v[3]) <= 720.f && v[4] >= 0.f && v[4] <= kMaxSpeed;
    if (!ok) {
        Log::Warning(std::string("Malformed ") + kPoseCall + " dropped");
        return false;
    }
    const Transform& t = transform();
    const glm::vec3 target{v[0], v[1], v[2]};
    // The glide starts where the copy stands now, even in the middle of an earlier glide, so an
    // early pose bends the path without a jump.
    m_from = t.position();
    m_fromYaw = YawOf(t);
    m_to = target;
    m_toYaw = v[3];
    m_speed = v[4];
    m_hasTarget = true;
    // A far jump is a new place, not a walk there.
    m_progress = glm::distance(m_from, target) > kSnapDistance ? 1.0 : 0.0;
    // Follow does nothing at full progress, so a jump has to be placed here.
    if (m_progress >= 1.0) {
        transform().SetPosition(m_to);
        transform().SetRotation(Heading(m_toYaw));
    }
    // The flag holds until the next pose, which is why the owner's closing pose with speed 0 is
    // needed to end the walk.
    if (Animator* animator = m_animator.get(); animator != nullptr && animator->HasParameter("walk")) {
        animator->SetBool("walk", m_speed > kWalkingSpeed);
    }
    return true;
}

void NetworkTransformSync::Follow() {
    if (!m_hasTarget || m_progress >= 1.0) {
        return;
    }
    // At 60 frames a second each frame adds about 0.17, so a glide takes about six frames. The cap
    // keeps the copy at the received pose until another arrives.
    m_progress = std::min(1.0, m_progress + Time::deltaTime() / kMovingInterval);
    const float k = static_cast<float>(m_progress);
    transform().SetPosition(glm::mix(m_from, m_to, k));
    // Going through TurnBetween takes the short way: halfway from 350 to 10 is 360, where plain
    // mixing would face 180.
    transform().SetRotation(Heading(m_fromYaw + TurnBetween(m_fromYaw, m_toYaw) * k));
}

}  // namespace Zelvo::Project::Scripts::Multiplayer
