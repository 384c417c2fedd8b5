// Carries a networked avatar's place to the other clients. The owner's copy sends its
// position, heading and walking speed as an unbuffered call to the others, about ten
// times a second while it moves or turns and once a second while it stands (a visitor
// who joins later sees the current place within a second). The other copies glide
// toward the latest pose over about one send interval, snap when it is more than a few
// metres away (a zone change, a teleport), and walk while the owner's speed says so.
//
// Poses are untrusted: a call from anyone but the view's owner, with the wrong number or
// kinds of arguments, or with non-finite or absurd values, is dropped with a log line.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "platform/engine.h"
#include "platform/json.h"
#include "platform/realtime.h"
#include "platform/world3d/animator.h"

namespace Zelvo::Project::Scripts::Multiplayer {

class NetworkTransformSync : public Expo::Platform::Component {
public:
    static constexpr const char* kPoseCall = "RPC_AvatarPose";  // x, y, z, yaw (degrees), speed (m/s)
    static constexpr double kMovingInterval = 0.1;              // seconds between poses while moving
    static constexpr double kStandingInterval = 1.0;            // seconds between poses while standing
    static constexpr float kSnapDistance = 4.f;                 // metres beyond which a copy jumps
    static constexpr float kMaxCoordinate = 10000.f;            // metres from the origin a pose may be
    static constexpr float kMaxSpeed = 50.f;                    // metres per second a pose may claim
    static constexpr float kWalkingSpeed = 0.2f;                // the copy walks above this

    // The receiver of a pose call; false (logged) when it was dropped.
    bool RPC_AvatarPose(const std::vector<Expo::Platform::Json::Value>& arguments,
                        const Expo::Platform::RealtimePlayer& sender);

    bool HasPose() const { return m_hasTarget; }  // A copy received a pose.
    glm::vec3 targetPosition() const { return m_to; }
    float targetYaw() const { return m_toYaw; }
    float receivedSpeed() const { return m_speed; }

protected:
    void Awake() override;
    void Update() override;

private:
    void Send(double now);
    void Follow();

    Expo::Platform::Ref<Expo::Platform::NetworkView> m_view;
    Expo::Platform::Ref<Expo::Platform::Animator> m_animator;
    // The owner's side: the last pose sent and when.
    bool m_sent = false;
    double m_sentAt = 0;
    glm::vec3 m_sentPosition{0};
    float m_sentYaw = 0;
    float m_sentSpeed = 0;
    // The copy's side: the glide from the pose shown when the call came to the one received.
    bool m_hasTarget = false;
    glm::vec3 m_from{0};
    glm::vec3 m_to{0};
    float m_fromYaw = 0;
    float m_toYaw = 0;
    float m_speed = 0;
    double m_progress = 1;  // 0..1 along the glide
};

}  // namespace Zelvo::Project::Scripts::Multiplayer
