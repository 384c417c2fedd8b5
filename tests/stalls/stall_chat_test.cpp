// The chat action of a stall: it opens the chat window for the exhibitor of the stall
// the visitor stands at, and for nobody once the visitor has walked away.
#include <gtest/gtest.h>

#include "chat/ChatUICommunicator.h"
#include "chat/ExhibitorChatManager.h"
#include "stall_fixture.h"

namespace {

using namespace Expo::Platform;
using namespace StallTest;
using Zelvo::Project::WebSocket::Scripts::Connection::ChatManager;

// Both exhibitors are large, so they fill LargeStall_1 and LargeStall_2. The tests walk the
// visitor in and out by calling the stall's triggers directly, then read the outcome in three
// places: the window's active flag, the manager's current exhibitor and the number of init
// requests.
class StallChat : public Fixture {
protected:
    void SetUp() override {
        GameObject& service = GameObject::Create("Chat Service");
        chat = &service.AddComponent<ChatManager>();
        chat->restBaseUrl = "https://chat.test";
        chat->token = "chat-token";
        // Opening the hall changes scenes, and the service object has to live through that for
        // chat to stay valid.
        DontDestroyOnLoad(service);
        exhibitors = {Exhibitor(1, "large"), Exhibitor(2, "large")};
        EnterHall("Exhibitor_Hall_01");
        // Requests made on the way in are dropped, so later counts start at zero.
        http->ClearRequests();
    }
    static bool PressChat() {
        Corridor::instance()->interactionView->InstantShow();
        auto* button = UI::FindUIElement<UI::Button>("StallChatButton");
        return button != nullptr && button->Click();
    }
    std::size_t ChatInits() const {
        std::size_t n = 0;
        for (const auto& sent : http->Requests()) {
            // Searching backwards from position 0 can match only at the start, so an address with
            // a query after init counts too.
            n += sent.request.url.rfind("https://chat.test/api/v1/chat/init", 0) == 0 ? 1 : 0;
        }
        return n;
    }
    static GameObject* Window() {
        // Passing true includes inactive objects, which is needed because the window exists but is
        // closed at first.
        auto* communicator = FindObjectOfType<ChatUICommunicator>(true);
        return communicator != nullptr ? &communicator->gameObject() : nullptr;
    }

    ChatManager* chat = nullptr;
};

TEST_F(StallChat, OpensTheChatWithTheExhibitorOfTheStallAtHand) {
    Stall& stall = StallAt("LargeStall_2");
    stall.TriggerEnter();
    ASSERT_NE(Window(), nullptr);
    EXPECT_FALSE(Window()->activeSelf());
    ASSERT_TRUE(PressChat());
    EXPECT_TRUE(Window()->activeSelf());
    EXPECT_EQ(chat->currentExhibitorId, stall.exhibitorID);
    EXPECT_EQ(ChatInits(), 1u);
}

TEST_F(StallChat, OpensNoChatOnceTheVisitorHasLeftTheStall) {
    Stall& stall = StallAt("LargeStall_1");
    stall.TriggerEnter();
    stall.TriggerExit();
    // No exhibitor here has the id -1, so any write by the press would show.
    chat->currentExhibitorId = -1;
    ASSERT_TRUE(PressChat());
    EXPECT_FALSE(Window()->activeSelf());
    EXPECT_EQ(chat->currentExhibitorId, -1);
    EXPECT_EQ(ChatInits(), 0u);
    // At the other stall it opens that one's chat.
    Stall& other = StallAt("LargeStall_2");
    other.TriggerEnter();
    ASSERT_TRUE(PressChat());
    EXPECT_EQ(chat->currentExhibitorId, other.exhibitorID);
}

}  // namespace
