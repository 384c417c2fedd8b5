/*
 * Registers a function that builds the popup's objects under a given root and hands the labels and
 * button to the UIPopup, whose texts start empty.
 */
#include "scenes/templates/BasicPopup.h"

#include "platform/ui.h"

namespace Expo::Scenes {

using namespace Expo::Platform;

void RegisterBasicPopupTemplate() {
    UI::PopupTemplates::Register(kBasicPopup, [](GameObject& root, UI::UIPopup& popup) {
        // Black at 60 percent opacity, stretched below to fill the parent, so the scene behind
        // shows dimmed.
        root.AddComponent<UI::Image>().color = Color{0, 0, 0, 0.6f};
        root.GetComponent<UI::RectTransform>()->Stretch();
        GameObject& panel = UI::CreateUIObject("Panel", &root);
        panel.AddComponent<UI::Image>();
        panel.GetComponent<UI::RectTransform>()->SetSize({800.f, 500.f});
        popup.titleLabel = &UI::AddText(panel, "Title", "");
        popup.messageLabel = &UI::AddText(panel, "Message", "");
        UI::Button& ok = UI::AddButton(panel, "OkButton", "OK");
        popup.buttons = {Ref<UI::Button>(ok)};
        popup.showDuration = 0.25f;
        popup.hideDuration = 0.25f;
    });
}

}  // namespace Expo::Scenes
