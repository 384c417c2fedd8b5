// The chat window's message list: left and right bubbles sized to their text,
// image bubbles, time tags once a minute has passed, notices, and a content
// panel that grows downwards and keeps the newest item in view.
//
// Bubbles and tags are anchored to the top centre of the content panel, so a
// growing panel leaves them where they were placed. A long conversation keeps
// at most kMaxChatItems items: the oldest go first, never one that is on screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/ChatTime.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "platform/world3d.h"

namespace Expo::Chat {
// Rich-text markup of outside text made inert, so that it is shown as written.
std::string EscapeMarkup(const std::string& text);
}  // namespace Expo::Chat

struct ChatItem {
    enum class enumChatItemType { NONE = 0, DateTimeTag = 1, LeftChatMessage = 2, RightChatMessage = 3 };

    enumChatItemType itemType = enumChatItemType::NONE;
    Expo::Platform::Ref<Expo::Platform::GameObject> itemObject;
    std::optional<std::string> text;  // none for an image
    Expo::Chat::ChatTimePoint time;   // local time at which it was placed
};

class ChatUI final : public Expo::Platform::Component {
public:
    enum class enumChatMessageType { MessageLeft = 0, MessageRight = 1 };

    // Past this many items the oldest off-screen ones are removed.
    static constexpr std::size_t kMaxChatItems = 400;

    Expo::Platform::Ref<Expo::Platform::UI::RectTransform> rootTransform;
    Expo::Platform::Ref<Expo::Platform::UI::RectTransform> contentTransform;  // parent's parent: scroll area
    Expo::Platform::Ref<Expo::Platform::UI::InputField> inputField;
    std::shared_ptr<Expo::Platform::Sprite> leftFaceSprite, rightFaceSprite;
    Expo::Platform::Template dateTimeTag;         // child "DateTimeText"
    Expo::Platform::Template noticeTag;           // child "NoticeText"
    Expo::Platform::Template chatLeftMessageBox;  // "Face/FaceImage", "MessageBox/MessageText"
    std::shared_ptr<Expo::Platform::AudioClip> chatLeftMessageSound;
    Expo::Platform::Template chatRightMessageBox;
    std::shared_ptr<Expo::Platform::AudioClip> chatRightMessageSound;
    float contentMinSize = 0;
    float contentHeight = 0;
    Expo::Platform::Ref<Expo::Platform::AudioSource> audioSource;
    std::vector<ChatItem> chatItems;
    Expo::Chat::ChatTimePoint timeTag;
    float MESSAGE_MIN_WIDTH = 130;
    float MESSAGE_MAX_WIDTH = 300;
    float MESSAGE_RIGHT_MAGIN = 10;
    float MESSAGE_SPRITE_BORDER_WIDTH = 25;
    Expo::Platform::OwnedEvent<ChatUI, const std::string&, enumChatMessageType> OnChatMessage;

    // The local time now; tests set another clock.
    std::function<Expo::Chat::ChatTimePoint()> now = [] { return Expo::Chat::ChatClock::now(); };

    void sendChatMessage();  // Adds the typed text on the right, raises OnChatMessage, clears the input.
    void AddChatMessage(const std::string& text, enumChatMessageType messageType);  // Timed now.
    // Timed at dateTime; with none no time tag is considered (a date that could not be read).
    void AddChatMessage(const std::string& text, std::optional<Expo::Chat::ChatTimePoint> dateTime,
                        enumChatMessageType messageType);
    void AddChatImage(std::shared_ptr<Expo::Platform::Sprite> sprite, enumChatMessageType messageType);
    void AddDateTimeTag();
    void AddDateTimeTag(Expo::Chat::ChatTimePoint dateTime);
    void AddNoticeTag(const std::string& text);
    void ClearChatItems();                         // Removes every item and resets the content.
    void resetTimeTag();                           // timeTag := today 00:00:00.
    const ChatItem* GetChatItem(int index) const;  // None out of range.
    const std::vector<ChatItem>& GetChatItems() const { return chatItems; }
    std::uint64_t clearCount() const { return m_clears; }  // ClearChatItems calls so far.

protected:
    void Start() override;

private:
    // What Start sets up, done at the first use when that comes before Start (a chat
    // opened and answered in the frame the window was shown).
    void EnsureStarted();
    Expo::Platform::GameObject* PlaceBubble(const Expo::Platform::Template& box, enumChatMessageType type,
                                            std::optional<Expo::Chat::ChatTimePoint> t);
    void FinishBubble(Expo::Platform::GameObject& bubble, enumChatMessageType type,
                      std::optional<std::string> text);
    void AddTag(const Expo::Platform::Template& tag, const std::string& name, const char* child,
                const std::string& text);
    void UpdateContentHeight();
    void ResetContent();
    void ResetContentPanel();  // The content back to the scroll area's size and centre.
    void TrimOldItems();
    Expo::Platform::UI::RectTransform* ScrollArea() const;
    float Width() const;

    Expo::Platform::Subscription m_endEdit;
    bool m_started = false;
    std::uint64_t m_clears = 0;
};
