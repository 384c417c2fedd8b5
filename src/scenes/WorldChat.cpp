/*
 * Builds the controls through which visitors meet and chat, and enters them in the hub, where
 * other world code finds them. Clicks take two routes: opening, closing, blocking and answering
 * requests go to the button controller, while sending goes straight to the chat manager.
 * Conversation toggles are made from a template that is registered before the manager is given its
 * name. Avatars get their chat parts separately, one call for each avatar.
 */
#include "scenes/WorldChat.h"

#include "chat/ChannelSelector.h"
#include "chat/RoomChatManager.h"
#include "platform/world3d.h"
#include "scenes/SceneKit.h"
#include "world/ChatRequestHandler.h"
#include "world/InteractionButtonScript.h"
#include "world/MultiplayerReferenceManager.h"
#include "world/MultiplayerSceneButtonController.h"
#include "world/UserInfoUiController.h"

namespace Expo::Scenes {

using namespace Expo::Platform;
namespace MP = Zelvo::Project::Scripts::Multiplayer;
using MP::Chat::ChannelSelector;
using MP::Chat::ChatManager;

namespace {

// The texture and its sprite carry the same name, which is what tells the three button pictures
// apart, as no pixels are written here.
std::shared_ptr<Sprite> ButtonSprite(const char* name) {
    auto texture = std::make_shared<Texture2D>(64, 64);
    texture->SetName(name);
    return Sprite::Create(texture, name);
}

// Adapts a controller method without arguments to a click handler. The method pointer is captured
// by value, so it stays valid after this call, and it is invoked on the controller that the click
// passes in.
void Bind(UI::Button& button, MP::MultiplayerSceneButtonController& controller,
          void (MP::MultiplayerSceneButtonController::*operation)()) {
    SceneKit::OnClick(button, controller,
                      [operation](MP::MultiplayerSceneButtonController& c) { (c.*operation)(); });
}

void RegisterChannelToggleTemplate() {
    Templates::Register(kChannelToggleTemplate, [](GameObject& root) {
        root.AddComponent<UI::RectTransform>();
        auto& toggle = root.AddComponent<UI::Toggle>();
        auto& entry = root.AddComponent<ChannelSelector>();
        // The entry gets pointers to parts of its own instance, because the builder creates them
        // afresh for each root it is run on.
        entry.m_toggleButton = &toggle;
        entry.label = &UI::AddText(root, "Label", "");
        GameObject& marker = UI::CreateUIObject("NewMessage", &root);
        UI::AddImage(marker, "NewMessageDot");
        // A new conversation starts without its unread dot; the entry keeps a pointer to the
        // marker so that it can be shown later.
        marker.SetActive(false);
        entry.newMessage = &marker;
    });
}

}  // namespace

void BuildWorldChat(const Config& config, GameObject& manager, UI::Canvas& canvas, GameObject& worldUi,
                    MP::MultiplayerReferenceManager& hub, MP::MultiplayerSceneButtonController& buttons) {
    RegisterChannelToggleTemplate();
    auto& chat = manager.AddComponent<ChatManager>();
    hub.chatManager = &chat;
    chat.historyLengthToFetch = config.realtimeChatHistory;
    chat.channelToggleTemplate = kChannelToggleTemplate;
    hub.chatImage = ButtonSprite("chat");
    hub.requestChatImage = ButtonSprite("request chat");
    hub.rejectedImage = ButtonSprite("rejected");

    // The window's button with the unread badge, and the visitor's own name.
    UI::Button& open = UI::AddButton(worldUi, "ChatWindowButton", "Chat");
    hub.chatButton = &open;
    Bind(open, buttons, &MP::MultiplayerSceneButtonController::OpenChatWindow);
    // The count is a child of the badge and the badge a child of the button, so switching the
    // badge off hides the number too.
    GameObject& badge = UI::CreateUIObject("ChatNotification", &open.gameObject());
    hub.chatNotificationCount = &UI::AddText(badge, "ChatNotificationCount", "");
    hub.chatNotification = &badge;
    hub.myNameText = &UI::AddText(worldUi, "MyNameText", "");

    // The request panel.
    UI::UIView& request = UI::AddView(canvas.gameObject(), "ChatRequestPanel", /*startHidden=*/true);
    hub.chatRequestPanel = &request;
    hub.chatRequestPanelMessage = &UI::AddText(request.gameObject(), "ChatRequestMessage", "");
    Bind(UI::AddButton(request.gameObject(), "AcceptRequestButton", "Accept"), buttons,
         &MP::MultiplayerSceneButtonController::AcceptMessageRequest);
    Bind(UI::AddButton(request.gameObject(), "RejectRequestButton", "Reject"), buttons,
         &MP::MultiplayerSceneButtonController::RejectMessageRequest);

    // The chat window: the conversations, the shown one, the input and its buttons.
    UI::UIView& window = UI::AddView(canvas.gameObject(), "ChatWindow", /*startHidden=*/true);
    hub.chatCanvas = &window;
    GameObject& list = UI::CreateUIObject("ChannelList", &window.gameObject());
    // Lets the group stand with no toggle on, so that having no conversation selected is a valid
    // state.
    list.AddComponent<UI::ToggleGroup>().allowSwitchOff = true;
    chat.channelToggleParent = &list;
    chat.currentChannelText = &UI::AddText(window.gameObject(), "ChannelText", "");
    UI::InputField& input = UI::AddInputField(window.gameObject(), "ChatInput");
    chat.inputFieldChat = &input;
    // The listener is tied to the chat manager's life because the input field sits on the canvas
    // and the manager on another object. The text the event brings is ignored; the manager holds
    // the field itself. Ending an edit and pressing Send reach different methods of the manager.
    input.onEndEdit.AddListener(WhileAlive(chat, [&chat](const std::string&) { chat.OnEnterSend(); }));
    UI::Button& send = UI::AddButton(window.gameObject(), "SendButton", "Send");
    hub.sendButton = &send;
    SceneKit::OnClick(send, chat, [](ChatManager& c) { c.OnClickSend(); });
    UI::Button& block = UI::AddButton(window.gameObject(), "BlockButton", "Block");
    hub.blockButton = &block;
    Bind(block, buttons, &MP::MultiplayerSceneButtonController::BlockUser);
    Bind(UI::AddButton(window.gameObject(), "CloseChatButton", "Close"), buttons,
         &MP::MultiplayerSceneButtonController::CloseChatWindow);
    // The window starts with sending off. This comes after the input field and the send button are
    // assigned, so both are known when the state is applied.
    chat.SetSendingEnabled(false);

    // Gestures: the all-interactions switch and a wave.
    UI::Toggle& all = UI::AddToggle(worldUi, "AllInteractionsToggle", "Gestures", false);
    hub.allInteractionsButton = &all;
    UI::Button& wave = UI::AddButton(worldUi, "WaveButton", "Wave");
    auto& gesture = wave.gameObject().AddComponent<MP::InteractionButtonScript>();
    gesture.triggerName = "hi";
    gesture.triggerType = MP::AnimationTriggerType::Boolean;
    SceneKit::OnClick(wave, gesture, [](MP::InteractionButtonScript& g) { g.Interact(); });
}

// Puts the chat button on the name plate for every avatar, but the request handler and the
// proximity volume only on networked ones. An avatar that is not networked keeps a hidden button
// with no click handler from here, and plate.chatButton is still set for it.
void AddAvatarChatParts(GameObject& root, GameObject& platePanel, MP::UserInfoUiController& plate,
                        bool networked) {
    UI::Button& button = UI::AddButton(platePanel, "ChatButton", "Chat");
    button.gameObject().SetActive(false);  // shown when the local avatar comes close
    plate.chatButton = &button;
    if (!networked) {
        return;
    }
    auto& handler = root.AddComponent<MP::ChatRequestHandler>();
    handler.userInfoUiController = &plate;
    SceneKit::OnClick(button, handler, [](MP::ChatRequestHandler& h) { h.OnChatButtonClick(); });
    GameObject& near = GameObject::Create("ChatProximity", &root);
    auto& volume = near.AddComponent<SphereCollider>();
    // The volume hangs under the avatar's root and so moves with it. At a radius of 4.5, a point 4
    // m from the centre is inside and one 5 m away is outside.
    volume.radius = kChatProximityMetres;
    // A trigger reports overlaps without blocking movement, so avatars can still walk up to each
    // other.
    volume.isTrigger = true;
}

}  // namespace Expo::Scenes
