// The chat window's small input pieces: the emoji strip, the tool bar that
// switches between text, emoji and photo input, and the user-selection panel.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chat/ChatUI.h"
#include "chat/Participant.h"
#include "platform/engine.h"
#include "platform/ui.h"

// A strip of emoji buttons; a tap adds the emoji on the right of the list (nothing is sent).
class EmojiListBox final : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<ChatUI> chatUI;
    Expo::Platform::Template spriteButton;  // a button with an Image
    std::vector<std::shared_ptr<Expo::Platform::Sprite>> sprites;
    Expo::Platform::Ref<Expo::Platform::UI::RectTransform> rootTransform;

protected:
    void Start() override;
};

// Shows one of the three inputs at a time; the text input when it starts.
class ToolBarCall final : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<Expo::Platform::GameObject> TextInputBox, EmojiListBox, PhotoListBox;

    void ShowTextInputBox();
    void ShowEmojiListBox();
    void ShowPhotoListBox();

protected:
    void Start() override;

private:
    void ShowOnly(Expo::Platform::GameObject* shown);
};

namespace Zelvo::Project::Project::WebSocket::Scripts::Bridge {

// Signs in to the chat with a given token and lists every chat user; choosing one opens a chat.
class LoginManager final : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<Expo::Platform::GameObject> exhibitorPanel;
    Expo::Platform::Template userItemTemplate;  // a toggle with a text
    Expo::Platform::Ref<Expo::Platform::UI::ToggleGroup> toggleGroup;

    void selectUser(const std::string& userId);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnUsers(const std::optional<std::vector<Participant>>& participants);

    std::vector<Expo::Platform::Subscription> m_subscriptions;
};

}  // namespace Zelvo::Project::Project::WebSocket::Scripts::Bridge
