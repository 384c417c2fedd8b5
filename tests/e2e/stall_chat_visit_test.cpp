// Chatting at a stall end to end: the whole client against the stand-in peers. At a
// dressed stall the visitor opens the chat from the stall's actions; the history loads,
// the typed text goes out on the chat socket and shows once on the right, and the
// staff's answer shows on the left with the company's name and a time tag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chat/ChatUI.h"
#include "chat/ChatUICommunicator.h"
#include "e2e/journey_support.h"
#include "lobby/ExhibitorInfoHolder.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "stalls/StallScript.h"

namespace {

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Exhibitor_Gallery::StallCustomization::StallScript;

const std::string kEmail = "visitor@expo.example.com";  // a demo visitor of the seed

class StallChatJourney : public E2e::JourneyFixture {
protected:
    void SetUp() override {
        StartPeers("1.0");
        config = ClientConfig("1.0");
    }
    static StallScript* DressedStall(const std::string& slot) {
        GameObject* o = GameObject::Find(slot);
        StallScript* s = o != nullptr ? o->GetComponent<StallScript>() : nullptr;
        return s != nullptr && !s->stall_slug.empty() ? s : nullptr;
    }
    // "R text" / "L text" per bubble, "T hh:mm" per time tag, in placing order.
    static std::vector<std::string> Items(const ChatUI& ui) {
        std::vector<std::string> out;
        for (const ChatItem& item : ui.GetChatItems()) {
            const std::string text = item.text.value_or("");
            switch (item.itemType) {
                case ChatItem::enumChatItemType::RightChatMessage:
                    out.push_back("R " + text);
                    break;
                case ChatItem::enumChatItemType::LeftChatMessage:
                    out.push_back("L " + text);
                    break;
                default:
                    out.push_back("T " + text);
                    break;
            }
        }
        return out;
    }
};

TEST_F(StallChatJourney, AtAStallTheVisitorChatsWithTheStaff) {
    Launch();
    ASSERT_TRUE(RunUntil([] { return Active() == "Auth Scene" && Visible("SignInPanel"); }));
    ASSERT_TRUE(TapToggle("EmailToggle"));
    ASSERT_TRUE(Type("EmailInput", kEmail));
    ASSERT_TRUE(Tap("SignInButton"));
    ASSERT_TRUE(RunUntil([] { return Visible("OtpPanel"); }));
    ASSERT_TRUE(Type("OtpInput", LastCode(kEmail)));
    ASSERT_TRUE(Tap("SubmitOtpButton"));
    ASSERT_TRUE(RunUntil([] { return Active() == "Character Customization Scene"; }));
    ASSERT_TRUE(RunUntil(AvatarPartsNamed));
    ASSERT_TRUE(Tap("PlayButton"));
    ASSERT_TRUE(RunUntil([] { return Active() == "Menu Scene"; }));
    auto* holder = Zelvo::Project::Scripts::Menu_Scene::Events::ExhibitorInfoHolder::Instance();
    ASSERT_NE(holder, nullptr);
    holder->categorySlug = "e-commerce";
    ASSERT_TRUE(Tap("StartTourButton"));
    ASSERT_TRUE(RunUntil([] { return DressedStall("LargeStall_1") != nullptr; }));
    StallScript& stall = *DressedStall("LargeStall_1");

    stall.TriggerEnter();
    ASSERT_TRUE(RunUntil([] { return Click("InteractionButton"); }));
    ASSERT_TRUE(RunUntil([] { return Visible("InteractionView"); }));
    ASSERT_TRUE(Click("ChatButton"));
    auto* communicator = FindObjectOfType<ChatUICommunicator>();
    ASSERT_NE(communicator, nullptr);
    ASSERT_TRUE(RunUntil([&] { return !communicator->chatWindowId.empty(); }));
    const std::string company = communicator->exhibitorNameText->text();
    EXPECT_FALSE(company.empty());
    ChatUI& ui = *communicator->chatUIInstance;
    const std::size_t before = ui.GetChatItems().size();  // the history, placed on opening

    ASSERT_TRUE(Type("MessageInput", "Do you ship to Norway?"));
    EXPECT_EQ(Items(ui).back(), "R Do you ship to Norway?");  // shown at once
    ASSERT_TRUE(RunUntil([&] {
        const auto items = Items(ui);
        return !items.empty() && items.back().rfind("L ", 0) == 0;
    }));
    client->engine().RunFrame(1.0 / 60);  // anything late would land now

    const std::vector<std::string> all = Items(ui);
    const std::vector<std::string> added(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    ASSERT_GE(added.size(), 2u);
    std::size_t rights = 0;
    for (const std::string& item : added) {
        rights += item == "R Do you ship to Norway?" ? 1 : 0;
    }
    EXPECT_EQ(rights, 1u) << testing::PrintToString(added);  // the backend's echo is not shown again
    EXPECT_EQ(added.back(),
              "L <b><i>" + company + ": </i></b>" +
                  "Thank you for your message! Someone from our team will be with you shortly.");
    // The first item of a chat opened today is a time tag (the tag clock starts at midnight).
    ASSERT_FALSE(ui.GetChatItems().empty());
    EXPECT_EQ(ui.GetChatItems().front().itemType, ChatItem::enumChatItemType::DateTimeTag);
}

}  // namespace
