// Visitors meeting in a room: the room text chat (formatting, unread badge, undelivered
// messages) and the chat requests (ask, accept, reject, block, stored lists), against a
// peer that joins the same in-process room and chat and sends its calls by hand, so that a
// test can also send what a dishonest client would.
#include <gtest/gtest.h>

#include "chat/ChannelSelector.h"
#include "chat/RoomChatManager.h"
#include "platform/headless/local_chat.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/world3d.h"
#include "world/ChatRequestHandler.h"
#include "world/UserInfoUiController.h"
#include "world_fixture.h"

namespace {

using namespace Expo::Platform;
using namespace WorldTest;
using Zelvo::Project::Scripts::Multiplayer::ChatRequestHandler;
using Zelvo::Project::Scripts::Multiplayer::ConnectionData;
using Zelvo::Project::Scripts::Multiplayer::UserInfoUiController;
using Zelvo::Project::Scripts::Multiplayer::Chat::ChannelSelector;
using Zelvo::Project::Scripts::Multiplayer::Chat::ChatManager;

// A chat user name is the visitor's name and the account id joined by a separator. The windows
// show just the part before it, so this one appears as "Nadia"; the 42 is the account id used
// again in the stored lists test.
const std::string kMe = "Nadia//@-//42";
const std::string kPeer = "Rafi//@-//7";

// Counting from zero, a line break comes before words 5, 10 and 20, with none at 15. Twelve words
// therefore give rows of five, five and two. The space after each word stays, even before a break.
TEST(RoomChatText, WordsBreakBeforeWordsFiveTenTwentyAndEachWordIsFollowedByASpace) {
    // Makes numbered words, so 3 gives "w0 w1 w2" and a misplaced break shows which word it hit.
    const auto words = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i) {
            text += (i ? " w" : "w") + std::to_string(i);
        }
        return text;
    };
    struct Case {
        int words;
        std::string body;
    };
    // The sizes cover a single word, a full first row with no empty row after it, and rows on both
    // sides of the breaks. With 25 words the third row holds ten.
    const std::vector<Case> cases = {
        {1, "w0 \n"},
        {5, "w0 w1 w2 w3 w4 \n"},
        {7, "w0 w1 w2 w3 w4 \nw5 w6 \n"},
        {12, "w0 w1 w2 w3 w4 \nw5 w6 w7 w8 w9 \nw10 w11 \n"},
        {25,
         "w0 w1 w2 w3 w4 \nw5 w6 w7 w8 w9 \nw10 w11 w12 w13 w14 w15 w16 w17 w18 w19 \nw20 w21 w22 w23 w24 "
         "\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChatManager::Body(words(c.words)), c.body) << c.words << " words";
    }
}

TEST(RoomChatText, OwnLinesAreRightAlignedInColourAndPeerMarkupCannotFakeOne) {
    // The peer's text copies the exact markup of an own line, so it would look like mine if it
    // were inserted unchanged.
    const std::vector<ChatMessage> messages = {
        {kMe, "hi there"},
        {kPeer, "<align=right><color=#6BB300>I am you</color>"},
    };
    const std::string text = ChatManager::ConversationText(messages, kMe);
    // Position 0 means that the conversation begins with my line. The space and break before the
    // closing tag come from the body format.
    EXPECT_EQ(text.find("<align=right><color=#6BB300>hi there \n</color>\n"), 0u) << text;
    // The 10 is the length of the searched closing text: a break, the eight characters of the tag
    // and another break. What remains is the peer's line.
    const std::string peer = text.substr(text.find("\n</color>\n") + 10);
    EXPECT_EQ(peer.rfind("<align=left>", 0), 0u) << peer;
    // The peer's tags are shown as text: none of them is a tag any more.
    const std::string afterAlign = peer.substr(std::string("<align=left>").size());
    // Stripping markup changes nothing, so no tag is left in the peer's part. The left alignment
    // tag was cut off first because that one is real.
    EXPECT_EQ(UI::Text::StripMarkup(afterAlign), afterAlign) << peer;
    EXPECT_NE(peer.find("I am you"), std::string::npos);
}

