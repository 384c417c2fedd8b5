/*
 * Turns lobby clicks into scene changes and keeps the reminder list in step with AppManager. World
 * buttons go through EnterWorld, which leaves the first zone in static fields of
 * MultiplayerSceneHandler; stream buttons go through OpenStream, which selects the link in
 * VideoLinkHolder before the scene switches. Awake must run before a logout, because it creates
 * the mSecurityManager that the delayed file write dereferences.
 */
#include "lobby/MenuSceneButtonManager.h"

#include <random>
#include "account/SessionFile.h"

#include "app/AllUrls.h"
#include "app/AppManager.h"
#include "app/SceneSearch.h"
#include "app/SwitchScene.h"
#include "app/UniversalAudioManager.h"
#include "app/UserInfo.h"
#include "chat/ExhibitorChatManager.h"
#include "lobby/ExhibitorInfoHolder.h"
#include "lobby/ListContainers.h"
#include "lobby/ReferenceManagerMenu.h"
#include "lobby/ZoneButtonToggleManager.h"
#include "media/NotificationItem.h"
#include "media/VideoLinkHolder.h"
#include "platform/log.h"
#include "platform/services.h"
#include "world/MultiplayerSceneHandler.h"

namespace Zelvo::Project::Scripts::Menu_Scene {

using namespace Expo::Platform;
using ExhibitorChat = Zelvo::Project::WebSocket::Scripts::Connection::ChatManager;

namespace {
using Events::ReferenceManagerMenu;
using Multiplayer::MultiplayerSceneHandler;
using Video_Player_Scene::VideoLinkHolder;
constexpr const char* kLiveStreamingScene = "LiveStreamingScene";
}  // namespace

void MenuSceneButtonManager::Awake() {
    mSecurityManager.emplace();
    // An assigned switcher is kept; the scene is searched only when there is none.
    if (!switchScene) {
        switchScene = Core::FindInScene<App_Version_Check_Scene::SwitchScene>(*this);
    }
    InstantiateNotification();
}

void MenuSceneButtonManager::OnEnable() {
    if (Core::AppManager* app = Core::AppManager::Instance()) {
        // The list is rebuilt whole on each notification, then the ticker is shown. Awake builds
        // the list too, but without the ticker.
        m_notifications = app->notificationReceived.Subscribe([this] {
            InstantiateNotification();
            ShowTicker();
        });
    }
}

void MenuSceneButtonManager::OnDisable() {
    m_notifications.Reset();
}

void MenuSceneButtonManager::Start() {
    SettingsStore& settings = Services::Settings();
    ReferenceManagerMenu* hub = ReferenceManagerMenu::Instance();
    // With no stored volume the toggles stay as the scene set them.
    if (hub == nullptr || !settings.HasKey(Core::UniversalAudioManager::kVolumeKey)) {
        return;
    }
    // Any volume above zero counts as on: 0.3 selects the on toggle, 0 the off toggle.
    const bool on = settings.GetFloat(Core::UniversalAudioManager::kVolumeKey, 1.0f) > 0;
    if (on && hub->musicOnToggle) {
        hub->musicOnToggle->SetIsOn(true);
    } else if (!on && hub->musicOffToggle) {
        hub->musicOffToggle->SetIsOn(true);  // its group switches the on toggle off
    } else if (!on && hub->musicOnToggle) {
        // Reached only when there is no off toggle, so the on toggle has to be switched off
        // directly.
        hub->musicOnToggle->SetIsOn(false);
    }
}

void MenuSceneButtonManager::EnterWorld(const std::string& firstZone) {
    // Both statics are set before the load starts, so the base scene can already find them.
    MultiplayerSceneHandler::initialAdditiveScene = firstZone;
    MultiplayerSceneHandler::m_connectToNetwork = true;
    if (switchScene) {
        switchScene->LoadMultiplayerBaseScene();
    } else {
        Log::Error("No scene switcher to open the world");
    }
}

void MenuSceneButtonManager::OnExteriorButtonClick() {
    EnterWorld("Exterior Scene");
}

void MenuSceneButtonManager::OnTovanZoneButtonClick() {
    // The slugs are set before the world starts loading. Without a holder the zone still opens,
    // but no category is set here.
    if (Events::ExhibitorInfoHolder* holder = Events::ExhibitorInfoHolder::Instance()) {
        holder->categorySlugForBaseScene = std::string(ZoneButtonToggleManager::tovanZoneSlug);
        holder->categorySlug = std::string(ZoneButtonToggleManager::tovanZoneSlug);
    }
    EnterWorld("Tovan Zone Scene");
}

void MenuSceneButtonManager::OnStartTourButtonClick() {
    // Needed before the draw: with an empty list, size() - 1 would wrap round to the largest
    // std::size_t.
    if (exhibitorHallList.empty()) {
        Log::Error("No exhibitor hall to tour");
        return;
    }
    // Static, so it is seeded once and later clicks continue the same sequence.
    static std::mt19937 generator{std::random_device{}()};
    // Both bounds are included: three halls give an index from 0 to 2.
    std::uniform_int_distribution<std::size_t> pick(0, exhibitorHallList.size() - 1);
    EnterWorld(exhibitorHallList[pick(generator)]);
}

// select is a plain function pointer, so only a lambda without captures fits. It runs after the
// link check and just before the scene switch; when needsLink is set and the link is empty, it
// does not run at all.
void MenuSceneButtonManager::OpenStream(const std::string& link, void (*select)(), bool needsLink) {
    if (needsLink && link.empty()) {
        if (ReferenceManagerMenu* hub = ReferenceManagerMenu::Instance(); hub && hub->joinEventMessagePanel) {
            hub->joinEventMessagePanel->Show();
        }
        return;
    }
    select();
    if (switchScene) {
        switchScene->SwitchToScene(kLiveStreamingScene);
    } else {
        Log::Error("No scene switcher to open the stream");
    }
}

void MenuSceneButtonManager::OnClickAttendSpecialEvent() {
    VideoLinkHolder* holder = VideoLinkHolder::Instance();
    // A missing holder gives an empty link, so OpenStream returns before the lambda that
    // dereferences Instance() can run.
    OpenStream(
        holder ? holder->selectedSpecialEventLink : std::string(),
        [] { VideoLinkHolder::Instance()->SetSelectedSpecialEventLink(); }, true);
}

void MenuSceneButtonManager::OnSeminarButtonClick() {
    // This stream is opened with needsLink false, so OpenStream always calls select; the holder
    // must therefore be checked here.
    if (VideoLinkHolder::Instance() == nullptr) {
        Log::Error("No stream-link holder");
        return;
    }
    OpenStream(
        {}, [] { VideoLinkHolder::Instance()->SetSelectedWebinarLink(); }, false);
}

void MenuSceneButtonManager::OnListenConcertButtonClick() {
    // As with the special event, a null holder becomes an empty link and ends in the join-event
    // message.
    VideoLinkHolder* holder = VideoLinkHolder::Instance();
    OpenStream(
        holder ? holder->selectedConcertLink : std::string(),
        [] { VideoLinkHolder::Instance()->SetSelectedConcertLink(); }, true);
}

void MenuSceneButtonManager::OnClickSoundOn(bool isOn) {
    if (Core::UniversalAudioManager* music = Core::UniversalAudioManager::Instance()) {
        music->SetMusicSettings(isOn ? 1.0f : 0.0f);
    }
}

void MenuSceneButtonManager::InstantiateNotification() {
    ReferenceManagerMenu* hub = ReferenceManagerMenu::Instance();
    const Core::AppManager* app = Core::AppManager::Instance();
    if (hub == nullptr) {
        return;
    }
    // Comes before the AppManager check, so without one the list ends up empty rather than
    // outdated.
    ClearAll();
    if (app == nullptr) {
        return;
    }
    for (const std::string& message : app->notificationList) {
        if (auto* item = Events::AddItem<Auth_Scene::NotificationItem>(hub->notiTemplate,
                                                                       hub->notiTemplateParent.get())) {
            item->message = message;
        }
    }
}

void MenuSceneButtonManager::ShowTicker() {
    if (ReferenceManagerMenu* hub = ReferenceManagerMenu::Instance(); hub && hub->notiTicker) {
        hub->notiTicker->SetActive(true);
    }
}

void MenuSceneButtonManager::ClearAll() {
    if (ReferenceManagerMenu* hub = ReferenceManagerMenu::Instance()) {
        Events::RemoveAllChildren(hub->notiTemplateParent.get());
    }
}

// Memory is cleared at once, while the file is rewritten by the coroutine a second later. The
// other fields of loginInfo are left as they are.
void MenuSceneButtonManager::OnLogoutButtonClicked() {
    if (Auth_Scene::UserInfo* user = Auth_Scene::UserInfo::Instance()) {
        user->loginInfo.userName.clear();
        user->loginInfo.password.clear();
        user->loginInfo.authToken.clear();
        user->loginInfo.autoLogin = false;
    }
    if (ExhibitorChat* chat = ExhibitorChat::Instance()) {
        chat->CloseChat();
    }
    StartCoroutine(StoreLoginInfoInLocal(1));
}

Task MenuSceneButtonManager::StoreLoginInfoInLocal(double delaySeconds) {
    co_await Seconds(delaySeconds);
    // Looked up again after the wait, since the object may have gone meanwhile. The file receives
    // loginInfo as it stands now, not as it was at the click.
    if (const Auth_Scene::UserInfo* user = Auth_Scene::UserInfo::Instance()) {
        Auth_Scene::SessionFile::Write(user->loginInfo, *mSecurityManager, Core::AllUrls::m_securityKey);
    }
    // Comes after the write, so the sign-in scene is requested only once Write has returned. It is
    // requested even if there was no UserInfo to write.
    if (switchScene) {
        switchScene->SwitchToScene("Auth Scene");
    } else {
        Log::Error("No scene switcher to open the sign-in");
    }
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene
