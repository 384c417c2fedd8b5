// The exhibitor chat window as scene objects: the message list with its bubble
// and tag templates, the title, the input area with the tool bar, the emoji
// strip and the send and close buttons. Built under any canvas; opened for one
// exhibitor at a time.
//
// Object names are fixed for scripts and tests: "ChatWindow", its "ExhibitorName",
// "ChatScroll/Viewport/Content", "InputArea" with "MessageInput", "SendButton",
// "ChatCloseButton", and the tool bar's "TextButton", "EmojiButton", "PhotoButton".
#pragma once

#include <cstdint>

#include "platform/engine.h"
#include "platform/ui.h"

class ChatUI;
class ChatUICommunicator;
class ToolBarCall;
class EmojiListBox;

namespace Expo::Scenes::ChatWindow {

inline constexpr float kWidth = 600;   // the list's width: bubbles up to 400 wide
inline constexpr float kHeight = 900;  // the list's height: the content's minimum height
inline constexpr float kScrollHeight = 700;
inline constexpr float kFontSize = 20;  // 10 units a character

struct Window {
    Platform::GameObject* root = nullptr;
    ChatUI* ui = nullptr;
    ChatUICommunicator* communicator = nullptr;
    ToolBarCall* toolBar = nullptr;
    EmojiListBox* emoji = nullptr;
    Platform::UI::InputField* input = nullptr;
};

Platform::Template LeftMessageTemplate();   // "ChatLeftMessage": Face/FaceImage, MessageBox/MessageText
Platform::Template RightMessageTemplate();  // "ChatRightMessage": the same children
Platform::Template DateTimeTagTemplate();   // "DateTimeTag": DateTimeText
Platform::Template NoticeTagTemplate();     // "NoticeTag": NoticeText

// Builds the window under parent, hidden until Open.
Window Build(Platform::GameObject& parent);
// Shows the window and opens the chat with that exhibitor's chat userId.
void Open(Window& window, std::int32_t exhibitorId);

}  // namespace Expo::Scenes::ChatWindow