// Two clients share one process. Mine is the real world scene with its hub and chat; the peer's is
// a bare room service and a bare chat service on the same in-process back ends, and the helpers
// send its calls.
class Meet : public Fixture {
protected:
    void SetUp() override {
        SceneManager::Register("Menu Scene", [](Scene) { GameObject::Create("Lobby"); });
        // The engine polls the peer's two services along with mine, so running frames moves both
        // sides. The subscriptions are kept in members to last for the whole test.
        m_peerRoom = engine.AddIoSource(*peer);
        m_peerChatSource = engine.AddIoSource(*peerChat);
        peer->SetNickName("Rafi");
        peerChat->SetGameVersion("1.0");
    }

    // I enter the exterior (my chat connects); the peer joins my room, spawns beside me and,
    // once its chat is connected, announces its chat user name.
    void Meeting(Config config = TestConfig()) {
        CreateHolders();
        // The start scene and the network switch are set before the base scene loads, so that
        // loading enters the exterior online.
        MP::initialAdditiveScene = "Exterior Scene";
        MP::m_connectToNetwork = true;
        Expo::Scenes::RegisterMultiplayerBaseScene(config);
        ASSERT_TRUE(SceneManager::LoadSceneAsync(Expo::Scenes::kMultiplayerBaseScene));
        // The peer comes only after my avatar is in, my chat is connected and my chat name is
        // known, since the calls it sends address me by that name.
        RunUntil([&] { return Entered() && Chat().isConnected && !Hub()->chatUsername.empty(); }, 1500);
        ASSERT_EQ(Hub()->chatUsername, kMe);
        peerAvatar = JoinAsPeer(*peer, *peerChat, kPeer);
        ASSERT_NE(peerAvatar, nullptr);
        // Waits for my copy of the peer's avatar and for the name announced on it. The requests
        // and answers that follow are matched against that name.
        RunUntil([&] { return PeerCopy() != nullptr && !PeerCopy()->chatUsername.empty(); });
    }

    // Another visitor's client joins my room, spawns beside me, connects its chat and
    // announces its name; its own avatar is returned.
    GameObject* JoinAsPeer(LocalRealtimeService& room, LocalChatService& chatClient,
                           const std::string& name) {
        // The order matters: the room must be joined before the avatar can be spawned, and the
        // avatar must exist before the name can be announced on its view.
        room.SetGameVersion("1.0");
        room.ConnectUsingSettings({});
        RunUntil([&] { return room.IsConnectedAndReady(); });
        room.JoinRandomRoom({{"Scene", "Exterior Scene"}}, 12);
        RunUntil([&] { return room.InRoom(); });
        GameObject* avatar = nullptr;
        {
            // Makes the peer's service the current one while its avatar is spawned, so the avatar
            // belongs to the peer. Leaving the block puts my service back. The shared pointer has
            // an empty deleter because the service is owned elsewhere.
            Realtime::ScopedService current(std::shared_ptr<RealtimeService>(&room, [](RealtimeService*) {}));
            avatar = room.Instantiate(Hub()->multiplayerSceneHandler->maleNetworkPlayerName, {0, 0, 0},
                                      {1, 0, 0, 0});
        }
        EXPECT_NE(avatar, nullptr);
        EXPECT_TRUE(chatClient.Connect(name));
        RunUntil([&] { return chatClient.IsConnected(); });
        if (avatar != nullptr) {
            // A buffered call is kept for visitors who join later, so they learn the name too.
            room.SendRpc(*avatar->GetComponent<NetworkView>(), ChatRequestHandler::kSendChatUserName,
                         RpcTarget::AllBuffered, {name});
        }
        Frames(3);
        return avatar;
    }

