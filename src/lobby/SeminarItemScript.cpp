/*
 * Ties one seminar row and its tick box to the reminder manager. Start fills the texts, registers
 * the row and has the manager lock rows whose reminders are already recorded. From then on a
 * change of the tick box edits the manager's list of slugs, which is what a later send takes.
 */
#include "lobby/SeminarItemScript.h"

#include <algorithm>

#include "lobby/SignUpForSeminarManager.h"

namespace Zelvo::Project::Scripts {

using namespace Expo::Platform;

void SeminarItemScript::Awake() {
    _signUpForSeminarManager = FindObjectOfType<SignUpForSeminarManager>(true);
}

void SeminarItemScript::OnEnable() {
    if (UI::Toggle* t = toggle.get()) {
        m_toggle = t->onValueChanged.Subscribe([this](bool on) { ToggleStratusChangedListener(on); });
    }
    // Start does the first registration, after the event data is in place. Start runs once, so
    // later activations register here.
    if (m_started && _signUpForSeminarManager) {
        _signUpForSeminarManager->Register(*this);
    }
}

void SeminarItemScript::OnDisable() {
    m_toggle.Reset();
    if (SignUpForSeminarManager* manager = _signUpForSeminarManager.get()) {
        manager->Unregister(*this);
    }
}

void SeminarItemScript::Start() {
    m_started = true;
    if (titleText) {
        titleText->SetText(seminarEvent.title);
    }
    if (!seminarEvent.speakers.empty() && speakerText) {
        speakerText->SetText(seminarEvent.speakers.front().name);
    }
    if (startTimeText) {
        startTimeText->SetText(seminarEvent.start_time + "  -  " + seminarEvent.end_time);
    }
    if (SignUpForSeminarManager* manager = _signUpForSeminarManager.get()) {
        manager->Register(*this);
        manager->SetCheckboxStatus();
    }
}

void SeminarItemScript::ToggleStratusChangedListener(bool isOn) {
    SignUpForSeminarManager* manager = _signUpForSeminarManager.get();
    if (manager == nullptr) {
        return;
    }
    std::vector<std::string>& events = manager->wishListForSignUp.events;
    // Looking the slug up first keeps it in the list at most once, however often the box is
    // ticked.
    auto it = std::find(events.begin(), events.end(), seminarEvent.slug);
    if (isOn && it == events.end()) {
        events.push_back(seminarEvent.slug);
    } else if (!isOn && it != events.end()) {
        events.erase(it);
    }
}

void SeminarItemScript::Lock() {
    UI::Toggle* t = toggle.get();
    if (t == nullptr) {
        return;
    }
    t->interactable = false;
    // Blocking taps does not stop this call from raising the listener, so a recorded slug can join
    // the list to send as well.
    t->SetIsOn(true);
    UI::CanvasGroup* group = t->gameObject().GetComponent<UI::CanvasGroup>();
    if (group == nullptr) {
        group = &t->gameObject().AddComponent<UI::CanvasGroup>();
    }
    group->alpha = 0.5f;
}

}  // namespace Zelvo::Project::Scripts
