#include "lobby/ReferenceManagerMenu.h"

// The UI image loader belongs to the account screens; the lobby uses it once it is in the tree.
#if __has_include("app/LoadImage.h")
#include "app/LoadImage.h"
#define EXPO_LOBBY_HAVE_LOAD_IMAGE 1
#endif

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

using namespace Expo::Platform;

void ReferenceManagerMenu::Awake() {
    if (!Instance) {
        Instance = this;
    }
}

void ReferenceManagerMenu::LoadImageInUi(Ref<UI::Image> image, const std::string& url) {
    if (url.empty() || !image) {
        return;
    }
#ifdef EXPO_LOBBY_HAVE_LOAD_IMAGE
    if (Core::LoadImage* loader = loadImage.get()) {
        loader->LoadImageInUi(image, url);
    }
#endif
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
    if (live) {
        return liveImage;
    }
    return recorded ? recordedImage : upcomingImage;
}

void SetInteractable(const Ref<UI::Button>& button, bool on) {
    if (UI::Button* b = button.get()) {
        b->interactable = on;
    }
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