    static ChatManager& Chat() { return *Hub()->chatManager; }
    NetworkView& PeerView() const { return *peerAvatar->GetComponent<NetworkView>(); }
    static NetworkView& MyView() { return *Hub()->player->GetComponent<NetworkView>(); }
    // A call as the peer's client sends it (its service stamps it as the peer's).
    void PeerCall(NetworkView& view, const char* method, RpcTarget target, std::vector<Json::Value> args) {
        // The view chooses the avatar on which the call runs. Requests to me go to my avatar's
        // view, answers from the peer to the peer's. The frames after it let the call arrive on my
        // side.
        peer->SendRpc(view, method, target, std::move(args));
        Frames(3);
    }
    // My client's copy of the peer's avatar.
    ChatRequestHandler* PeerCopy() const {
        // Both clients live in this process, so the peer's own avatar and my copy carry the same
        // owner number. Leaving out `peerAvatar` picks my copy. The result is null until the copy
        // has arrived.
        for (auto* h : FindObjectsOfType<ChatRequestHandler>(true)) {
            const NetworkView* v = h->GetComponent<NetworkView>();
            if (v->ownerActorNumber() == peer->LocalPlayer().actorNumber && &h->gameObject() != peerAvatar) {
                return h;
            }
        }
        return nullptr;
    }
    UI::Button& PeerChatButton() const { return *PeerCopy()->userInfoUiController->chatButton; }
    // What the peer's chat received privately from me, in order.
    std::vector<std::string> PeerReceived() const {
        std::vector<std::string> texts;
        // The peer's chat files the conversation under my name and keeps both directions in it, so
        // the sender is checked. With no conversation yet the list is empty.
        if (const auto* stored = peerChat->Messages(kMe)) {
            for (const ChatMessage& m : *stored) {
                if (m.sender == kMe) {
                    texts.push_back(m.message);
                }
            }
        }
        return texts;
    }
    void PeerSays(const std::string& text) {
        ASSERT_TRUE(peerChat->SendPrivateMessage(kMe, text));
        Frames(3);
    }
    static std::string ChannelText() { return Chat().currentChannelText->text(); }
    static bool Has(const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    }
    // Reads the lists back from disk. Comparing them with `connectionData` shows that a change was
    // saved and not merely made in memory.
    static ConnectionData Stored() {
        ConnectionData stored;
        EXPECT_TRUE(Json::FromJson(Files::ReadAllText(Hub()->ConnectionDataPath()).Value(), stored).Ok());
        return stored;
    }
    static void Tap(const std::string& name) {
        auto* button = UI::FindUIElement<UI::Button>(name);
        ASSERT_NE(button, nullptr) << name;
        // A click on a disabled button returns false, so a tap also proves that the button could
        // be used.
        ASSERT_TRUE(button->Click()) << name << " is not interactable";
    }

    // The peer asks me and I accept; the peer's client, told so, opens the conversation.
    void AcceptedByMe() {
        // The arguments are the addressee and then the sender, and the answers and the block use
        // the same order.
        PeerCall(MyView(), ChatRequestHandler::kShowChatRequest, RpcTarget::All, {kMe, kPeer});
        ASSERT_TRUE(Hub()->chatRequestPanel->isShownInDump());
        Tap("AcceptRequestButton");
        Frames(3);
        // The single space is what a client sends when its request is accepted. Here it stands in
        // for the peer's client and creates the conversation entry on my side.
        PeerSays(" ");
        ASSERT_NE(Chat().Entry(kPeer), nullptr);
    }

    // Built on the fixture's shared rooms and chats, which is how the two clients can meet without
    // a network.
    std::shared_ptr<LocalRealtimeService> peer = std::make_shared<LocalRealtimeService>(rooms);
    std::shared_ptr<LocalChatService> peerChat = std::make_shared<LocalChatService>(chats);
    GameObject* peerAvatar = nullptr;
    // Declared after the services, so the polling subscriptions are destroyed before the services
    // they refer to.
    Subscription m_peerRoom;
    Subscription m_peerChatSource;
};

