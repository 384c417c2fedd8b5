/*
 * Links the InternetChecker on the same object to the shared message popup. OnEnable subscribes to
 * the checker's two events and OnDisable drops both subscriptions. The popup's button runs
 * LoadMenu, which goes on only with a video player: it stops the video, waits a second and lets
 * LoadNow restore the music volume and switch scenes.
 */
#include "app/InternetPopupManager.h"

#include "app/InternetChecker.h"
#include "app/PopupScript.h"
#include "app/SwitchScene.h"
#include "app/UniversalAudioManager.h"
#include "media/VideoPlayerManager.h"

namespace Zelvo::Project::Scripts::Core {

using namespace Expo::Platform;

void InternetPopupManager::Awake() {
    m_internetChecker = GetComponent<InternetChecker>();
}

void InternetPopupManager::OnEnable() {
    // Relies on Awake having looked up the checker; without one, nothing is subscribed and no
    // popup appears by itself.
    if (InternetChecker* checker = m_internetChecker.get()) {
        m_available = checker->internetAvailable.Subscribe([this] { HidePopup(); });
        m_unavailable = checker->internetUnavailable.Subscribe([this] { ShowPopup(); });
    }
}

void InternetPopupManager::OnDisable() {
    m_available.Reset();
    m_unavailable.Reset();
}

void InternetPopupManager::ShowPopup() {
    UI::UIPopup* open = PopupScript::s_popup.get();
    if (open != nullptr && open->gameObject().activeInHierarchy()) {
        return;
    }
    // The popup keeps its action in a static member that can outlive this component, hence the
    // WhileAlive wrapper.
    PopupScript::ShowPopup(kBasicPopup, "No Internet", "No Internet Connection. Please try again later.",
                           WhileAlive(*this, [this] { LoadMenu(); }));
}

void InternetPopupManager::HidePopup() {
    // Called while the status still reads unavailable: the moment connectivity returns.
    if (PopupScript::s_popup && InternetChecker::InternetStatus == InternetStatus::InternetUnavailable) {
        PopupScript::ClosePopup();
    }
}

// Without a video player the press has no effect beyond closing the popup.
void InternetPopupManager::LoadMenu() {
    Video_Player_Scene::VideoPlayerManager* video = videoPlayerManager.get();
    if (video == nullptr) {
        return;
    }
    video->StopVideo();
    Invoke(
        "LoadNow", [this] { LoadNow(); }, 1.0);
}

void InternetPopupManager::LoadNow() {
    if (UniversalAudioManager* music = UniversalAudioManager::Instance()) {
        music->SetMusicVolume(1);
    }
    if (App_Version_Check_Scene::SwitchScene* switcher = switchScene.get()) {
        switcher->SwitchToScene("Menu Scene");
    }
}

}  // namespace Zelvo::Project::Scripts::Core
