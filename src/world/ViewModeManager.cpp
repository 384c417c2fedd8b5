/*
 * Stores the chosen view and raises viewChanged on each switch, even to the same view, and once by
 * timer after creation. ViewChanger listens while enabled and answers with a fresh tween, which
 * its Update advances frame by frame.
 */
#include "world/ViewModeManager.h"

namespace Zelvo::Project::Scripts::Core {

using namespace Expo::Platform;

void ViewModeManager::Awake() {
    Invoke(
        "AnnounceView", [this] { viewChanged.Raise(); }, kFirstAnnouncement);
}

void ViewModeManager::SwitchView(View newView) {
    currentView = newView;
    viewChanged.Raise();
}

void ViewModeManager::SwitchViewFromToggle(bool firstPerson) {
    SwitchView(firstPerson ? View::FirstPerson : View::ThirdPerson);
}

void ViewChanger::OnEnable() {
    if (!m_viewModeManager) {
        m_viewModeManager = GetComponent<ViewModeManager>();
    }
    if (ViewModeManager* manager = m_viewModeManager.get()) {
        m_changed = manager->viewChanged.Subscribe([this] { Changed(); });
    }
}

void ViewChanger::OnDisable() {
    m_changed.Reset();
}

void ViewChanger::Update() {
    m_tweens.Update(static_cast<float>(Time::deltaTime()));
}

void ViewChanger::Changed() {
    const bool first = m_viewModeManager && m_viewModeManager->currentView == View::FirstPerson;
    // The running tween ends first, as two at once would both write m_value.
    m_tweens.KillAll();
    m_tweens.Float(first ? 2.f : 0.4f, first ? 0.5f : 2.f, switchDuration, [this](float v) { m_value = v; });
}

}  // namespace Zelvo::Project::Scripts::Core
