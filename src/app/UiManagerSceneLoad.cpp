/*
 * Resets, shows and hides a loading view through references that may each be empty, in which case
 * that part is skipped and the rest still runs.
 */
#include "app/UiManagerSceneLoad.h"

namespace Zelvo::Project::Scripts::Core {

namespace {
// Takes the reference itself, so Clear can pass a label that is not assigned without testing it
// first.
void SetLabel(const Expo::Platform::Ref<Expo::Platform::UI::Text>& label, const char* text) {
    if (auto* l = label.get()) {
        l->SetText(text);
    }
}
}  // namespace

void UiManagerSceneLoad::Clear() {
    if (auto* bar = progressbar.get()) {
        bar->SetFillAmount(0);
    }
    SetLabel(currentMbText, "0");
    SetLabel(totalMbText, "calculating");
    SetLabel(messageText, "loading");
    SetLabel(percentageText, "0%");
}

void UiManagerSceneLoad::ShowUiPanel() {
    if (auto* view = loaderUi.get()) {
        view->Show();
    }
}

void UiManagerSceneLoad::HideUiPanel() {
    if (auto* circle = loadCircle.get()) {
        circle->InstantHide();
    }
    if (auto* view = loaderUi.get()) {
        view->Hide();
    }
}

}  // namespace Zelvo::Project::Scripts::Core
