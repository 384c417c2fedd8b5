/*
 * Awake finds the toggle, OnEnable subscribes to its changes until OnDisable, and both Start and
 * each change pass the state to Apply.
 */
#include "app/ToggleScript.h"

namespace Zelvo::Project::Scripts {

using namespace Expo::Platform;

void ToggleScript::Awake() {
    m_toggle = GetComponent<UI::Toggle>();
}

void ToggleScript::OnEnable() {
    if (UI::Toggle* toggle = m_toggle.get()) {
        m_changed = toggle->onValueChanged.Subscribe([this](bool isOn) { Apply(isOn); });
    }
}

void ToggleScript::Start() {
    // Brings the images in line with the toggle before its first change.
    if (UI::Toggle* toggle = m_toggle.get()) {
        Apply(toggle->isOn());
    }
}

void ToggleScript::OnDisable() {
    m_changed.Reset();
}

void ToggleScript::Apply(bool isOn) {
    if (GameObject* on = onStateImage.get()) {
        on->SetActive(isOn);
    }
    if (GameObject* off = offStateImage.get()) {
        off->SetActive(!isOn);
    }
}

}  // namespace Zelvo::Project::Scripts
