/*
 * Switches the texts below its object between their own colours and selectedColor as the toggle on
 * the same object changes. Awake records every text with its current colour, in separate lists for
 * the Pro kind and the rest, and Apply later paints from these lists.
 */
#include "app/ChangeTextColorOnSelect.h"

namespace Zelvo::Project::Scripts::Core {

using namespace Expo::Platform;

void ChangeTextColorOnSelect::Awake() {
    tmpTextsToChangeColor.clear();
    normalTextsToChangeColor.clear();
    tmpTextsList.clear();
    normalTextsList.clear();
    for (UI::Text* text : gameObject().GetComponentsInChildren<UI::Text>(true)) {
        if (text->textKind == UI::TextKind::Pro) {
            tmpTextsToChangeColor.emplace_back(text);
            tmpTextsList.push_back({text->color, Ref<UI::Text>(text)});
        } else {
            normalTextsToChangeColor.emplace_back(text);
            normalTextsList.push_back({text->color, Ref<UI::Text>(text)});
        }
    }
    toggle = GetComponent<UI::Toggle>();
    // Painting waits until all colours are recorded; otherwise a toggle that starts on would have
    // selectedColor saved as the normal colour.
    if (UI::Toggle* t = toggle.get()) {
        Apply(t->isOn());
    }
}

void ChangeTextColorOnSelect::OnEnable() {
    if (UI::Toggle* t = toggle.get()) {
        m_changed = t->onValueChanged.Subscribe([this](bool isOn) { Apply(isOn); });
    }
}

void ChangeTextColorOnSelect::OnDisable() {
    // Only this component's own listener goes: the toggle's other listeners (the
    // screen's own handlers) must keep working when the panel comes back.
    m_changed.Reset();
}

void ChangeTextColorOnSelect::Apply(bool isOn) {
    for (const TmpTexts& entry : tmpTextsList) {
        // A reference that no longer yields a text is skipped, and the remaining entries are still
        // painted.
        if (UI::Text* text = entry.text.get()) {
            text->color = isOn ? selectedColor : entry.normalColor;
        }
    }
    for (const NormalTexts& entry : normalTextsList) {
        if (UI::Text* text = entry.text.get()) {
            text->color = isOn ? selectedColor : entry.normalColor;
        }
    }
}

}  // namespace Zelvo::Project::Scripts::Core
