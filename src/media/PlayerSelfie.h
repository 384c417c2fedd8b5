// The selfie on an avatar: the phone prop shown to the whole room while the pose runs,
// the avatar's own selfie camera, and the mover locked during the pose. The selfie
// animation calls these at its key moments.
#pragma once

#include <cstdint>

#include "platform/engine.h"
#include "platform/realtime.h"
#include "platform/world3d.h"

namespace Zelvo::Project::Scripts::Multiplayer {

class PlayerSelfie : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<Expo::Platform::Camera> selfieCamera;
    Expo::Platform::Ref<Expo::Platform::GameObject> mobile;

    void ShowMobile();
    void HideMobile();
    void RPCShowMobile(std::int32_t viewID);
    void RPCHideMobile(std::int32_t viewID);
    void TakeSelfie();
    void StopUserInteraction();
    void StartUserInteraction();

    // Raised whenever an avatar's phone prop shows (true) or hides (false), whoever asked.
    static Expo::Platform::OwnedEvent<PlayerSelfie, PlayerSelfie&, bool>& mobileChanged();

    static constexpr const char* kShowCall = "RPCShowMobile";
    static constexpr const char* kHideCall = "RPCHideMobile";

protected:
    void Awake() override;
    void Start() override;

private:
    bool IsOwn() const;  // Not networked, or networked and owned here.
    void SetMobile(bool shown);
    void SendOrSet(const char* call, bool shown);
    void SetUserBusy(bool busy);

    Expo::Platform::Ref<Expo::Platform::NetworkView> m_view;
    Expo::Platform::Subscription m_events;
};

// The selfie pose as the avatar's animation plays it: when "selfie" turns on it is reset
// and the pose's events fire at their moments (ShowMobile and StopUserInteraction at
// once, TakeSelfie after takeAfter, HideMobile and StartUserInteraction at the end).
class SelfiePose : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<Expo::Platform::Animator> animator;
    double takeAfter = 0.5;
    double length = 1.5;

protected:
    void Update() override;

private:
    Expo::Platform::Task Play();
    bool m_playing = false;
};

}  // namespace Zelvo::Project::Scripts::Multiplayer
