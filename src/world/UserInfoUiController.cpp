/*
 * Fills the plate over an avatar from announced data and keeps its chat button in step with the
 * hub's chat-request lists. Start switches the plate off on the local visitor's own avatar. An
 * announced chat name repaints the button at once and then subscribes to two hub events, so later
 * changes repaint it too; disabling drops those subscriptions. Name and picture take a separate
 * path, through escaping and an address check.
 */
#include "world/UserInfoUiController.h"

#include <algorithm>
#include <cctype>

#include "app/LoadImage.h"
#include "platform/log.h"
#include "platform/realtime.h"
#include "world/CharacterTriggerController.h"
#include "world/ChatRequestHandler.h"
#include "world/MultiplayerReferenceManager.h"

namespace Zelvo::Project::Scripts::Multiplayer {

using namespace Expo::Platform;

namespace {
// The UTF-8 bytes of U+200B, which has no width and so does not show in the name.
constexpr const char* kZeroWidthSpace = "\xE2\x80\x8B";
}

// An object with no NetworkView above it counts as own, so its plate stays hidden.
bool UserInfoUiController::IsOwnAvatar() const {
    const NetworkView* identity = gameObject().GetComponentInParent<NetworkView>();
    return identity == nullptr || identity->IsMine();
}

void UserInfoUiController::Start() {
    if (GameObject* plate = userInfoPanel.get()) {
        plate->SetActive(!IsOwnAvatar());
    }
}

void UserInfoUiController::OnDisable() {
    m_listUpdates.clear();
}

void UserInfoUiController::SetChatUserName(const std::string& _chatUsername) {
    chatUsername = _chatUsername;
    UpdateChatButtonText();
    MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    // A disabled component keeps the name and the repainted button but does not subscribe, since
    // OnDisable, which drops the listeners, has already run.
    if (hub == nullptr || !isActiveAndEnabled()) {
        return;
    }
    // The name may come after the visitors met: the button shows as if they had just come close.
    const auto* avatar = gameObject().GetComponentInParent<ChatRequestHandler>();
    const auto* near = hub->player ? hub->player->GetComponent<CharacterTriggerController>() : nullptr;
    if (chatButton && avatar != nullptr && near != nullptr && !IsOwnAvatar() &&
        near->IsNear(avatar->gameObject())) {
        chatButton->gameObject().SetActive(true);
    }
    // Cleared first, so that a second announcement replaces the listeners instead of doubling
    // them.
    m_listUpdates.clear();
    Ref<UserInfoUiController> self(this);
    auto update = [self] {
        if (self) {
            self->UpdateChatButtonText();
        }
    };
    m_listUpdates.push_back(hub->connectionListupdated.Subscribe(update));
    m_listUpdates.push_back(hub->roomPlayerChanged.Subscribe(update));
}

void UserInfoUiController::UpdateChatButtonText() {
    UI::Button* button = chatButton.get();
    MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    if (button == nullptr || hub == nullptr) {
        return;
    }
    const auto in = [&](const std::vector<std::string>& list) {
        return std::find(list.begin(), list.end(), chatUsername) != list.end();
    };
    const ConnectionData& lists = hub->connectionData;
    bool enabled = true;
    std::shared_ptr<Sprite> image = hub->requestChatImage;
    // The order decides when a name is in several lists: one in both rejectedBy and acceptedBy
    // shows the rejected picture and stays disabled. A name in none keeps the request picture and
    // can be pressed.
    if (in(lists.rejectedBy)) {
        enabled = false;
        image = hub->rejectedImage;
    } else if (in(lists.acceptedBy)) {
        image = hub->chatImage;
    } else if (in(lists.requestSentTo)) {
        enabled = false;
    }
    button->interactable = enabled;
    if (auto* picture = button->GetComponent<UI::Image>()) {
        picture->sprite = std::move(image);
    }
}

std::string UserInfoUiController::AsPlainText(const std::string& text) {
    // A '<' followed by anything but a letter, '/' or '#' opens no tag.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '<') {
            out += kZeroWidthSpace;
        }
    }
    return out;
}

bool UserInfoUiController::IsWebAddress(const std::string& url) {
    std::string lower = url.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return (lower.rfind("http://", 0) == 0 && url.size() > 7) ||
           (lower.rfind("https://", 0) == 0 && url.size() > 8);
}

void UserInfoUiController::SetUserInfo(const std::string& _name, const std::string& _userImage) {
    if (UI::Text* label = name.get()) {
        label->SetText(AsPlainText(_name));
    }
    userImage = _userImage;
    if (!IsOwnAvatar()) {
        if (GameObject* frame = imageParent.get()) {
            frame->SetActive(true);
        }
    }
    // The frame was dealt with above, so another visitor's avatar without a usable address still
    // shows it.
    if (userImage.empty()) {
        return;
    }
    if (!IsWebAddress(userImage)) {
        Log::Warning("Avatar picture ignored: not an http(s) address");
        return;
    }
    MultiplayerReferenceManager* hub = MultiplayerReferenceManager::Instance();
    if (hub != nullptr && hub->loadImage) {
        hub->loadImage->LoadImageInUi(userImageUi, userImage);
    }
}

}  // namespace Zelvo::Project::Scripts::Multiplayer