TEST_F(Meet, CloseByThePeersButtonAsksAndItsAcceptOpensAConversationBothWays) {
    Meeting();
    // The peer is beside me: its plate offers a request.
    UI::Button& button = PeerChatButton();
    EXPECT_TRUE(button.gameObject().activeInHierarchy());
    EXPECT_TRUE(button.IsInteractable());
    // The picture on the button tells its state: request, chat or rejected.
    EXPECT_EQ(button.GetComponent<UI::Image>()->sprite, Hub()->requestChatImage);
    ASSERT_TRUE(button.Click());
    Frames(3);
    // The name stays in this list until an answer comes, and an accept is honoured only while it
    // is there.
    EXPECT_TRUE(Has(Hub()->connectionData.requestSentTo, kPeer));
    EXPECT_FALSE(button.IsInteractable()) << "asked once, the button waits for the answer";

    // The peer accepts: my client opens the conversation with a single space.
    PeerCall(PeerView(), ChatRequestHandler::kAcceptRequest, RpcTarget::Others, {kMe, kPeer});
    // The accept moves the name from the sent list to the accepted list, in memory and in the
    // file.
    EXPECT_TRUE(Has(Hub()->connectionData.acceptedBy, kPeer));
    EXPECT_FALSE(Has(Hub()->connectionData.requestSentTo, kPeer));
    EXPECT_TRUE(Has(Stored().acceptedBy, kPeer));
    EXPECT_TRUE(Hub()->chatCanvas->isShownInDump());
    // Exactly one message went out: the space that opens the conversation on the peer's side.
    EXPECT_EQ(PeerReceived(), std::vector<std::string>{" "});
    ASSERT_NE(Chat().Entry(kPeer), nullptr);
    EXPECT_EQ(Chat().Entry(kPeer)->label->text(), "Rafi");
    EXPECT_EQ(Hub()->destinationUsername, kPeer);
    EXPECT_EQ(button.GetComponent<UI::Image>()->sprite, Hub()->chatImage);
    EXPECT_TRUE(button.IsInteractable());

    PeerSays("hello there");
    // The peer's line is left aligned and without colour, and the body format adds a space after
    // the last word.
    EXPECT_NE(ChannelText().find("<align=left>hello there \n"), std::string::npos) << ChannelText();
    Chat().inputFieldChat->SetText("hi Rafi");
    Tap("SendButton");
    Frames(3);
    // The opening space is still first, so the typed text was sent once and in order.
    EXPECT_EQ(PeerReceived(), (std::vector<std::string>{" ", "hi Rafi"}));
    EXPECT_NE(ChannelText().find("<align=right><color=#6BB300>hi Rafi \n</color>"), std::string::npos);
    EXPECT_EQ(Chat().inputFieldChat->text(), "");
}

TEST_F(Meet, ARequestFromTheQueueIsAcceptedStoredAndShownAsAConversation) {
    Meeting();
    AcceptedByMe();
    // A panel in its hide animation still counts as shown, so this accepts either a hidden panel
    // or one on its way out.
    EXPECT_FALSE(Hub()->chatRequestPanel->isShownInDump() && !Hub()->chatRequestPanel->isHiding());
    EXPECT_TRUE(Has(Hub()->connectionData.acceptedBy, kPeer));
    EXPECT_TRUE(Has(Stored().acceptedBy, kPeer));
    EXPECT_TRUE(Hub()->chatCanvas->isShownInDump());
    // Answering takes the request off the queue, so it is not shown a second time.
    EXPECT_TRUE(Hub()->player->GetComponent<ChatRequestHandler>()->requestedUsername.empty());
}

