// A stall visit end to end: the real HTTP client against the stand-in exhibition
// backend. A visitor signs in, picks a zone, tours into a hall whose stalls are dressed
// from the backend's sample exhibitors, stays at a stall and shares contact details;
// the backend has recorded the stall view and the share under the stall's slug. At a
// stall the visitor also chats with the exhibitor's staff over the chat backend.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "chat/ChatUI.h"
#include "chat/ChatUICommunicator.h"
#include "e2e/journey_support.h"
#include "lobby/ExhibitorInfoHolder.h"
#include "platform/engine.h"
#include "platform/json.h"
#include "platform/ui.h"
#include "stalls/ContactShare.h"
#include "stalls/StallScript.h"

namespace {

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Exhibitor_Gallery::StallCustomization::StallScript;
using Zelvo::Project::Scripts::Menu_Scene::Contact_Share_API::ContactShareApiManager;

const std::string kEmail = "visitor@expo.example.com";  // a demo visitor of the seed

class StallJourney : public E2e::JourneyFixture {
protected:
    void SetUp() override {
        StartPeers("1.0");
        config = ClientConfig("1.0");
    }
    void Settle(double seconds) {
        const double until = Time::time() + seconds;
        client->engine().RunUntil([&] { return Time::time() >= until; }, 100000);
    }
    static StallScript* DressedStall(const std::string& slot) {
        GameObject* o = GameObject::Find(slot);
        StallScript* s = o != nullptr ? o->GetComponent<StallScript>() : nullptr;
        return s != nullptr && !s->stall_slug.empty() ? s : nullptr;
    }
    // Signs in, picks the zone category as its toggle does and tours into a hall whose first
    // large stall is dressed.
    void TourToFirstStall(const std::string& category) {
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
        holder->categorySlug = category;
        ASSERT_TRUE(Tap("StartTourButton"));
        ASSERT_TRUE(RunUntil([] { return DressedStall("LargeStall_1") != nullptr; }));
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
    // A dev route's answer: its text and the parsed document.
    std::pair<std::string, Json::Document> Dump(const std::string& route) {
        HttpResponse r = Fetch(HttpRequest::Get(BackendUrl() + route));
        return {r.body, Json::Document::Parse(r.body)};
    }
};

TEST_F(StallJourney, AStallOfTheChosenZoneIsDressedViewedAndGetsTheContact) {
    ASSERT_NO_FATAL_FAILURE(TourToFirstStall("e-commerce"));
    StallScript& stall = *DressedStall("LargeStall_1");
    const std::string slug = stall.stall_slug;
    ASSERT_TRUE(RunUntil([&] { return stall.brandLogo256->sharedMaterial()->mainTexture() != nullptr; }));
    EXPECT_NE(stall.stallMesh->sharedMaterial()->GetColor("_WallColor"), Color::White());

    stall.TriggerEnter();
    Settle(3.0);
    auto* share = FindObjectOfType<ContactShareApiManager>(true);
    ASSERT_NE(share, nullptr);
    share->ShareContactInformation();
    ASSERT_TRUE(
        RunUntil([&] { return share->contactShareStatus->text() == ContactShareApiManager::kSharedText; }));

    const auto [analyticsText, analytics] = Dump("/dev/analytics");
    const Json::Value& events = analytics.Get("data");
    bool viewed = false;
    for (std::size_t i = 0; i < events.Size(); ++i) {
        const Json::Value& e = events.At(i);
        viewed = viewed || (e.GetString("event_name") == "stall_view" &&
                            e.Get("body").Get("data").GetString("exhibitor_slug") == slug);
    }
    EXPECT_TRUE(viewed) << analyticsText;
    const auto [sharesText, shares] = Dump("/dev/contact-shares");
    ASSERT_GE(shares.Get("data").Size(), 1u);
    EXPECT_EQ(shares.Get("data").At(shares.Get("data").Size() - 1).GetString("exhibitor"), slug);
}

// At a stall the visitor opens the chat from its actions: the history loads, the typed text
// goes out on the chat socket and shows once on the right, and the staff's answer shows on
// the left with the company's name and a time tag.
TEST_F(StallJourney, AtAStallTheVisitorChatsWithTheStaff) {
    ASSERT_NO_FATAL_FAILURE(TourToFirstStall("e-commerce"));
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
