// The view mode toggle: first or third person, announced through viewChanged. What the
// mode drives beyond the per-zone setting of the zone handler is left open; ViewChanger
// follows it with a value that nothing reads yet.
#pragma once

#include "platform/engine.h"
#include "platform/tween.h"

namespace Zelvo::Project::Scripts::Core {

enum class View { FirstPerson = 0, ThirdPerson = 1 };

class ViewModeManager : public Expo::Platform::Component {
public:
    static constexpr double kFirstAnnouncement = 0.6;  // seconds after creation

    View currentView = View::ThirdPerson;
    Expo::Platform::Event<> viewChanged;

    void SwitchView(View newView);
    void SwitchViewFromToggle(bool firstPerson);

protected:
    void Awake() override;
};

class ViewChanger : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<ViewModeManager> m_viewModeManager;
    float switchDuration = 0.5f;

    float value() const { return m_value; }  // interpolated on every change of view

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Changed();

    Expo::Platform::TweenRunner m_tweens;
    Expo::Platform::Subscription m_changed;
    float m_value = 0;
};

}  // namespace Zelvo::Project::Scripts::Core
