/*
 * Stacks message bubbles, image bubbles and tags from top to bottom in a content panel, with
 * contentHeight as the running total of placed heights and so the offset of the next item. A
 * message runs through PlaceBubble, which may put a time tag first, then gets its size, then goes
 * to FinishBubble, which positions and records it, grows the panel and trims old items. Tags take
 * a shorter way through AddTag. Adding or clearing items goes through EnsureStarted first, because
 * the setup empties the list and would otherwise wipe what was placed before Start.
 */
#include "chat/ChatUI.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"

namespace Log = Expo::Platform::Log;
using Expo::Chat::ChatTimePoint;
using Expo::Platform::GameObject;
using Expo::Platform::Template;
using Expo::Platform::UI::Image;
using Expo::Platform::UI::RectTransform;
using Expo::Platform::UI::Text;
using Expo::Platform::UI::Vector2;

namespace {

RectTransform* RectOf(GameObject* object) {
    return object ? object->GetComponent<RectTransform>() : nullptr;
}

// None both when the path finds no child and when the child lacks the component; callers then skip
// that label or picture but still place the item.
template <class T>
T* ChildComponent(GameObject& root, const char* path) {
    GameObject* child = root.FindByPath(path);
    return child ? child->GetComponent<T>() : nullptr;
}

}  // namespace

namespace Expo::Chat {

// Works byte by byte, which is sound for UTF-8 because '<' never occurs inside a multi-byte
// character. Apply it once per text: a second pass would add another zero-width space after each
// '<'.
std::string EscapeMarkup(const std::string& text) {
    // A tag needs a letter, '#' or '/' right after '<'; a zero-width space there keeps the
    // text as it reads while no tag is recognised.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '<') {
            out += "\u200B";
        }
    }
    return out;
}

}  // namespace Expo::Chat

void ChatUI::Start() {
    EnsureStarted();
}

void ChatUI::EnsureStarted() {
    if (m_started) {
        return;
    }
    m_started = true;
    resetTimeTag();
    // Must come before Width(), which gives 0 while rootTransform is unset. A window 900 wide gets
    // a MESSAGE_MAX_WIDTH of 900 / 3 * 2 = 600 in place of the header's default.
    rootTransform = gameObject().GetComponent<RectTransform>();
    MESSAGE_MAX_WIDTH = Width() / 3 * 2;
    contentMinSize = rootTransform ? rootTransform->height() : 0.f;
    if (inputField) {
        m_endEdit = inputField->onEndEdit.Subscribe([this](const std::string&) { sendChatMessage(); });
    }
    if ((chatLeftMessageSound || chatRightMessageSound) && !audioSource) {
        audioSource = gameObject().AddComponent<Expo::Platform::AudioSource>();
    }
    ResetContent();
}

float ChatUI::Width() const {
    return rootTransform ? rootTransform->width() : 0.f;
}

RectTransform* ChatUI::ScrollArea() const {
    if (!contentTransform) {
        return nullptr;
    }
    RectTransform* parent = contentTransform->parentRect();
    return parent ? parent->parentRect() : nullptr;
}

void ChatUI::sendChatMessage() {
    if (!inputField || inputField->text().empty()) {
        return;
    }
    // A copy, so the text outlives the input field if a listener closes the window.
    const std::string text = inputField->text();
    AddChatMessage(text, enumChatMessageType::MessageRight);
    // Raised after the bubble is placed, so a notice that a listener adds in response lands below
    // the message it is about.
    OnChatMessage.Raise(text, enumChatMessageType::MessageRight);
    // A listener may have closed the window.
    if (inputField) {
        inputField->SetText("");
        Expo::Platform::UI::EventSystem::SetSelectedGameObject(&inputField->gameObject());
    }
}

void ChatUI::AddChatMessage(const std::string& text, enumChatMessageType messageType) {
    Log::Info("Sending Chat Message");
    AddChatMessage(text, now(), messageType);
}

