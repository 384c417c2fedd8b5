// The hub of the world scene: the references its components share, a few state fields
// and the stored chat-request outcomes. One per world scene (Instance); a second one
// while the first lives stays idle.
//
// Fields whose components a world does not have are left null; their readers skip a null
// reference.
#pragma once

#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/engine/holder.h"
#include "platform/ui.h"
#include "platform/world3d/camera.h"
#include "world/ConnectionData.h"

namespace Expo::Platform {
struct Sprite;
}
namespace Zelvo::Project::Scripts::Multiplayer::Chat {
class ChatManager;
}

namespace Zelvo::Project::Scripts::Core {
class LoadImage;
class LoadTexture;
class SwitchCamera;
}  // namespace Zelvo::Project::Scripts::Core
namespace Zelvo::Project::Scripts::Menu_Scene {
class ZoneButtonToggleManager;
namespace MultiplayerCounter {
class MultiplayerCounterManager;
}
}  // namespace Zelvo::Project::Scripts::Menu_Scene
namespace Zelvo::Project::Scripts::MultiplayerCounter {
class MultiplayerCounterInfo;
}
namespace Zelvo::Extension_Assets::Controllers::Character_Movement::CharacterMovement::For_Mobile::Scripts {
class PlayerController;
}
namespace Zelvo::InGameAssets::Character_Movement::CharacterMovement::For_Mobile::Scripts {
class CameraController;
}

class SelfieHandler;
namespace Zelvo::Project::Scripts::Exhibitor_Gallery {
class AnalyticsManager;
class StallCounter;
}  // namespace Zelvo::Project::Scripts::Exhibitor_Gallery
namespace Zelvo::Project::Scripts::Menu_Scene::SearchStalls {
class FirstSearchResultManager;
}
namespace Zelvo::Project::Scripts::Menu_Scene::Branding_API {
class BrandingApiInfo;
}