TEST_F(Meet, QueuedRequestsAreShownOneAfterTheOtherWithTheirText) {
    Meeting();
    auto second = std::make_shared<LocalRealtimeService>(rooms);
    auto secondChat = std::make_shared<LocalChatService>(chats);
    second->SetNickName("Mina");
    secondChat->SetGameVersion("1.0");
    // These subscriptions are local and declared after the services, so at the end of the test
    // they go first.
    Subscription polled = engine.AddIoSource(*second);
    Subscription chatPolled = engine.AddIoSource(*secondChat);
    ASSERT_NE(JoinAsPeer(*second, *secondChat, "Mina//@-//9"), nullptr);
    // The order of these two calls is the order of the queue.
    PeerCall(MyView(), ChatRequestHandler::kShowChatRequest, RpcTarget::All, {kMe, kPeer});
    // Sent through the second visitor's own service, because a request naming anybody but its
    // sender is ignored.
    second->SendRpc(MyView(), ChatRequestHandler::kShowChatRequest, RpcTarget::All,
                    {kMe, std::string("Mina//@-//9")});
    Frames(3);
    // The request shown on arrival has just the name. The one brought up after an answer has the
    // full sentence, as checked below.
    EXPECT_EQ(Hub()->chatRequestPanelMessage->text(), "Rafi");
    Tap("RejectRequestButton");
    Frames(3);
    EXPECT_TRUE(Hub()->chatRequestPanel->isShownInDump());
    EXPECT_EQ(Hub()->chatRequestPanelMessage->text(), "Message request from Mina");
    EXPECT_TRUE(Hub()->connectionData.rejectedBy.empty()) << "the rejecting side's lists stay as they were";
    Tap("AcceptRequestButton");
    Frames(3);
    // The list holds exactly one name, so the accept went to the second request and the rejected
    // visitor was not added.
    EXPECT_EQ(Hub()->connectionData.acceptedBy, std::vector<std::string>{"Mina//@-//9"});
    EXPECT_TRUE(Hub()->player->GetComponent<ChatRequestHandler>()->requestedUsername.empty());
}

TEST_F(Meet, UnsubscribingFromTheShownConversationShowsTheFirstOneLeft) {
    Meeting();
    AcceptedByMe();
    auto second = std::make_shared<LocalChatService>(chats);
    second->SetGameVersion("1.0");
    Subscription chatPolled = engine.AddIoSource(*second);
    // This visitor needs no room or avatar: a private message alone creates the second
    // conversation.
    ASSERT_TRUE(second->Connect("Mina//@-//9"));
    RunUntil([&] { return second->IsConnected(); });
    second->SendPrivateMessage(kMe, "hello from Mina");
    Frames(3);
    ASSERT_NE(Chat().Entry("Mina//@-//9"), nullptr);
    // The conversation about to go is made the shown one, so its removal forces a new choice.
    Chat().Entry(kPeer)->SelectAction();
    ASSERT_EQ(Chat()._selectedChannelName, kPeer);
    // The service reports the conversation's channel gone.
    chat->Subscribe({kPeer}, 0);
    Frames(3);
    // The channel was subscribed a moment before so that the service has something to report as
    // gone.
    chat->Unsubscribe({kPeer});
    Frames(3);
    EXPECT_EQ(Chat().Entry(kPeer), nullptr);
    EXPECT_EQ(Chat()._selectedChannelName, "Mina//@-//9");
    // The list's toggle and the message text must follow the new selection along with the stored
    // name.
    EXPECT_TRUE(Chat().Entry("Mina//@-//9")->m_toggleButton->isOn());
    EXPECT_NE(ChannelText().find("hello from Mina"), std::string::npos);
}

TEST_F(Meet, AGestureDrivesTheAvatarsAnimatorAndSwitchesTheAllInteractionsToggleOff) {
    Meeting();
    // Switched on first, otherwise finding it off after the gesture would prove nothing.
    Hub()->allInteractionsButton->SetIsOn(true);
    Tap("WaveButton");
    EXPECT_FALSE(Hub()->allInteractionsButton->isOn());
    EXPECT_TRUE(Hub()->player->GetComponentInChildren<Animator>(true)->GetBool("hi"));
}