void ChatUI::AddChatMessage(const std::string& text, std::optional<ChatTimePoint> dateTime,
                            enumChatMessageType messageType) {
    EnsureStarted();
    const Template& box =
        messageType == enumChatMessageType::MessageLeft ? chatLeftMessageBox : chatRightMessageBox;
    GameObject* bubble = PlaceBubble(box, messageType, dateTime);
    if (!bubble) {
        return;
    }
    RectTransform* rect = RectOf(bubble);
    if (Text* label = ChildComponent<Text>(*bubble, "MessageBox/MessageText"); label && rect) {
        label->SetText(text);
        // The layout has to be rebuilt with the new text before the sizes below are read, or they
        // would still describe the template's text.
        Expo::Platform::UI::LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
        const float ppu = label->pixelsPerUnit();
        const float w = label->preferredWidth() / ppu;
        const Vector2 lo = rect->offsetMin();
        Vector2 hi = rect->offsetMax();
        // Only the right and top offsets change here; FinishBubble takes the resulting size and
        // moves the whole bubble into place. With MESSAGE_MAX_WIDTH 600, a text 90 wide gets the
        // minimum of 130, and one 200 wide gets 200 + 80 = 280 on the left or 290 on the right.
        if (w < MESSAGE_MIN_WIDTH) {
            hi.x = lo.x + MESSAGE_MIN_WIDTH;
        } else if (w > MESSAGE_MIN_WIDTH && w < MESSAGE_MAX_WIDTH) {
            hi.x = lo.x + w + 80 +
                   (messageType == enumChatMessageType::MessageRight ? MESSAGE_RIGHT_MAGIN : 0.f);
        } else if (w > MESSAGE_MAX_WIDTH) {
            // Extra lines on top of the template's height. For w = 1500 and a maximum of 600: 600
            // / 1.1 is about 545, 1500 / 545 is about 2.75, floored to 2, less 1 gives one extra
            // line. A text just over the maximum still gets one, through the lower bound.
            const int lines = std::max(1, static_cast<int>(std::floor(w / (MESSAGE_MAX_WIDTH / 1.1f))) - 1);
            Log::Info("line count: " + std::to_string(lines));
            hi.x = lo.x + MESSAGE_MAX_WIDTH;
            const float lineHeight = label->fontSize * Text::kLineHeightFactor / ppu;
            hi.y += static_cast<float>(lines) * lineHeight;
        }
        rect->SetOffsetMax(hi);
    }
    FinishBubble(*bubble, messageType, text);
}

void ChatUI::AddChatImage(std::shared_ptr<Expo::Platform::Sprite> sprite, enumChatMessageType messageType) {
    EnsureStarted();
    const Template& box =
        messageType == enumChatMessageType::MessageLeft ? chatLeftMessageBox : chatRightMessageBox;
    GameObject* bubble = PlaceBubble(box, messageType, now());
    if (!bubble) {
        return;
    }
    RectTransform* rect = RectOf(bubble);
    if (GameObject* box = bubble->FindByPath("MessageBox")) {
        if (GameObject* textChild = box->FindChild("MessageText")) {
            // Detached first, so the text child has left the box whenever the destruction itself
            // takes effect.
            textChild->SetParent(nullptr);
            Expo::Platform::Destroy(*textChild);
        }
        GameObject& holder = Expo::Platform::UI::CreateUIObject("MessageSprite", box);
        Image& image = holder.AddComponent<Image>();
        image.sprite = sprite;
        RectTransform& fill = image.rectTransform();
        fill.Stretch();
        fill.SetOffsetMin({5.f, 5.f});
        fill.SetOffsetMax({-5.f, -5.f});
    }
    if (rect && sprite) {
        float sw = sprite->width();
        float sh = sprite->height();
        // Scaled down to the maximum width with its proportions kept: 1200 x 800 with a maximum of
        // 600 becomes 600 x 400. The height is computed first because it needs the unscaled width.
        if (sw > MESSAGE_MAX_WIDTH) {
            sh = MESSAGE_MAX_WIDTH * sh / sw;
            sw = MESSAGE_MAX_WIDTH;
        }
        const Vector2 lo = rect->offsetMin();
        const Vector2 hi = rect->offsetMax();
        // The top moves by the difference between the wanted and the present height, which makes
        // the bubble exactly sh high; the width gets the border added, so 600 becomes 625.
        rect->SetOffsetMax({lo.x + sw + MESSAGE_SPRITE_BORDER_WIDTH, hi.y + sh - rect->height()});
    }
    FinishBubble(*bubble, messageType, std::nullopt);
}

