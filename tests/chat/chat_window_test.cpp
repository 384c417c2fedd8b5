// The exhibitor chat window over the chat service, a scripted HTTP transport and a
// scripted WebSocket: bubble sizes and places, time tags, notices, the content
// height, sending, the backend's echo, outside text, and a long conversation.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "chat/ChatInputs.h"
#include "chat/ChatTime.h"
#include "chat/ChatUI.h"
#include "chat/ChatUICommunicator.h"
#include "chat/ExhibitorChatManager.h"
#include "chat/WebSocketConnectionManager.h"
#include "platform/headless/scripted_websocket.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "scenes/ChatWindow.h"
#include "support/scripted_engine_fixture.h"

using namespace Expo::Platform;
namespace Window = Expo::Scenes::ChatWindow;
using Expo::Chat::ChatTimePoint;
using Type = ChatUI::enumChatMessageType;
using ItemType = ChatItem::enumChatItemType;
using Zelvo::Project::WebSocket::Scripts::Connection::ChatManager;
using Zelvo::Project::WebSocket::Scripts::Connection::WebSocketConnectionManager;

namespace {

constexpr const char* kBase = "https://chat.example.invalid";
constexpr const char* kToken = "tok-1";
constexpr const char* kWindow = "w-9";
// Both ids are userId values, not id values: the profile replies in OpenChat pair id 1 with userId
// 40 and id 2 with userId 12. Message senders are compared with these.
constexpr int kOwnId = 40;
constexpr int kStaffId = 12;

// Replies are matched on the exact URL, so a request without the token would not meet its scripted
// reply. The token has only characters that query encoding leaves unchanged.
std::string Url(const std::string& path) {
    return std::string(kBase) + path + "?authToken=" + kToken;
}

// Today at the given local time.
ChatTimePoint Today(int hour, int minute, int second = 0) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // Lets mktime find out whether summer time applies at the requested hour. The flag copied from
    // the present moment could be wrong on a day when the clocks change, and the result would be
    // an hour off.
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

std::string LocalText(ChatTimePoint t) {  // as the backend writes a time without a zone
    const std::time_t s = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&s, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// The text is put between the quotes as it is, so callers must pass text without quotes,
// backslashes or line breaks.
std::string MessageJson(int id, int sender, const std::string& text, const std::string& createdAt) {
    return R"({"id":)" + std::to_string(id) + R"(,"sender":)" + std::to_string(sender) +
           R"(,"type":"text","message":")" + text + R"(","createdAt":")" + createdAt + R"("})";
}

// The sender stands both in the frame and in its payload. With createdAt left empty, the message
// is timed by the window's clock, which is why such tests expect the tag 10:20.
std::string Frame(int id, int sender, const std::string& text, const std::string& createdAt = "") {
    return R"({"event":"NEW_MESSAGE","chatWindowId":")" + std::string(kWindow) + R"(","from":)" +
           std::to_string(sender) + R"(,"payload":)" + MessageJson(id, sender, text, createdAt) + "}";
}

std::string Visible(const std::string& text) {  // as shown: no tags, no zero-width spaces
    // Tags are stripped first. Text from a peer has its tags broken up by zero-width spaces and
    // must survive this step; taking the spaces out earlier would turn it back into markup and
    // lose it.
    std::string shown = UI::Text::StripMarkup(text);
    for (std::size_t at; (at = shown.find("\u200B")) != std::string::npos;) {
        // U+200B takes three bytes in UTF-8, and all three have to go to leave valid text.
        shown.erase(at, 3);
    }
    return shown;
}

class ChatWindowTest : public TestSupport::ScriptedEngineFixture {
protected:
    // Puts the socket and the chat manager on one object and builds the window on a canvas of its
    // own. Nothing is requested yet: signing in and opening the window are left to OpenChat, so a
    // test can first change names, sounds or the clock.
    ChatWindowTest() : ScriptedEngineFixture("chat_window_test.json", Expo::Platform::Config{}) {
        GameObject& service = GameObject::Create("Chat Service");
        socket = &service.AddComponent<WebSocketConnectionManager>();
        socket->BASE_SOCKET_URL = "wss://chat.example.invalid/ws?authToken=";
        chat = &service.AddComponent<ChatManager>();
        chat->restBaseUrl = kBase;
        UI::Canvas& canvas = UI::CreateCanvas("Chat Canvas");
        window = Window::Build(canvas.gameObject());
        // The window asks for the time through this function and reads the member at each call, so
        // a test moves time by changing `clock`.
        window.ui->now = [this] { return clock; };
    }

    // Signed in, the socket open, and the window opened for the staff with the given history.
    void OpenChat(const std::string& history = "[]", bool socketOpen = true) {
        // All four replies are in place before InitChat starts the requests. They follow the order
        // of the conversation: own profile, users, the chat window's id, then its messages.
        http->Reply(HttpMatch::Exact("GET", Url("/api/v1/users/myself")),
                    HttpResponse::FromStatus(200, R"({"data":{"id":1,"userId":40,"username":"visitor"}})"));
        http->Reply(HttpMatch::Exact("GET", Url("/api/v1/users")),
                    HttpResponse::FromStatus(
                        200, R"({"data":[{"id":2,"userId":12,"username":")" + staffName + R"("}]})"));
        http->Reply(HttpMatch::Exact("POST", Url("/api/v1/chat/init")),
                    HttpResponse::FromStatus(200, R"({"data":{"chatWindowId":"w-9"}})"));
        http->Reply(HttpMatch::Exact("GET", Url("/api/v1/chat/w-9/messages")),
                    HttpResponse::FromStatus(200, R"({"data":)" + history + "}"));
        chat->InitChat(kToken);
        // The socket exists only once InitChat has asked for a connection, so the pointer cannot
        // be taken earlier.
        peer = sockets.Last();
        if (socketOpen) {
            peer->PeerOpen();
        }
        // The window is opened for a user from this list and shows that user's name, so the list
        // must have arrived first.
        RunUntil([this] { return chat->otherProfiles.has_value(); });
        Window::Open(window, kStaffId);
        RunUntil([this] { return window.communicator->chatWindowId == kWindow; });
        // The window id is known before the history is, so a few more frames are run for the
        // messages to arrive and be placed.
        Frames(3);
    }

    // The pointers refer to the window's own list. Use them before items are added or cleared.
    std::vector<const ChatItem*> Bubbles() const {
        std::vector<const ChatItem*> out;
        for (const ChatItem& item : window.ui->GetChatItems()) {
            if (item.itemType != ItemType::DateTimeTag) {
                out.push_back(&item);
            }
        }
        return out;
    }
    static UI::RectTransform& RectOf(const ChatItem& item) {
        return *item.itemObject->GetComponent<UI::RectTransform>();
    }
    static std::string TextOf(const ChatItem& item) {
        GameObject* text = item.itemObject->FindByPath("MessageBox/MessageText");
        // An image bubble has no MessageText child and gives empty text here.
        return text ? text->GetComponent<UI::Text>()->text() : "";
    }
    std::vector<std::string> Items() const {  // kind and shown text of every item, oldest first
        std::vector<std::string> out;
        for (const ChatItem& item : window.ui->GetChatItems()) {
            // The letter T covers whatever is neither a left nor a right message, so notices and
            // time tags look alike in the expected lists.
            const char* kind = item.itemType == ItemType::LeftChatMessage    ? "L "
                               : item.itemType == ItemType::RightChatMessage ? "R "
                                                                             : "T ";
            out.push_back(kind + Visible(item.text.value_or("[image]")));
        }
        return out;
    }
    // This function shares its name with the enum alias above. `Type::MessageLeft` still works
    // inside the fixture, because a name before :: is looked up without regard to functions.
    void Type(const std::string& text) {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(window.input->Type(text));
        Frames(1);
    }

    ScriptedWebSocketPool sockets;
    // Declared after `sockets`, since it takes its factory from there, and therefore also
    // destroyed before it. Members are set up before the constructor body, so the factory is in
    // place when the connection component is added.
    WebSockets::ScopedFactory scopedSockets{sockets.Factory()};
    LogCapture log;
    std::string staffName = "Acme Staff";
    ChatTimePoint clock = Today(10, 20);
    WebSocketConnectionManager* socket = nullptr;
    ChatManager* chat = nullptr;
    ScriptedWebSocket* peer = nullptr;
    Window::Window window;
};

TEST_F(ChatWindowTest, OpeningShowsTheViewsAndTheTitleAndPlacesTheHistory) {
    const std::string earlier = LocalText(Today(10, 20) - std::chrono::hours(48));
    OpenChat("[" + MessageJson(1, kStaffId, "Welcome", earlier) + "," +
             MessageJson(2, kOwnId, "Hi", earlier) + "]");
    EXPECT_TRUE(window.root->activeInHierarchy());
    EXPECT_EQ(window.communicator->exhibitorNameText->text(), "Acme Staff");
    EXPECT_TRUE(window.communicator->chatView->activeSelf());
    EXPECT_TRUE(window.communicator->inputArea->activeSelf());
    EXPECT_TRUE(window.communicator->sendButton->activeSelf());
    // An earlier day is before today's midnight: no time tag.
    EXPECT_EQ(Items(), (std::vector<std::string>{"L Acme Staff: Welcome", "R Hi"}));
    // The raw text shows the markup that Items() removes: the sender's name and the colon are
    // styled, the message is not.
    EXPECT_EQ(TextOf(*Bubbles()[0]), "<b><i>Acme Staff: </i></b>Welcome");
}

struct WidthCase {
    const char* name;
    int characters;  // 10 units each at the window's font size
    Type side;
    float width, height;
};
// Without this, GoogleTest would print the bytes of the struct, including the address held in
// `name`.
void PrintTo(const WidthCase& c, std::ostream* os) {
    *os << c.name;
}
class BubbleWidths : public ChatWindowTest, public testing::WithParamInterface<WidthCase> {};

TEST_P(BubbleWidths, FollowTheTextWidthAndPlaceTheBubbleOnItsSide) {
    const WidthCase& c = GetParam();
    OpenChat();
    // The text goes straight to the window without a sender's name, so the number of characters
    // alone decides the width.
    window.ui->AddChatMessage(std::string(static_cast<std::size_t>(c.characters), 'x'), c.side);
    ASSERT_EQ(Bubbles().size(), 1u);
    UI::RectTransform& rect = RectOf(*Bubbles()[0]);
    EXPECT_FLOAT_EQ(rect.width(), c.width);
    EXPECT_FLOAT_EQ(rect.height(), c.height);
    const float W = Window::kWidth;
    // A left bubble touches the left edge, while a right one ends 10 units before the right edge.
    // For a width of 290 on the right, the centre is at W/2 - 145 - 10, which is W/2 - 155.
    const float x = c.side == Type::MessageLeft ? c.width / 2 - W / 2 : W / 2 - c.width / 2 - 10;
    const float content = window.ui->contentTransform->height();
    const float tag = 40;  // the first message of the day gets a time tag above it
    EXPECT_FLOAT_EQ(rect.LocalCenter().x, x);
    // Positions are measured from the middle of the content, so its top is at half its height and
    // the bubble begins one tag below that.
    EXPECT_FLOAT_EQ(rect.LocalMax().y, content / 2 - tag);
    EXPECT_FLOAT_EQ(window.ui->contentHeight, tag + c.height);
}

// A text narrower than 130 gets the minimum of 130, and one wider than 400 gets 400. Strictly
// between them the bubble is wider than its text by 80 on the left and 90 on the right: 200 gives
// 280 or 290. A text exactly on either limit gets 150. Height starts at 80 and grows by 24 for
// each extra line, so four extra lines give 80 + 96 = 176.
INSTANTIATE_TEST_SUITE_P(Widths, BubbleWidths,
                         testing::Values(WidthCase{"Empty", 0, Type::MessageLeft, 130, 80},
                                         WidthCase{"Narrow", 10, Type::MessageLeft, 130, 80},
                                         WidthCase{"ExactlyTheMinimum", 13, Type::MessageLeft, 150, 80},
                                         WidthCase{"MiddleLeft", 20, Type::MessageLeft, 280, 80},
                                         WidthCase{"MiddleRight", 20, Type::MessageRight, 290, 80},
                                         WidthCase{"ExactlyTheMaximum", 40, Type::MessageRight, 150, 80},
                                         // 1000 / (400 / 1.1) = 2.75: one extra line of 24
                                         WidthCase{"Long", 100, Type::MessageLeft, 400, 104},
                                         // 2000 / 363.6 = 5.5: four extra lines
                                         WidthCase{"VeryLong", 200, Type::MessageRight, 400, 176}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChatWindowTest, TimeTagsComeOnceAMinuteHasPassed) {
    OpenChat();
    window.ui->AddChatMessage("one", Type::MessageRight);
    // Only 30 seconds after the tag of 10:20, so "two" gets none. The next step makes it exactly
    // 60, which is already enough for a new tag.
    clock += std::chrono::seconds(30);
    window.ui->AddChatMessage("two", Type::MessageRight);
    clock += std::chrono::seconds(30);
    window.ui->AddChatMessage("three", Type::MessageLeft);
    // A message older than the last tag brings no tag of its own, whereas AddDateTimeTag below
    // places one whatever the time.
    window.ui->AddChatMessage("early", Today(9, 5), Type::MessageLeft);
    window.ui->AddDateTimeTag(Today(9, 5));
    EXPECT_EQ(Items(), (std::vector<std::string>{"T 10:20", "R one", "R two", "T 10:21", "L three", "L early",
                                                 "T 09:05"}));
    EXPECT_NE(window.ui->contentTransform->gameObject().FindChild("DateTime 09:05"), nullptr);
}

TEST_F(ChatWindowTest, AMessageDateThatCannotBeReadShowsNoTimeTagAndTheNextOneIsHandled) {
    OpenChat("[" + MessageJson(1, kStaffId, "odd", "yesterday-ish") + "," +
             MessageJson(2, kStaffId, "fine", LocalText(Today(10, 20))) + "]");
    // The tag stands before the second message. Had the unreadable date been replaced by the
    // present time, the tag would stand above "odd" and "fine" would get none.
    EXPECT_EQ(Items(), (std::vector<std::string>{"L Acme Staff: odd", "T 10:20", "L Acme Staff: fine"}));
}

TEST_F(ChatWindowTest, TheContentGrowsDownwardsWithTheNewestItemInView) {
    OpenChat();
    UI::RectTransform& content = *window.ui->contentTransform;
    // An empty chat still fills the scroll area, so the content never starts smaller than what is
    // visible.
    EXPECT_FLOAT_EQ(content.height(), Window::kScrollHeight);
    for (int i = 0; i < 12; ++i) {
        window.ui->AddChatMessage("message " + std::to_string(i), Type::MessageLeft);
    }
    // The clock stands still, so twelve bubbles share one tag: 40 + 960 = 1000.
    const float expected = 40 + 12 * 80;  // above the content's minimum (the window's height)
    ASSERT_GT(expected, Window::kHeight);
    EXPECT_FLOAT_EQ(window.ui->contentHeight, expected);
    EXPECT_FLOAT_EQ(content.height(), expected);
    EXPECT_FLOAT_EQ(content.LocalMin().y, -Window::kScrollHeight / 2) << "bottom on the scroll area's bottom";
    // The last bubble ends where the content ends: with a height of 1000, its lower edge is at 500
    // - 1000 = -500.
    EXPECT_FLOAT_EQ(RectOf(*Bubbles().back()).LocalMin().y, content.height() / 2 - expected);

    // Clearing has to undo the height and the scroll offset along with the list, or the next
    // message would be placed below an empty stretch.
    window.ui->ClearChatItems();
    EXPECT_TRUE(window.ui->GetChatItems().empty());
    EXPECT_FLOAT_EQ(window.ui->contentHeight, 0);
    EXPECT_FLOAT_EQ(content.height(), Window::kScrollHeight);
    EXPECT_FLOAT_EQ(content.LocalCenter().y, 0);
}

TEST_F(ChatWindowTest, AnImageBubbleFitsTheImageUnderTheWidthLimit) {
    OpenChat();
    auto wide = Sprite::Create(std::make_shared<Texture2D>(800, 400), "wide");
    window.ui->AddChatImage(wide, Type::MessageLeft);
    ASSERT_EQ(Bubbles().size(), 1u);
    const ChatItem& item = *Bubbles()[0];
    EXPECT_FALSE(item.text.has_value());
    // The image is halved to the width limit of 400, which makes it 200 high, and the bubble adds
    // 25 to the width.
    EXPECT_FLOAT_EQ(RectOf(item).width(), 425);
    EXPECT_FLOAT_EQ(RectOf(item).height(), 200);
    GameObject* picture = item.itemObject->FindByPath("MessageBox/MessageSprite");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetComponent<UI::Image>()->sprite, wide);
    EXPECT_EQ(item.itemObject->FindByPath("MessageBox/MessageText"), nullptr);
}

TEST_F(ChatWindowTest, ATypedMessageGoesOutOnceAndItsEchoIsNotShownAgain) {
    OpenChat();
    Type("hello");
    // The same text twice on purpose: both are real messages, and each of the two echoes below
    // must be matched with one of them.
    Type("hello");
    ASSERT_EQ(peer->Sent().size(), 2u);
    EXPECT_EQ(peer->Sent()[0], R"({"action":"send","chatWindowId":"w-9","message":"hello"})");
    EXPECT_TRUE(window.input->text().empty());
    // The input keeps the focus after sending, so the next message can be typed at once.
    EXPECT_EQ(UI::EventSystem::currentSelectedGameObject(), &window.input->gameObject());

    peer->PeerMessage(Frame(5, kOwnId, "hello"));
    peer->PeerMessage(Frame(6, kOwnId, "hello"));
    // This one has the visitor's own id but was not typed in this window, so it is no echo and
    // must appear on the right.
    peer->PeerMessage(Frame(7, kOwnId, "from my other phone"));
    peer->PeerMessage(Frame(8, kStaffId, "Hello! How can we help?"));
    Frames(2);
    EXPECT_EQ(Items(), (std::vector<std::string>{"T 10:20", "R hello", "R hello", "R from my other phone",
                                                 "L Acme Staff: Hello! How can we help?"}));
}

TEST_F(ChatWindowTest, ATextSentWhileTheHistoryLoadsIsShownOnceWhicheverCopyComesFirst) {
    OpenChat();
    // The echo first, then a history answer that already holds the text.
    Type("first");
    // The bubble is already there from typing. The echo adds none, and the history that follows
    // has the same id 5 and must not add one either.
    peer->PeerMessage(Frame(5, kOwnId, "first"));
    Frames(2);
    http->Reply(HttpMatch::Exact("GET", Url("/api/v1/chat/w-9/messages")),
                HttpResponse::FromStatus(200, "{\"data\":[" + MessageJson(5, kOwnId, "first", "") + "]}"));
    chat->GetAllChatMessages(kWindow);
    Frames(3);
    // The history first, then the echo.
    Type("second");
    // This answer repeats the first message as well, so a reload must skip what is already shown
    // and not only what was just typed.
    http->Reply(HttpMatch::Exact("GET", Url("/api/v1/chat/w-9/messages")),
                HttpResponse::FromStatus(200, "{\"data\":[" + MessageJson(5, kOwnId, "first", "") + "," +
                                                  MessageJson(6, kOwnId, "second", "") + "]}"));
    chat->GetAllChatMessages(kWindow);
    Frames(3);
    // The history has already accounted for the typed text, and the late echo with the same id
    // must not count as a new message.
    peer->PeerMessage(Frame(6, kOwnId, "second"));
    Frames(2);
    EXPECT_EQ(Items(), (std::vector<std::string>{"T 10:20", "R first", "R second"}));
}

TEST_F(ChatWindowTest, AHistoryLoadedAgainIntoAClearedWindowIsPlacedAgain) {
    const std::string history = "[" + MessageJson(3, kStaffId, "Welcome", "") + "]";
    OpenChat(history);
    ASSERT_EQ(Items(), (std::vector<std::string>{"T 10:20", "L Acme Staff: Welcome"}));
    // Clearing must also forget which messages were shown. Otherwise id 3 would pass for a
    // duplicate and the window would stay empty.
    window.ui->ClearChatItems();
    http->Reply(HttpMatch::Exact("GET", Url("/api/v1/chat/w-9/messages")),
                HttpResponse::FromStatus(200, "{\"data\":" + history + "}"));
    chat->GetAllChatMessages(kWindow);
    Frames(3);
    EXPECT_EQ(Items(), (std::vector<std::string>{"T 10:20", "L Acme Staff: Welcome"}));
}

TEST_F(ChatWindowTest, AMessageTypedWhileTheSocketIsClosedIsShownAsNotSent) {
    OpenChat("[]", /*socketOpen=*/false);
    Type("anyone there?");
    EXPECT_TRUE(peer->Sent().empty());
    // The typed text stays visible, and the notice below it tells the visitor that it did not go
    // out.
    EXPECT_EQ(Items(), (std::vector<std::string>{"T 10:20", "R anyone there?",
                                                 std::string("T ") + ChatUICommunicator::kNotSentNotice}));
    EXPECT_NE(window.ui->contentTransform->gameObject().FindChild("NoticeTag"), nullptr);
}

TEST_F(ChatWindowTest, MarkupFromThePeerIsShownAsText) {
    // Set before OpenChat, which writes the name into the users reply.
    staffName = "<color=red>Acme</color>";
    OpenChat();
    peer->PeerMessage(Frame(5, kStaffId, "<b>bold?</b> <size=200>big</size>"));
    Frames(2);
    ASSERT_EQ(Bubbles().size(), 1u);
    // Visible() removes working tags, so the peer's tags can appear in this result only if the
    // window made them plain text. The same check follows for the title.
    EXPECT_EQ(Visible(TextOf(*Bubbles()[0])), "<color=red>Acme</color>: <b>bold?</b> <size=200>big</size>");
    EXPECT_EQ(Visible(window.communicator->exhibitorNameText->text()), "<color=red>Acme</color>");
}

TEST_F(ChatWindowTest, ALongConversationStaysBoundedAndKeepsWhatIsOnScreen) {
    OpenChat();
    const int count = 1000;
    for (int i = 0; i < count; ++i) {
        window.ui->AddChatMessage("message " + std::to_string(i),
                                  i % 2 ? Type::MessageLeft : Type::MessageRight);
    }
    const auto& items = window.ui->GetChatItems();
    EXPECT_LE(items.size(), ChatUI::kMaxChatItems);
    EXPECT_EQ(items.back().text, "message " + std::to_string(count - 1));
    // The kept items still start at the content's top and follow each other without a gap.
    UI::RectTransform& content = *window.ui->contentTransform;
    // Walks down the list with `top` as the place where the next item has to begin. It starts at
    // the upper edge of the content and then moves to the lower edge of each item.
    float top = content.height() / 2;
    float sum = 0;
    for (const ChatItem& item : items) {
        EXPECT_FLOAT_EQ(RectOf(item).LocalMax().y, top);
        top = RectOf(item).LocalMin().y;
        sum += RectOf(item).height();
    }
    // Items removed from the front must take their heights out of the total as well, or the
    // content would keep an empty stretch.
    EXPECT_FLOAT_EQ(sum, window.ui->contentHeight);
    EXPECT_FLOAT_EQ(content.height(), window.ui->contentHeight);
    EXPECT_FLOAT_EQ(content.LocalMin().y, -Window::kScrollHeight / 2);
}

TEST_F(ChatWindowTest, ALongHistoryPlacesItsNewestPartWithTheTagsOfTheWhole) {
    // Everything within one minute: placed whole, only the very first message gets a tag,
    // so the newest part placed must not get one either.
    const std::size_t count = ChatUI::kMaxChatItems + 200;
    std::string history = "[";
    for (std::size_t i = 0; i < count; ++i) {
        // The first 300 messages are at 08:00:00 and the others at 08:00:30, so no later message
        // is a full minute after the first.
        const auto at = Today(8, 0) + std::chrono::seconds(i < 300 ? 0 : 30);
        history += (i ? "," : "") +
                   MessageJson(static_cast<int>(i), kStaffId, "m" + std::to_string(i), LocalText(at));
    }
    OpenChat(history + "]");
    const std::vector<std::string> items = Items();
    ASSERT_FALSE(items.empty());
    EXPECT_LE(items.size(), ChatUI::kMaxChatItems);
    EXPECT_EQ(items.back(), "L Acme Staff: m" + std::to_string(count - 1));
    for (const std::string& item : items) {
        // A search from position 0 backwards can match only at the start, so this checks that no
        // item is a tag.
        EXPECT_NE(item.rfind("T ", 0), 0u) << item;
    }
    // The time of the last tag comes from the whole history, although the tag itself belongs to a
    // message that is not placed.
    EXPECT_EQ(window.ui->timeTag, Today(8, 0));
}

TEST_F(ChatWindowTest, ItemsTallerThanTheScreenAreNotRemovedWhileOnScreen) {
    OpenChat();
    const std::string tall(2000, 'x');  // 176 high each; a handful fill the scroll area
    for (std::size_t i = 0; i < ChatUI::kMaxChatItems + 10; ++i) {
        // One tall bubble in three, and ten items more than the limit, so the oldest ones have to
        // be removed along the way.
        window.ui->AddChatMessage(i % 3 ? "short" : tall, Type::MessageLeft);
    }
    float sum = 0;
    for (const ChatItem& item : window.ui->GetChatItems()) {
        sum += RectOf(item).height();
    }
    // Removing old items may not leave less than a full scroll area, since the visitor would see a
    // gap.
    EXPECT_GE(sum, Window::kScrollHeight);
    EXPECT_LE(window.ui->GetChatItems().size(), ChatUI::kMaxChatItems);
}

TEST_F(ChatWindowTest, SendingWithNothingSelectedOrWithoutAnInputDoesNotBreak) {
    OpenChat();
    UI::EventSystem::SetSelectedGameObject(nullptr);
    window.input->SetText("via the button");
    GameObject* send = window.root->FindChild("SendButton");
    ASSERT_NE(send, nullptr);
    // The button has to send what the input holds even though no element is selected, and then
    // gives the input the focus.
    EXPECT_TRUE(UI::SendPointerClick(*send));
    EXPECT_EQ(peer->Sent().size(), 1u);
    EXPECT_EQ(UI::EventSystem::currentSelectedGameObject(), &window.input->gameObject());

    Destroy(window.input->gameObject());
    // The frame lets the destruction take effect before sending is tried without an input. The
    // count of sent messages must then stay at 1.
    Frames(1);
    UI::EventSystem::SetSelectedGameObject(nullptr);
    window.ui->sendChatMessage();
    EXPECT_EQ(peer->Sent().size(), 1u);
}

TEST_F(ChatWindowTest, AnEmojiIsAddedOnTheRightAndNothingIsSent) {
    OpenChat();
    window.toolBar->ShowEmojiListBox();
    Frames(2);
    // The text input and the emoji strip take turns: showing one hides the other, in both
    // directions.
    EXPECT_FALSE(window.input->gameObject().activeSelf());
    GameObject& strip = window.emoji->gameObject();
    ASSERT_EQ(strip.childCount(), 3u);
    GameObject& first = *strip.GetChild(0);
    EXPECT_FLOAT_EQ(first.GetComponent<UI::RectTransform>()->width(), 60 - 5);  // R x 1 from 5 in
    EXPECT_TRUE(UI::SendPointerClick(first));
    // Choosing an emoji adds a bubble only in this window, and the socket stays silent.
    EXPECT_EQ(Items(), (std::vector<std::string>{"T 10:20", "R [image]"}));
    EXPECT_TRUE(peer->Sent().empty());
    window.toolBar->ShowTextInputBox();
    EXPECT_TRUE(window.input->gameObject().activeSelf());
    EXPECT_FALSE(strip.activeSelf());
}

TEST_F(ChatWindowTest, EachSidePlaysItsOwnSoundWhenOneIsSet) {
    auto left = AudioClip::Create("left", 0.2);
    auto right = AudioClip::Create("right", 0.2);
    // The sounds are set before the first frames run, since an audio output is made only for a
    // window that has a sound.
    window.ui->chatLeftMessageSound = left;
    window.ui->chatRightMessageSound = right;
    OpenChat();
    ASSERT_TRUE(window.ui->audioSource);
    peer->PeerMessage(Frame(5, kStaffId, "hi"));
    Frames(1);
    EXPECT_EQ(window.ui->audioSource->clip, left);
    EXPECT_TRUE(window.ui->audioSource->isPlaying());
    Type("hello");
    // One audio source serves both sides, so the clip is exchanged with each message.
    EXPECT_EQ(window.ui->audioSource->clip, right);
}

TEST_F(ChatWindowTest, WithoutSoundsNoAudioOutputIsAdded) {
    OpenChat();
    window.ui->AddChatMessage("quiet", Type::MessageLeft);
    EXPECT_FALSE(window.ui->audioSource);
    EXPECT_EQ(window.root->GetComponent<AudioSource>(), nullptr);
}

TEST_F(ChatWindowTest, GetChatItemOutsideTheListIsNone) {
    OpenChat();
    // A notice brings no time tag with it, so it is the only item and index 1 is just past the
    // end.
    window.ui->AddNoticeTag("Chat started");
    EXPECT_EQ(window.ui->GetChatItem(-1), nullptr);
    EXPECT_EQ(window.ui->GetChatItem(1), nullptr);
    ASSERT_NE(window.ui->GetChatItem(0), nullptr);
    EXPECT_EQ(window.ui->GetChatItem(0)->text, "Chat started");
}

TEST_F(ChatWindowTest, TheCloseButtonStopsTheChatAndLaterMessagesOfItAreNotShown) {
    OpenChat();
    ASSERT_TRUE(UI::SendPointerClick(*window.root->FindChild("ChatCloseButton")));
    // The value -1 stands for no open chat.
    EXPECT_EQ(chat->currentExhibitorId, -1);
    EXPECT_FALSE(window.root->activeSelf());
    // The frame names the closed window and comes from the same staff member, so only the closing
    // can keep it from being shown.
    peer->PeerMessage(Frame(5, kStaffId, "still there?"));
    Frames(2);
    EXPECT_TRUE(Bubbles().empty());
}

TEST_F(ChatWindowTest, TheUserPanelListsTheUsersAndChoosingOneOpensAChat) {
    using Zelvo::Project::Project::WebSocket::Scripts::Bridge::LoginManager;
    UI::Canvas& canvas = UI::CreateCanvas("Users");
    GameObject& panel = UI::CreateUIObject("ExhibitorPanel", &canvas.gameObject());
    GameObject& selector = UI::CreateUIObject("UserSelection", &canvas.gameObject());
    UI::ToggleGroup& group = UI::CreateUIObject("Users", &panel).AddComponent<UI::ToggleGroup>();
    group.allowSwitchOff = true;
    auto& login = selector.AddComponent<LoginManager>();
    // The fields are connected before OpenChat runs the frames in which the users list arrives.
    login.exhibitorPanel = &panel;
    login.toggleGroup = &group;
    login.userItemTemplate = Template("UserItem", [](GameObject& root) {
        root.AddComponent<UI::RectTransform>();
        root.AddComponent<UI::Toggle>();
        UI::AddText(root, "Name", "");
    });
    staffName = "<b>Acme</b>";
    OpenChat();  // signs in: the users list arrives
    EXPECT_FALSE(selector.activeSelf());
    ASSERT_EQ(group.gameObject().childCount(), 1u);
    GameObject& entry = *group.gameObject().GetChild(0);
    // Inactive objects are included so that the name is found whether or not the entry is showing.
    UI::Text* name = entry.GetComponentInChildren<UI::Text>(/*includeInactive=*/true);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(Visible(name->text()), "<b>Acme</b>");

    http->ClearRequests();
    // A new window id is needed here: the window already has w-9, so waiting for that one would
    // end at once and prove nothing.
    http->Reply(HttpMatch::Exact("POST", Url("/api/v1/chat/init")),
                HttpResponse::FromStatus(200, R"({"data":{"chatWindowId":"w-10"}})"));
    // An answer without `data` is a valid start for a chat that has no messages yet.
    http->Reply(HttpMatch::Exact("GET", Url("/api/v1/chat/w-10/messages")),
                HttpResponse::FromStatus(200, "{}"));
    ASSERT_TRUE(entry.GetComponent<UI::Toggle>()->Tap());
    EXPECT_EQ(chat->currentExhibitorId, kStaffId);
    EXPECT_FALSE(panel.activeSelf());
    RunUntil([this] { return window.communicator->chatWindowId == "w-10"; });

    // Signing in switched this object off, so it is switched on again before the chat is stopped
    // and the panel is expected back.
    selector.SetActive(true);
    chat->StopChatThread();
    EXPECT_TRUE(panel.activeSelf());
}

TEST(ChatTime, ReadsTheBackendsFormsAndRefusesTheRest) {
    using Expo::Chat::ParseDateTime;
    EXPECT_EQ(ParseDateTime("2024-05-01T10:20:00Z"), std::chrono::system_clock::from_time_t(1714558800));
    // 12:20 at two hours ahead of UTC is 10:20 UTC, the same instant as above. In the next form
    // the fraction of a second is dropped.
    EXPECT_EQ(ParseDateTime("2024-05-01T12:20:00+02:00"), std::chrono::system_clock::from_time_t(1714558800));
    EXPECT_EQ(ParseDateTime("2024-05-01 10:20:00.123Z"), std::chrono::system_clock::from_time_t(1714558800));
    // The refused forms include dates that do not exist, such as 30 February, a zone without its
    // colon, and anything left over after a complete time.
    for (const char* bad : {"", "yesterday", "2024-13-01T10:00:00Z", "2024-02-30", "2024-05-01T25:00",
                            "2024-05-01T10:20:00+0200", "2024-05-01T10:20:00Zjunk"}) {
        EXPECT_FALSE(ParseDateTime(bad).has_value()) << bad;
    }
    EXPECT_EQ(Expo::Chat::HourMinute(Today(9, 5)), "09:05");
}

}  // namespace