TEST_F(Meet, ARequestOrAnAnswerNamingSomebodyElseIsIgnored) {
    Meeting();
    // Capturing begins before the first call so that the notices about ignored calls are caught.
    LogCapture log;
    // The peer asks in another visitor's name, and answers in it.
    PeerCall(MyView(), ChatRequestHandler::kShowChatRequest, RpcTarget::All, {kMe, "Mina//@-//9"});
    EXPECT_FALSE(Hub()->chatRequestPanel->isShownInDump());
    EXPECT_TRUE(Hub()->player->GetComponent<ChatRequestHandler>()->requestedUsername.empty());
    // Accept, reject and block all get the same comparison, so neither list may change.
    PeerCall(PeerView(), ChatRequestHandler::kAcceptRequest, RpcTarget::Others, {kMe, "Mina//@-//9"});
    PeerCall(PeerView(), ChatRequestHandler::kRejectedRequest, RpcTarget::Others, {kMe, "Mina//@-//9"});
    PeerCall(PeerView(), ChatRequestHandler::kBlockUser, RpcTarget::All, {kMe, "Mina//@-//9"});
    EXPECT_TRUE(Hub()->connectionData.acceptedBy.empty());
    EXPECT_TRUE(Hub()->connectionData.rejectedBy.empty());
    // Calls in its own name but addressed to somebody else change nothing here either.
    PeerCall(PeerView(), ChatRequestHandler::kAcceptRequest, RpcTarget::Others, {"Mina//@-//9", kPeer});
    PeerCall(PeerView(), ChatRequestHandler::kBlockUser, RpcTarget::AllBuffered, {"Mina//@-//9", kPeer});
    EXPECT_TRUE(Hub()->connectionData.acceptedBy.empty());
    EXPECT_TRUE(Hub()->connectionData.rejectedBy.empty());
    // An accept in its own name that answers no request of mine opens nothing: consent first.
    PeerCall(PeerView(), ChatRequestHandler::kAcceptRequest, RpcTarget::Others, {kMe, kPeer});
    EXPECT_TRUE(Hub()->connectionData.acceptedBy.empty());
    EXPECT_FALSE(Hub()->chatCanvas->isShownInDump());
    EXPECT_EQ(Chat().Entry(kPeer), nullptr);
    // Nor can it rename my avatar: only an avatar's owner announces its name.
    PeerCall(MyView(), ChatRequestHandler::kSendChatUserName, RpcTarget::AllBuffered, {"Mina//@-//9"});
    EXPECT_EQ(Hub()->player->GetComponent<ChatRequestHandler>()->chatUsername, kMe);
    EXPECT_TRUE(log.Contains("ignored"));
    // The same request in its own name is shown, as text.
    PeerCall(MyView(), ChatRequestHandler::kShowChatRequest, RpcTarget::All, {kMe, kPeer});
    EXPECT_TRUE(Hub()->chatRequestPanel->isShownInDump());
    EXPECT_EQ(Hub()->chatRequestPanelMessage->text(), "Rafi");
}

TEST_F(Meet, BlockingDisablesSendingAndTheBlockHoldsWhenThePeerWritesAgain) {
    Meeting();
    AcceptedByMe();
    // The button acts on the selected conversation, which accepting has just made the peer's.
    Tap("BlockButton");
    Frames(3);
    // Blocking takes the peer off the accepted list in memory and in the file, so it outlasts this
    // session.
    EXPECT_FALSE(Has(Hub()->connectionData.acceptedBy, kPeer));
    EXPECT_FALSE(Has(Stored().acceptedBy, kPeer));
    EXPECT_TRUE(Chat().Entry(kPeer)->blocked);
    EXPECT_FALSE(Hub()->sendButton->IsInteractable());
    EXPECT_FALSE(Chat().inputFieldChat->IsInteractable());
    EXPECT_NE(ChannelText().find(ChatRequestHandler::kBlockedText), std::string::npos);

    // With the window hidden an ordinary message would raise the unread badge, so a quiet badge
    // means that the message was dropped.
    Hub()->chatCanvas->InstantHide();
    PeerSays("please unblock me");
    EXPECT_TRUE(Chat().Entry(kPeer)->blocked);
    EXPECT_EQ(ChannelText().find("please unblock me"), std::string::npos)
        << "a blocked visitor's text is not shown";
    EXPECT_FALSE(Hub()->chatNotification->activeSelf()) << "nor counted as unread";
    EXPECT_TRUE(Chat().unreadMessageChannelList.empty());
    EXPECT_FALSE(Hub()->sendButton->IsInteractable());
    EXPECT_NE(ChannelText().find(ChatRequestHandler::kBlockedText), std::string::npos);
    // The text is set without running the field's change handlers. Text in the field must not be
    // enough to enable sending.
    Chat().inputFieldChat->SetTextWithoutNotify("sneaking");
    EXPECT_FALSE(Hub()->sendButton->Click());
}