GameObject* ChatUI::PlaceBubble(const Template& box, enumChatMessageType type,
                                std::optional<ChatTimePoint> t) {
    if (!box || !contentTransform) {
        return nullptr;
    }
    // With timeTag at 10:00:00, a message of 10:00:59 gets no tag and one of 10:01:00 does. A
    // message older than timeTag gives a negative difference, so it adds no tag and does not move
    // timeTag back. The tag goes in before the bubble because AddTag raises contentHeight, which
    // puts the bubble beneath it.
    if (t && *t - timeTag >= std::chrono::minutes(1)) {
        AddDateTimeTag(*t);
        timeTag = *t;
    }
    GameObject& bubble = Expo::Platform::Instantiate(box, &contentTransform->gameObject());
    if (leftFaceSprite) {
        if (Image* face = ChildComponent<Image>(bubble, "Face/FaceImage")) {
            face->sprite = type == enumChatMessageType::MessageLeft ? leftFaceSprite : rightFaceSprite;
        }
    }
    return &bubble;
}

// Expects a bubble from PlaceBubble, which returns one only when contentTransform is set; that is
// why it is used here unchecked. The size must be final by now, since both the position and
// contentHeight are derived from it.
void ChatUI::FinishBubble(GameObject& bubble, enumChatMessageType type, std::optional<std::string> text) {
    const float W = Width();
    if (RectTransform* rect = RectOf(&bubble)) {
        const float bw = rect->offsetMax().x - rect->offsetMin().x;
        const float bh = rect->offsetMax().y - rect->offsetMin().y;
        // Measured from the panel's centre. With W = 900 and a bubble 290 wide, left gives 145 -
        // 450 = -305, so its edge touches -450; right gives 450 - 145 - 10 = 295, so its edge
        // stops at 440, the margin short of the side.
        const float x =
            type == enumChatMessageType::MessageLeft ? bw / 2 - W / 2 : W / 2 - bw / 2 - MESSAGE_RIGHT_MAGIN;
        // Anchored to the content's top centre: the top edge contentHeight below the content's top.
        rect->SetLocalCenter({x, contentTransform->height() / 2 - bh / 2 - contentHeight});
        contentHeight += bh;
    }
    // Recorded before trimming, so that the new item counts towards the limit.
    chatItems.push_back(ChatItem{type == enumChatMessageType::MessageLeft
                                     ? ChatItem::enumChatItemType::LeftChatMessage
                                     : ChatItem::enumChatItemType::RightChatMessage,
                                 bubble, std::move(text), now()});
    UpdateContentHeight();
    TrimOldItems();
    const auto& clip =
        type == enumChatMessageType::MessageLeft ? chatLeftMessageSound : chatRightMessageSound;
    if (audioSource && clip) {
        audioSource->clip = clip;
        audioSource->Play();
    }
}

void ChatUI::AddDateTimeTag() {
    AddDateTimeTag(now());
}

void ChatUI::AddDateTimeTag(ChatTimePoint dateTime) {
    EnsureStarted();
    const std::string text = Expo::Chat::HourMinute(dateTime);
    AddTag(dateTimeTag, "DateTime " + text, "DateTimeText", text);
}

void ChatUI::AddNoticeTag(const std::string& text) {
    EnsureStarted();
    AddTag(noticeTag, "NoticeTag", "NoticeText", text);
}

// Shared by time tags and notices; name is the object's name, child the path of its label. It does
// not touch timeTag, so a tag added directly leaves the one-minute rule of PlaceBubble as it was.
void ChatUI::AddTag(const Template& tag, const std::string& name, const char* child,
                    const std::string& text) {
    if (!tag || !contentTransform) {
        return;
    }
    GameObject& object = Expo::Platform::Instantiate(tag, &contentTransform->gameObject());
    object.SetName(name);
    if (Text* label = ChildComponent<Text>(object, child)) {
        label->SetText(text);
    }
    if (RectTransform* rect = RectOf(&object)) {
        const float th = rect->height();
        rect->SetLocalCenter({0.f, contentTransform->height() / 2 - th / 2 - contentHeight});
        contentHeight += th;
    }
    // Notices are recorded with the DateTimeTag type too, so the type alone does not tell them
    // from time tags.
    chatItems.push_back(ChatItem{ChatItem::enumChatItemType::DateTimeTag, object, text, now()});
    UpdateContentHeight();
}

