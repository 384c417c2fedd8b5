/*
 * Gives the lobby one shared place for its views, containers and status pictures, reached through
 * Instance() after Awake has claimed it. The methods that act on a view skip a missing reference,
 * so their callers need not check it first.
 */
#include "lobby/ReferenceManagerMenu.h"

#include "app/LoadImage.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

using namespace Expo::Platform;

void ReferenceManagerMenu::Awake() {
    Claim(*this, Expo::Platform::HolderLifetime::Scene, Expo::Platform::OnDuplicate::StayIdle);
}

void ReferenceManagerMenu::LoadImageInUi(Ref<UI::Image> image, const std::string& url) {
    // An empty address leaves the current picture in place.
    if (url.empty() || !image) {
        return;
    }
    if (Core::LoadImage* loader = loadImage.get()) {
        loader->LoadImageInUi(image, url);
    }
}

void ReferenceManagerMenu::ShowLoading() {
    if (UI::UIView* v = loadingCircle.get()) {
        v->Show();
    }
}

void ReferenceManagerMenu::HideLoading() {
    if (UI::UIView* v = loadingCircle.get()) {
        v->Hide();
    }
}

void ReferenceManagerMenu::ShowNoData() {
    if (UI::UIView* v = noDataMessagePanel.get()) {
        v->Show();
    }
}

std::shared_ptr<Sprite> ReferenceManagerMenu::StatusSprite(bool live, bool recorded) const {
    // Live wins: live and recorded together give liveImage; neither gives upcomingImage.
    if (live) {
        return liveImage;
    }
    return recorded ? recordedImage : upcomingImage;
}

// Sets only the button's interactable flag; an empty reference is ignored.
void SetInteractable(const Ref<UI::Button>& button, bool on) {
    if (UI::Button* b = button.get()) {
        b->interactable = on;
    }
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