namespace Zelvo::Project::Scripts::Multiplayer {

class MultiplayerSceneHandler;
class PrepareMultiPlayer;
class UiManagerMultiplayer;

class MultiplayerReferenceManager : public Expo::Platform::Component,
                                    public Expo::Platform::Holder<MultiplayerReferenceManager> {
public:
    // World objects.
    Expo::Platform::Ref<Expo::Platform::GameObject> player;  // the local avatar (state)
    Expo::Platform::Ref<Expo::Platform::GameObject> controllerCanvas;
    Expo::Platform::Ref<Expo::Platform::UI::UIView> multiplayerUi;
    Expo::Platform::Ref<Expo::Platform::GameObject> rotatePanel;
    Expo::Platform::Ref<Expo::Platform::GameObject> voiceCanvas;
    bool isMultiplayerConnected = false;  // state: the first avatar is spawned and the loader hidden

    // Components.
    Expo::Platform::Ref<Core::SwitchCamera> switchCamera;
    Expo::Platform::Ref<Extension_Assets::Controllers::Character_Movement::CharacterMovement::For_Mobile::
                            Scripts::PlayerController>
        playerController;
    Expo::Platform::Ref<
        InGameAssets::Character_Movement::CharacterMovement::For_Mobile::Scripts::CameraController>
        camController;
    Expo::Platform::Ref<MultiplayerSceneHandler> multiplayerSceneHandler;
    Expo::Platform::Ref<UiManagerMultiplayer> uiManagerMultiplayer;
    Expo::Platform::Ref<PrepareMultiPlayer> prepareMultiPlayer;
    Expo::Platform::Ref<Menu_Scene::MultiplayerCounter::MultiplayerCounterManager> multiplayerCounterManager;
    Expo::Platform::Ref<::Zelvo::Project::Scripts::MultiplayerCounter::MultiplayerCounterInfo>
        multiplayerCounterInfo;
    Expo::Platform::Ref<Core::LoadTexture> loadTexture;
    Expo::Platform::Ref<Core::LoadImage> loadImage;
    Expo::Platform::Ref<Menu_Scene::ZoneButtonToggleManager> zoneButtonToogleManager;
    Expo::Platform::Ref<::SelfieHandler> selfieHandler;
    Expo::Platform::Ref<Expo::Platform::Camera> selfieCamera;  // the own avatar's, set by its TakeSelfie
    Expo::Platform::Ref<Exhibitor_Gallery::AnalyticsManager> analytics;
    Expo::Platform::Ref<Menu_Scene::SearchStalls::FirstSearchResultManager> _firstSearchResultManager;
    Expo::Platform::Ref<Exhibitor_Gallery::StallCounter> stallCounter;
    Expo::Platform::Ref<Menu_Scene::Branding_API::BrandingApiInfo> brandingInfo;

    // Views.
    Expo::Platform::Ref<Expo::Platform::UI::UIView> loadingCircle;
    Expo::Platform::Ref<Expo::Platform::UI::UIView> exhibitorSelectionConfirmation;
    Expo::Platform::Ref<Expo::Platform::UI::UIView> sameZoneMessagePanel;
    Expo::Platform::Ref<Expo::Platform::UI::UIView> zonesPanel;
    Expo::Platform::Ref<Expo::Platform::UI::UIView> showNextGalleryView;
    Expo::Platform::Ref<Expo::Platform::UI::UIView> exitGalleryView;
    Expo::Platform::Ref<Expo::Platform::UI::UIView> randomGalleryView;
    Expo::Platform::Ref<Expo::Platform::UI::UIView> zoneExit;
    Expo::Platform::Ref<Expo::Platform::UI::UIView> saveMessageUiView;
    Expo::Platform::Ref<Expo::Platform::UI::Text> saveMessageText;
    Expo::Platform::Ref<Expo::Platform::UI::Toggle> musicOnToggle;
    Expo::Platform::Ref<Expo::Platform::UI::Toggle> musicOffToggle;

    // Zone selection.
    std::string currentZoneSlug;  // state
    // The world map's zone markers, the zone picture and the zone toggles, by zone.
    Expo::Platform::Ref<Expo::Platform::GameObject> MIB, eGovernance, software, special, BPO, startUp,
        eCommerce;
    Expo::Platform::Ref<Expo::Platform::UI::Image> zoneImage;
    std::shared_ptr<Expo::Platform::Sprite> mibSprite, eGovernanceSprite, softwareSprite, specialSprite,
        bpoSprite, startUpSprite, eCommerceSprite;
    Expo::Platform::Ref<Expo::Platform::UI::Toggle> mibToggle, eGovernanceToggle, softwareToggle,
        specialToggle, bpoToggle, startUpToggle, eCommerceToggle;

    // Visitor chat (state).
    std::string chatUsername;
    std::string destinationUsername;
    std::string blockedUser;
    ConnectionData connectionData;
    Expo::Platform::Ref<Chat::ChatManager> chatManager;  // the room text chat
    Expo::Platform::Ref<Expo::Platform::UI::Button> chatButton;
    Expo::Platform::Ref<Expo::Platform::GameObject> chatNotification;  // the unread badge
    Expo::Platform::Ref<Expo::Platform::UI::Text> chatNotificationCount;
    Expo::Platform::Ref<Expo::Platform::UI::Button> sendButton;
    Expo::Platform::Ref<Expo::Platform::UI::Button> blockButton;
    Expo::Platform::Ref<Expo::Platform::UI::UIView> chatCanvas;  // the chat window
    Expo::Platform::Ref<Expo::Platform::UI::UIView> chatRequestPanel;
    Expo::Platform::Ref<Expo::Platform::UI::Text> chatRequestPanelMessage;
    Expo::Platform::Ref<Expo::Platform::UI::Text> myNameText;
    Expo::Platform::Ref<Expo::Platform::UI::Toggle> allInteractionsButton;
    std::shared_ptr<Expo::Platform::Sprite> chatImage;
    std::shared_ptr<Expo::Platform::Sprite> requestChatImage;
    std::shared_ptr<Expo::Platform::Sprite> rejectedImage;

    // Notifications.
    Expo::Platform::Event<> connectionListupdated;
    Expo::Platform::Event<> roomPlayerChanged;

    void StoreConnectionData();  // Writes connectionData to its file, replacing it.
    void LoadConnectionData();   // Reads the file (writes it first when missing).
    // The signed-in visitor's file: one per account, so that one account's lists never show
    // for another on the same device.
    static std::string ConnectionDataPath();

protected:
    void Awake() override;
    void OnDisable() override;
};

}  // namespace Zelvo::Project::Scripts::Multiplayer