// Leaves the panel alone until the items outgrow contentMinSize; it can therefore not shrink the
// panel back below that size, which is the job of ResetContentPanel.
void ChatUI::UpdateContentHeight() {
    if (contentHeight <= contentMinSize || !contentTransform) {
        return;
    }
    RectTransform* scroll = ScrollArea();
    const float S = scroll ? scroll->height() : 0.f;
    contentTransform->SetSizeWithCurrentAnchors(1, contentHeight);
    // Lines the panel's bottom up with the scroll area's bottom, which brings the newest item into
    // view. With contentHeight 800 and S 500 the centre goes to 400 - 250 = 150, so the lower edge
    // is at 150 - 400 = -250, half the scroll area below its middle.
    contentTransform->SetLocalCenter({contentTransform->LocalCenter().x, contentHeight / 2 - S / 2});
}

void ChatUI::TrimOldItems() {
    if (chatItems.size() <= kMaxChatItems || !contentTransform) {
        return;
    }
    RectTransform* scroll = ScrollArea();
    const float S = scroll ? scroll->height() : 0.f;
    // Trimmed in batches, so a long history moves the kept items only now and then.
    const std::size_t target = kMaxChatItems - kMaxChatItems / 4;
    std::size_t removed = 0;
    float removedHeight = 0;
    // Only counts and measures; nothing is destroyed until the number is known. With 401 items and
    // a target of 300, up to 101 go, fewer when the rest would no longer fill the scroll area.
    while (chatItems.size() - removed > target) {
        RectTransform* rect =
            chatItems[removed].itemObject ? RectOf(chatItems[removed].itemObject.get()) : nullptr;
        const float h = rect ? rect->height() : 0.f;
        // What stays must still fill the scroll area: the items on screen are never removed.
        if (contentHeight - removedHeight - h < S) {
            break;
        }
        removedHeight += h;
        ++removed;
    }
    if (removed == 0) {
        return;
    }
    for (std::size_t i = 0; i < removed; ++i) {
        if (GameObject* object = chatItems[i].itemObject.get()) {
            Expo::Platform::Destroy(*object);
        }
    }
    chatItems.erase(chatItems.begin(), chatItems.begin() + static_cast<std::ptrdiff_t>(removed));
    // The kept items move up by the height that was removed above them, which closes the gap and
    // keeps their offsets in step with the reduced contentHeight.
    for (const ChatItem& item : chatItems) {
        if (RectTransform* rect = item.itemObject ? RectOf(item.itemObject.get()) : nullptr) {
            rect->anchoredPosition.y += removedHeight;
        }
    }
    contentHeight -= removedHeight;
    // UpdateContentHeight would return early at this size and leave the panel too tall, so the
    // panel is reset instead.
    if (contentHeight <= contentMinSize) {
        const float keep = contentHeight;
        ResetContentPanel();
        contentHeight = keep;
    } else {
        UpdateContentHeight();
    }
}

void ChatUI::ResetContentPanel() {
    RectTransform* scroll = ScrollArea();
    if (!contentTransform) {
        return;
    }
    contentTransform->SetSizeWithCurrentAnchors(1, scroll ? scroll->height() : contentMinSize);
    contentTransform->SetLocalCenter({contentTransform->LocalCenter().x, 0.f});
}

// Also used by EnsureStarted, so it must not call EnsureStarted itself. It leaves m_clears alone:
// only an explicit ClearChatItems counts as a clear.
void ChatUI::ResetContent() {
    for (ChatItem& item : chatItems) {
        if (GameObject* object = item.itemObject.get()) {
            Expo::Platform::Destroy(*object);
        }
    }
    chatItems.clear();
    resetTimeTag();
    contentHeight = 0;
    ResetContentPanel();
}

void ChatUI::ClearChatItems() {
    EnsureStarted();
    ResetContent();
    // ChatUICommunicator compares this count with its own to notice that the message ids it
    // remembers are no longer in the window.
    ++m_clears;
}

void ChatUI::resetTimeTag() {
    timeTag = Expo::Chat::LocalMidnight(now());
}

// The pointer refers into the vector, so adding, trimming or clearing items can invalidate it.
// Trimming also shifts the indices: after 101 items are removed, the former item 101 is item 0.
const ChatItem* ChatUI::GetChatItem(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= chatItems.size()) {
        return nullptr;
    }
    return &chatItems[static_cast<std::size_t>(index)];
}