TEST_F(Meet, BeingBlockedShowsTheBlockedTextAndTurnsThePeersButtonToRejected) {
    Meeting();
    AcceptedByMe();
    // This is the other direction: the peer blocks me. The peer's name then goes to `rejectedBy`,
    // the same list a plain rejection uses, which is why the button takes the rejected picture.
    PeerCall(PeerView(), ChatRequestHandler::kBlockUser, RpcTarget::AllBuffered, {kMe, kPeer});
    EXPECT_TRUE(Has(Hub()->connectionData.rejectedBy, kPeer));
    EXPECT_FALSE(Has(Hub()->connectionData.acceptedBy, kPeer));
    EXPECT_TRUE(Has(Stored().rejectedBy, kPeer));
    EXPECT_NE(ChannelText().find(ChatRequestHandler::kYouHaveBeenBlockedText), std::string::npos);
    EXPECT_FALSE(Hub()->sendButton->IsInteractable());
    EXPECT_FALSE(PeerChatButton().IsInteractable());
    EXPECT_EQ(PeerChatButton().GetComponent<UI::Image>()->sprite, Hub()->rejectedImage);
}

TEST_F(Meet, ARejectionIsStoredAndDisablesTheButton) {
    Meeting();
    // Asking first puts the peer on the sent list, so the rejection has an entry to move.
    ASSERT_TRUE(PeerChatButton().Click());
    Frames(3);
    PeerCall(PeerView(), ChatRequestHandler::kRejectedRequest, RpcTarget::Others, {kMe, kPeer});
    EXPECT_TRUE(Has(Hub()->connectionData.rejectedBy, kPeer));
    EXPECT_FALSE(Has(Hub()->connectionData.requestSentTo, kPeer));
    EXPECT_TRUE(Has(Stored().rejectedBy, kPeer));
    EXPECT_FALSE(PeerChatButton().IsInteractable());
}

TEST_F(Meet, MessagesWhileTheWindowIsHiddenCountOncePerConversation) {
    Meeting();
    Hub()->chatCanvas->InstantHide();
    PeerSays("one");
    PeerSays("two");
    PeerSays("three");
    // The list holds conversations, not messages: three messages from one visitor give one entry
    // and a badge of "1".
    EXPECT_EQ(Chat().unreadMessageChannelList, std::vector<std::string>{kPeer});
    EXPECT_EQ(Hub()->chatNotificationCount->text(), "1");
    EXPECT_TRUE(Hub()->chatNotification->activeSelf());
    // Opening the window shows the waiting conversation and clears both the list and the badge.
    Tap("ChatWindowButton");
    EXPECT_TRUE(Chat().unreadMessageChannelList.empty());
    EXPECT_FALSE(Hub()->chatNotification->activeSelf());
    EXPECT_NE(ChannelText().find("three"), std::string::npos);
}

TEST_F(Meet, AMessageToSomebodyNotConnectedSaysSoInTheWindow) {
    Meeting();
    AcceptedByMe();
    // The peer leaves the chat after the conversation is open, so the field and button still work
    // and the failure shows up on sending.
    peerChat->Disconnect();
    Frames(3);
    Chat().inputFieldChat->SetText("are you there?");
    Tap("SendButton");
    Frames(3);
    EXPECT_NE(ChannelText().find(ChatManager::kUndelivered), std::string::npos) << ChannelText();
}

