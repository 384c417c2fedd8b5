/*
 * Carries out the world scene's button actions for music, zone travel and visitor chat. Zone
 * actions keep the zone slug in the hub and the category in ExhibitorInfoHolder, then load a hall
 * through the scene handler, mostly by way of LoadRandomHall. Chat actions work on the
 * ChatRequestHandler of the local avatar and on the hub's chat window. Hub, holder and avatar are
 * looked up on each action, because any of them can be absent.
 */
#include "world/MultiplayerSceneButtonController.h"

#include <random>

#include "app/UniversalAudioManager.h"
#include "chat/ChannelSelector.h"
#include "chat/RoomChatManager.h"
#include "lobby/ExhibitorInfoHolder.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "stalls/StallCounter.h"
#include "world/ChatRequestHandler.h"
#include "world/MultiplayerReferenceManager.h"
#include "world/MultiplayerSceneHandler.h"

namespace Zelvo::Project::Scripts::Multiplayer {

namespace {

// A zone chosen anew starts its halls from the first page.
void ResetPager(MultiplayerReferenceManager& hub) {
    if (hub.stallCounter) {
        hub.stallCounter->ResetCurrent();
        hub.stallCounter->ResetRemaining();
    }
}

}  // namespace

using namespace Expo::Platform;
using Menu_Scene::Events::ExhibitorInfoHolder;

namespace {

// A view this world does not have is skipped, so callers need no check of their own.
void ShowView(const Ref<UI::UIView>& view) {
    if (UI::UIView* v = view.get()) {
        v->Show();
    }
}
void HideView(const Ref<UI::UIView>& view) {
    if (UI::UIView* v = view.get()) {
        v->Hide();
    }
}

}  // namespace

void MultiplayerSceneButtonController::Start() {
    SettingsStore& settings = Services::Settings();
    MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    // Without a stored volume the toggles keep the state the scene gave them.
    if (hub == nullptr || !settings.HasKey(Core::UniversalAudioManager::kVolumeKey)) {
        return;
    }
    // Any volume above 0 counts as on: 0.3 sets only the on toggle, while 0 clears it and sets the
    // off toggle.
    const bool on = settings.GetFloat(Core::UniversalAudioManager::kVolumeKey, 1.0f) > 0;
    if (hub->musicOnToggle) {
        hub->musicOnToggle->SetIsOn(on);
    }
    if (!on && hub->musicOffToggle) {
        hub->musicOffToggle->SetIsOn(true);  // the pair shows one choice even while the UI is hidden
    }
}

void MultiplayerSceneButtonController::OnClickSoundOn(bool isOn) {
    // The switch knows only full volume and silence; a level between them is not restored.
    if (Core::UniversalAudioManager* music = Core::UniversalAudioManager::Instance()) {
        music->SetMusicSettings(isOn ? 1.0f : 0.0f);
    }
}

void MultiplayerSceneButtonController::LoadRandomHall() {
    MultiplayerSceneHandler* handler = multiplayerSceneHandler.get();
    // The empty list has to be caught here: size() - 1 is unsigned and would wrap to a huge upper
    // bound below.
    if (handler == nullptr || exhibitorHallList.empty()) {
        Log::Error("No zone handler or hall to load");
        return;
    }
    // Seeded once and shared by later calls, so each pick continues the same random sequence.
    static std::mt19937 generator{std::random_device{}()};
    // Both bounds are included: three halls give an index from 0 to 2.
    std::uniform_int_distribution<std::size_t> pick(0, exhibitorHallList.size() - 1);
    handler->LoadZone(exhibitorHallList[pick(generator)], true);
}

void MultiplayerSceneButtonController::LoadTovanZone(const std::string& zoneName) {
    MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    if (hub == nullptr) {
        return;
    }
    // Choosing the zone the visitor is already in only shows a message; nothing is reloaded.
    if (hub->currentZoneSlug == tovanZoneSlug) {
        ShowView(hub->sameZoneMessagePanel);
        return;
    }
    // The slug is fixed, while zoneName only tells the handler which scene zone to load. Hub and
    // holder are updated before the marker is set and loading starts.
    hub->currentZoneSlug = std::string(tovanZoneSlug);
    if (ExhibitorInfoHolder* holder = ExhibitorInfoHolder::Instance()) {
        holder->categorySlugForBaseScene = std::string(tovanZoneSlug);
        holder->categorySlug = std::string(tovanZoneSlug);
    }
    HideView(hub->zonesPanel);
    if (hub->zoneButtonToogleManager) {
        hub->zoneButtonToogleManager->SetMarker();
    }
    if (MultiplayerSceneHandler* handler = multiplayerSceneHandler.get()) {
        handler->LoadZone(zoneName, true);
    }
}

void MultiplayerSceneButtonController::LoadExhibitorZone() {
    MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    ExhibitorInfoHolder* holder = ExhibitorInfoHolder::Instance();
    if (hub == nullptr) {
        return;
    }
    // The category must have been put into the holder before this call. Without a holder it is
    // empty, which matches a hub that has no current zone yet and so shows the same-zone message.
    const std::string category = holder != nullptr ? holder->categorySlug : std::string();
    if (hub->currentZoneSlug == category) {
        ShowView(hub->sameZoneMessagePanel);
        return;
    }
    hub->currentZoneSlug = category;
    if (holder != nullptr) {
        holder->categorySlugForBaseScene = category;
    }
    // The pager is reset before the hall loads, so that a page reached in the old zone is not
    // applied to the new one.
    ResetPager(*hub);
    HideView(hub->zonesPanel);
    LoadRandomHall();
}

// Differs from LoadExhibitorZone in having no same-zone check, so a search result in the current
// zone still loads a hall. The zone panel is left as it is.
void MultiplayerSceneButtonController::LoadExhibitorThroughSearch() {
    MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    ExhibitorInfoHolder* holder = ExhibitorInfoHolder::Instance();
    if (hub == nullptr) {
        return;
    }
    const std::string category = holder != nullptr ? holder->categorySlug : std::string();
    hub->currentZoneSlug = category;
    if (holder != nullptr) {
        holder->categorySlugForBaseScene = category;
    }
    ResetPager(*hub);
    LoadRandomHall();
}

void MultiplayerSceneButtonController::LoadExtendedExhibitor() {
    MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    if (ExhibitorInfoHolder* holder = ExhibitorInfoHolder::Instance(); holder != nullptr && hub != nullptr) {
        // The slug goes the other way here, from the hub to the holder: the visitor stays in the
        // zone and gets another hall. The pager is not reset, so its position is kept.
        holder->categorySlugForBaseScene = hub->currentZoneSlug;
        holder->categorySlug = hub->currentZoneSlug;
    }
    LoadRandomHall();
}

void MultiplayerSceneButtonController::LoadRandomZone() {
    if (ExhibitorInfoHolder* holder = ExhibitorInfoHolder::Instance()) {
        // Only the hall is random; the category is always the one in mibSlug.
        holder->categorySlugForBaseScene = std::string(mibSlug);
        holder->categorySlug = std::string(mibSlug);
    }
    LoadRandomHall();
}

namespace {

ChatRequestHandler* LocalHandler(MultiplayerReferenceManager*& hub) {
    // The hub is handed back through the parameter even when the result is null, so a caller can
    // go on without an avatar. It can itself be null; a handler that is not null guarantees a hub.
    hub = MultiplayerReferenceManager::Instance();
    GameObject* avatar = hub != nullptr ? hub->player.get() : nullptr;
    return avatar != nullptr ? avatar->GetComponent<ChatRequestHandler>() : nullptr;
}

// An answer to the request panel: the local avatar's handler, with the panel hidden.
ChatRequestHandler* Answering(MultiplayerReferenceManager*& hub) {
    ChatRequestHandler* handler = LocalHandler(hub);
    if (handler != nullptr && hub->chatRequestPanel) {
        hub->chatRequestPanel->Hide();
    }
    return handler;
}

// The number, the badge and the list of unread channels are cleared together so that they keep
// agreeing.
void ClearUnread(MultiplayerReferenceManager& hub) {
    if (hub.chatNotificationCount) {
        hub.chatNotificationCount->SetText("");
    }
    if (hub.chatNotification) {
        hub.chatNotification->SetActive(false);
    }
    if (hub.chatManager) {
        hub.chatManager->unreadMessageChannelList.clear();
    }
}

}  // namespace

void MultiplayerSceneButtonController::AcceptMessageRequest() {
    MultiplayerReferenceManager* hub = nullptr;
    ChatRequestHandler* handler = Answering(hub);
    if (handler == nullptr) {
        return;
    }
    // The oldest entry at the front is the one answered, and its name becomes the chat partner
    // before AcceptRequest runs. With no entry waiting, the chat window still opens.
    if (!handler->requestedUsername.empty()) {
        hub->destinationUsername = handler->requestedUsername.front();
        handler->AcceptRequest();
    }
    OpenChatWindow();
}

void MultiplayerSceneButtonController::RejectMessageRequest() {
    MultiplayerReferenceManager* hub = nullptr;
    ChatRequestHandler* handler = Answering(hub);
    if (handler == nullptr) {
        return;
    }
    handler->RejectedRequest();
    Log::Info("Rejected");
}

void MultiplayerSceneButtonController::OpenChatWindow() {
    MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    if (hub == nullptr) {
        return;
    }
    ClearUnread(*hub);
    if (hub->chatCanvas) {
        hub->chatCanvas->Show();
    }
}

void MultiplayerSceneButtonController::CloseChatWindow() {
    MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    if (hub == nullptr) {
        return;
    }
    // Closing counts as having read everything, just as opening does.
    ClearUnread(*hub);
    if (hub->chatCanvas) {
        hub->chatCanvas->Hide();
    }
    // Without a channel there is nobody to write to, so sending is switched off; with at least one
    // left it stays as it was.
    if (hub->chatManager && hub->chatManager->channelToggles().empty()) {
        hub->chatManager->SetSendingEnabled(false);
    }
}

void MultiplayerSceneButtonController::BlockUser() {
    MultiplayerReferenceManager* hub = nullptr;
    // LocalHandler is used rather than Answering because blocking is no answer to a request, so
    // the request panel stays as it is.
    ChatRequestHandler* handler = LocalHandler(hub);
    if (hub == nullptr) {
        return;
    }
    // Set before the handler is called, so that the blocked name is already in the hub when its
    // BlockUser runs.
    hub->blockedUser = hub->destinationUsername;
    // A missing avatar skips only this step; the chat window below is still updated.
    if (handler != nullptr) {
        handler->BlockUser();
    }
    Chat::ChatManager* chat = hub->chatManager.get();
    if (chat == nullptr) {
        return;
    }
    chat->UpdateFriends();
    chat->SetSendingEnabled(false);
    if (chat->currentChannelText) {
        // The notice is added after the text on display and also kept with the selected channel,
        // so it is not held by the text field alone.
        chat->currentChannelText->SetText(chat->currentChannelText->text() +
                                          ChatRequestHandler::kBlockedText);
    }
    if (chat->selectedChannel) {
        chat->selectedChannel->blockMessage = ChatRequestHandler::kBlockedText;
    }
}

}  // namespace Zelvo::Project::Scripts::Multiplayer
