/*
 * Puts together the exhibitor chat window and wires its taps to the chat components. Build makes
 * the object tree under a parent, fills in the components' pointers and returns them in a Window,
 * still hidden; Open then shows it and starts a chat for one exhibitor, so Build has to come
 * first. ChatUI and ChatUICommunicator sit on the window's root and are handed parts of the same
 * message list and input area, while the tool bar and the emoji strip live inside that input area.
 * The template functions supply the bubbles and tags that ChatUI is given.
 */
#include "scenes/ChatWindow.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "chat/ChatInputs.h"
#include "chat/ChatUI.h"
#include "chat/ChatUICommunicator.h"
#include "scenes/SceneKit.h"

namespace Expo::Scenes::ChatWindow {

using namespace Expo::Platform;

namespace {

// Items hang from the content's top edge, so a growing content panel leaves them in place.
UI::RectTransform& TopAnchored(GameObject& root, UI::Vector2 size) {
    UI::RectTransform& rect = root.AddComponent<UI::RectTransform>();
    // Both anchors meet in one point, the middle of the top edge, so the item keeps the given size
    // whatever the parent's width.
    rect.anchorMin = rect.anchorMax = {0.5f, 1.f};
    rect.sizeDelta = size;
    return rect;
}

// Serves both sides: left and right bubbles differ just by template name. The box and its text
// stretch with the root, so resizing the root resizes the text area too.
void BuildBubble(GameObject& root) {
    TopAnchored(root, {150.f, 80.f});
    GameObject& face = UI::CreateUIObject("Face", &root);
    UI::AddImage(face, "FaceImage");
    GameObject& box = UI::CreateUIObject("MessageBox", &root);
    box.GetComponent<UI::RectTransform>()->Stretch();
    UI::Text& text = UI::AddText(box, "MessageText", "");
    text.fontSize = kFontSize;
    text.rectTransform().Stretch();
}

void BuildTag(GameObject& root, const char* child) {
    TopAnchored(root, {kWidth, 40.f});
    UI::Text& text = UI::AddText(root, child, "");
    // Tags are set smaller than messages: 20 * 0.75 = 15.
    text.fontSize = kFontSize * 0.75f;
    text.rectTransform().Stretch();
}

// Texture and sprite carry the same name; the pixels are not filled here.
std::shared_ptr<Sprite> EmojiSprite(const char* name, int width, int height) {
    auto texture = std::make_shared<Texture2D>(width, height);
    texture->SetName(name);
    return Sprite::Create(texture, name);
}

}  // namespace

Template LeftMessageTemplate() {
    return Template("ChatLeftMessage", BuildBubble);
}
Template RightMessageTemplate() {
    return Template("ChatRightMessage", BuildBubble);
}
Template DateTimeTagTemplate() {
    return Template("DateTimeTag", [](GameObject& root) { BuildTag(root, "DateTimeText"); });
}
Template NoticeTagTemplate() {
    return Template("NoticeTag", [](GameObject& root) { BuildTag(root, "NoticeText"); });
}

Window Build(GameObject& parent) {
    Window w;
    GameObject& root = UI::CreateUIObject("ChatWindow", &parent);
    root.GetComponent<UI::RectTransform>()->sizeDelta = {kWidth, kHeight};
    w.root = &root;

    UI::Text& title = UI::AddText(root, "ExhibitorName", "");

    GameObject& scroll = UI::CreateUIObject("ChatScroll", &root);
    scroll.GetComponent<UI::RectTransform>()->sizeDelta = {kWidth, kScrollHeight};
    UI::ScrollRect& scrollRect = scroll.AddComponent<UI::ScrollRect>();
    GameObject& viewport = UI::CreateUIObject("Viewport", &scroll);
    viewport.GetComponent<UI::RectTransform>()->Stretch();
    GameObject& content = UI::CreateUIObject("Content", &viewport);
    UI::RectTransform& contentRect = *content.GetComponent<UI::RectTransform>();
    // The content starts exactly as high as the scroll area, 700, so an empty list has nothing to
    // scroll.
    contentRect.sizeDelta = {kWidth, kScrollHeight};
    scrollRect.content = &contentRect;
    scrollRect.viewport = viewport.GetComponent<UI::RectTransform>();
    scroll.SetActive(false);

    GameObject& inputArea = UI::CreateUIObject("InputArea", &root);
    UI::InputField& input = UI::AddInputField(inputArea, "MessageInput");
    w.input = &input;
    UI::Button& send = UI::AddButton(root, "SendButton", "Send");
    inputArea.SetActive(false);
    // Send hangs from the root, not from the input area, so it has to be switched off separately.
    // The communicator gets both objects, and the scroll area, below.
    send.gameObject().SetActive(false);

    // Tool bar: text input, emoji strip, photo strip (the photo strip has no entries yet).
    GameObject& toolBarObject = UI::CreateUIObject("ToolBar", &inputArea);
    UI::Button& textButton = UI::AddButton(toolBarObject, "TextButton", "Aa");
    UI::Button& emojiButton = UI::AddButton(toolBarObject, "EmojiButton", ":)");
    UI::Button& photoButton = UI::AddButton(toolBarObject, "PhotoButton", "Photo");
    GameObject& emojiList = UI::CreateUIObject("EmojiList", &inputArea);
    emojiList.GetComponent<UI::RectTransform>()->sizeDelta = {kWidth, 60.f};
    GameObject& photoList = UI::CreateUIObject("PhotoList", &inputArea);

    auto& ui = root.AddComponent<ChatUI>();
    ui.contentTransform = &contentRect;
    ui.inputField = &input;
    ui.chatLeftMessageBox = LeftMessageTemplate();
    ui.chatRightMessageBox = RightMessageTemplate();
    ui.dateTimeTag = DateTimeTagTemplate();
    ui.noticeTag = NoticeTagTemplate();
    w.ui = &ui;

    auto& communicator = root.AddComponent<ChatUICommunicator>();
    communicator.exhibitorNameText = &title;
    communicator.chatView = &scroll;
    communicator.inputArea = &inputArea;
    communicator.sendButton = &send.gameObject();
    w.communicator = &communicator;

    auto& emoji = emojiList.AddComponent<EmojiListBox>();
    emoji.chatUI = &ui;
    // Each strip entry needs an image to carry its sprite and a button to take the tap.
    emoji.spriteButton = Template("EmojiButton", [](GameObject& button) {
        button.AddComponent<UI::RectTransform>();
        button.AddComponent<UI::Image>();
        button.AddComponent<UI::Button>();
    });
    emoji.sprites = {EmojiSprite("Smile", 64, 64), EmojiSprite("Heart", 64, 64),
                     EmojiSprite("ThumbsUp", 96, 64)};
    w.emoji = &emoji;

    auto& toolBar = toolBarObject.AddComponent<ToolBarCall>();
    // This is the text field's own object, not the whole input area: the tool bar is a child of
    // that area and would disappear along with it.
    toolBar.TextInputBox = &input.gameObject();
    toolBar.EmojiListBox = &emojiList;
    toolBar.PhotoListBox = &photoList;
    w.toolBar = &toolBar;
    SceneKit::OnClick(textButton, toolBar, [](ToolBarCall& t) { t.ShowTextInputBox(); });
    SceneKit::OnClick(emojiButton, toolBar, [](ToolBarCall& t) { t.ShowEmojiListBox(); });
    SceneKit::OnClick(photoButton, toolBar, [](ToolBarCall& t) { t.ShowPhotoListBox(); });
    SceneKit::OnClick(send, ui, [](ChatUI& u) { u.sendChatMessage(); });

    UI::Button& close = UI::AddButton(root, "ChatCloseButton", "Close");
    // The communicator sits on the root, so its game object is the window itself. The chat is
    // stopped first, while that object is still active.
    SceneKit::OnClick(close, communicator, [](ChatUICommunicator& c) {
        c.StopChatThread();
        c.gameObject().SetActive(false);
    });

    // Switched off last, after the components are added and wired; Open switches it on again.
    root.SetActive(false);
    return w;
}

// A default-constructed Window has null pointers and is ignored. The id must be set before
// StartChatThread, which takes no argument, and the root is activated before that because the
// communicator lives on it.
void Open(Window& window, std::int32_t exhibitorId) {
    if (!window.root || !window.communicator) {
        return;
    }
    window.root->SetActive(true);
    window.communicator->exhibitorId = exhibitorId;
    window.communicator->StartChatThread();
}

}  // namespace Expo::Scenes::ChatWindow
