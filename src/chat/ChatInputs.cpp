/*
 * Builds emoji buttons and user entries from templates, connects their taps to the chat, and
 * switches between the input boxes. EmojiListBox lays out its strip once at start, and ToolBarCall
 * activates the requested box while deactivating the others. LoginManager listens to the chat
 * manager's events while enabled: a user list becomes toggles, switching one on starts a thread
 * and hides the exhibitor panel, and the end of a chat shows that panel again.
 */
#include "chat/ChatInputs.h"

#include "chat/ExhibitorChatManager.h"
#include "platform/log.h"

namespace Log = Expo::Platform::Log;
using Expo::Platform::GameObject;
using Expo::Platform::UI::RectTransform;
using Zelvo::Project::WebSocket::Scripts::Connection::ChatManager;

void EmojiListBox::Start() {
    rootTransform = gameObject().GetComponent<RectTransform>();
    if (!rootTransform || !spriteButton) {
        return;
    }
    const float R = rootTransform->height();
    const float RW = rootTransform->width();
    float s = 0;
    for (const auto& sprite : sprites) {
        // The height is a divisor below, so a sprite without one is left out and takes no space.
        if (!sprite || sprite->height() <= 0) {
            continue;
        }
        GameObject& object = Expo::Platform::Instantiate(spriteButton, &gameObject());
        RectTransform* rect = object.GetComponent<RectTransform>();
        if (!rect) {
            continue;
        }
        rect->SetAnchors({0.f, 0.f}, {0.f, 1.f});
        rect->SetOffsetMin({5.f, 5.f});
        // Keeps the sprite's proportions at the strip's height: a 200 by 100 sprite in a strip 80
        // high gets a slot 160 wide.
        const float b = R * (sprite->width() / sprite->height());
        rect->SetOffsetMax({b, -5.f});
        s += b;
        // s already includes this slot, so its middle lies at s - b/2 from the left edge; taking
        // off RW/2 measures it from the strip's centre. With RW 300 and slots of 100, the first
        // centres are -100 and 0.
        rect->SetLocalCenter({s - RW / 2 - b / 2, 0.f});
        if (auto* image = object.GetComponent<Expo::Platform::UI::Image>()) {
            image->sprite = sprite;
        }
        if (auto* button = object.GetComponent<Expo::Platform::UI::Button>()) {
            button->onClick.AddListener(Expo::Platform::WhileAlive(*this, [this, sprite] {
                if (chatUI) {
                    chatUI->AddChatImage(sprite, ChatUI::enumChatMessageType::MessageRight);
                }
            }));
        }
    }
    // Must follow the loop, when s is the total width. A total of 400 in a strip 300 wide gives a
    // right offset of 100.
    rootTransform->SetOffsetMax({s - RW, rootTransform->offsetMax().y});
}

void ToolBarCall::Start() {
    ShowTextInputBox();
}

// Unassigned boxes are skipped, and a null argument switches off each assigned box.
void ToolBarCall::ShowOnly(GameObject* shown) {
    for (GameObject* object : {TextInputBox.get(), EmojiListBox.get(), PhotoListBox.get()}) {
        if (object) {
            object->SetActive(object == shown);
        }
    }
}

void ToolBarCall::ShowTextInputBox() {
    ShowOnly(TextInputBox.get());
}
void ToolBarCall::ShowEmojiListBox() {
    ShowOnly(EmojiListBox.get());
}
void ToolBarCall::ShowPhotoListBox() {
    ShowOnly(PhotoListBox.get());
}

namespace Zelvo::Project::Project::WebSocket::Scripts::Bridge {

void LoginManager::selectUser(const std::string& userId) {
    if (ChatManager* chat = ChatManager::Instance()) {
        chat->InitChat(userId);
    }
    if (exhibitorPanel) {
        exhibitorPanel->SetActive(true);
    }
}

void LoginManager::OnEnable() {
    m_subscriptions.push_back(ChatManager::onChatUsersReceived.Subscribe(
        [this](const ChatManager::Participants& participants) { OnUsers(participants); }));
    m_subscriptions.push_back(ChatManager::onStopCurrentChat.Subscribe([this] {
        if (exhibitorPanel) {
            exhibitorPanel->SetActive(true);
        }
    }));
}

void LoginManager::OnDisable() {
    m_subscriptions.clear();
}

// A missing list adds no entries, but the panel is still hidden at the end.
void LoginManager::OnUsers(const std::optional<std::vector<Participant>>& participants) {
    if (participants && userItemTemplate && toggleGroup) {
        for (const Participant& participant : *participants) {
            GameObject& entry = Expo::Platform::Instantiate(userItemTemplate, &toggleGroup->gameObject());
            if (auto* rect = entry.GetComponent<RectTransform>()) {
                rect->anchoredPosition = {0.f, 0.f};
            }
            auto* toggle = entry.GetComponentInChildren<Expo::Platform::UI::Toggle>();
            if (auto* text = entry.GetComponentInChildren<Expo::Platform::UI::Text>()) {
                // User names are escaped so that markup characters in them are displayed rather
                // than interpreted.
                text->SetText(Expo::Chat::EscapeMarkup(participant.username));
            }
            if (!toggle) {
                continue;
            }
            toggle->SetGroup(toggleGroup.get());
            // The id is copied because the handler runs long after the loop's participant
            // reference has ended.
            const std::int32_t userId = participant.userId;
            toggle->onValueChanged.AddListener(Expo::Platform::WhileAlive(*this, [this, userId](bool on) {
                // The toggle also reports being switched off, as when another one in the group is
                // chosen; that must not start a thread.
                if (!on) {
                    return;
                }
                if (ChatManager* chat = ChatManager::Instance()) {
                    chat->StartChatThread(userId);
                }
                Log::Info(std::to_string(userId));
                if (exhibitorPanel) {
                    exhibitorPanel->SetActive(false);
                }
            }));
        }
    }
    gameObject().SetActive(false);
}

}  // namespace Zelvo::Project::Project::WebSocket::Scripts::Bridge