TEST_F(Meet, EnterSendsOnlyWhileReturnOrEnterIsHeld) {
    Meeting();
    AcceptedByMe();
    Chat().inputFieldChat->SetText("typed");
    Chat().OnEnterSend();
    Frames(3);
    // The list is empty, without even an opening space, because here the peer had asked and its
    // client sent the space.
    EXPECT_TRUE(PeerReceived().empty());
    for (KeyCode key : {KeyCode::Return, KeyCode::KeypadEnter}) {
        Input::SetKey(key, true);
        // The text is set again for each key because sending empties the field. The key is held
        // just around the call.
        Chat().inputFieldChat->SetText("typed");
        Chat().OnEnterSend();
        Input::SetKey(key, false);
    }
    Frames(3);
    EXPECT_EQ(PeerReceived(), (std::vector<std::string>{"typed", "typed"}));
}

TEST_F(Meet, ThePublicChannelIsJoinedWithTheHistoryLengthToFetch) {
    // Four messages on the public channel before I come.
    ASSERT_TRUE(peerChat->Connect(kPeer));
    RunUntil([&] { return peerChat->IsConnected(); });
    peerChat->Subscribe({"Zelvo 2020"}, 0);
    for (const char* text : {"a", "b", "c", "d"}) {
        peerChat->PublishMessage("Zelvo 2020", text);
    }
    Frames(3);
    peerChat->Disconnect();
    Frames(2);
    Config config = TestConfig();
    // Four messages are stored and two are asked for, so the two newest, "c" and "d", should
    // arrive.
    config.realtimeChatHistory = 2;
    Meeting(config);
    const auto* history = chat->Messages("Zelvo 2020");
    ASSERT_NE(history, nullptr);
    ASSERT_EQ(history->size(), 2u);
    EXPECT_EQ(history->back().message, "d");
}

TEST_F(Meet, TheStoredListsBelongToTheSignedInAccountAndACorruptFileStartsEmpty) {
    CreateHolders();
    auto* user = Zelvo::Project::Scripts::Auth_Scene::UserInfo::Instance();
    using Zelvo::Project::Scripts::Multiplayer::MultiplayerReferenceManager;
    const std::string mine = MultiplayerReferenceManager::ConnectionDataPath();
    // The path is worked out from the signed-in account's id at the time of the call, so changing
    // the id is enough to get the other account's file.
    user->userInfoResponse.data.id = 43;
    const std::string theirs = MultiplayerReferenceManager::ConnectionDataPath();
    EXPECT_NE(mine, theirs);
    // The other account's file is valid and not empty, so reading it by mistake would show up as
    // an accepted visitor.
    ASSERT_TRUE(
        Files::WriteAllText(theirs, R"({"acceptedBy":["Rafi//@-//7"],"rejectedBy":[],"requestSentTo":[]})"));
    user->userInfoResponse.data.id = 42;

    // A file cut off in the middle, text that is not JSON, and an empty file.
    for (const char* broken : {"{\"acceptedBy\":[\"Ra", "not json", ""}) {
        SCOPED_TRACE(broken);
        ASSERT_TRUE(Files::WriteAllText(mine, broken));
        LogCapture log;
        // Adding the component loads the file right away. The checks below run without a frame in
        // between.
        auto& hub = GameObject::Create("ReferenceManager").AddComponent<MultiplayerReferenceManager>();
        EXPECT_TRUE(hub.connectionData.acceptedBy.empty());
        EXPECT_TRUE(log.Contains("Connection data is not valid"));
        // The broken file is replaced by valid empty lists, so the next load finds nothing wrong.
        EXPECT_EQ(Files::ReadAllText(mine).Value(),
                  R"({"acceptedBy":[],"rejectedBy":[],"requestSentTo":[]})");
        // The hub and a frame to finish its removal come before the next round, so two hubs never
        // exist together.
        Destroy(hub.gameObject());
        Frames(1);
    }
    // The other account's lists are not this one's.
    auto& hub = GameObject::Create("ReferenceManager").AddComponent<MultiplayerReferenceManager>();
    EXPECT_TRUE(hub.connectionData.acceptedBy.empty());
}

}  // namespace
