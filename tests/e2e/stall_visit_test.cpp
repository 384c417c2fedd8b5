// Stall visits end to end: the real HTTP client against the stand-in exhibition
// backend. A visitor signs in, picks a zone, tours into a hall whose stalls are dressed
// from the backend's sample exhibitors, stays at a stall and shares contact details;
// the backend has recorded the stall view and the share under the stall's slug. The
// zone's exhibitors page over two halls, each shown once; the stall visit script does
// the same as a visitor would. At a stall the visitor also chats with the exhibitor's
// staff over the chat backend.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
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
#include "stalls/HtmlColor.h"
#include "stalls/StallCounter.h"
#include "stalls/StallScript.h"
#include "world/MultiplayerReferenceManager.h"
#include "world/MultiplayerSceneButtonController.h"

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
    // Launches the app and signs the seed's visitor in, as far as the lobby.
    void SignInToTheLobby() {
        Launch();
        ASSERT_TRUE(SignInToLobby(kEmail));
    }
    // The analytics events the backend holds for that slug, by name, in order.
    std::vector<std::string> EventsFor(const std::string& slug) {
        const auto [text, analytics] = Dump("/dev/analytics");
        const Json::Value& events = analytics.Get("data");
        std::vector<std::string> names;
        for (std::size_t i = 0; i < events.Size(); ++i) {
            const Json::Value& e = events.At(i);
            if (e.Get("body").Get("data").GetString("exhibitor_slug") == slug) {
                names.push_back(e.GetString("event_name"));
            }
        }
        return names;
    }
    // A seed address as the backend serves it.
    std::string Served(const std::string& address) const {
        return !address.empty() && address[0] == '/' ? BackendUrl() + address : address;
    }
    // Signs in, picks the zone category as its toggle does and tours into a hall whose first
    // large stall is dressed.
    void TourToFirstStall(const std::string& category) {
        SignInToTheLobby();
        if (HasFatalFailure()) {
            return;
        }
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
    ASSERT_NO_FATAL_FAILURE(TourToFirstStall("e-commerce"));  // as the zone toggle sets it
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

// The seed's exhibitors of a zone, in the seed's (and the backend's) order.
std::vector<nlohmann::json> SeedZone(const std::string& zone) {
    std::ifstream file(std::string(EXPO_TEST_FIXTURES) + "/../../data/exhibition/exhibitors.json");
    const nlohmann::json all = nlohmann::json::parse(file, nullptr, false);
    static const std::map<std::string, int> kCategoryIds = {{"e-commerce", 7}};
    std::vector<nlohmann::json> out;
    for (const nlohmann::json& e : all.is_array() ? all : nlohmann::json::array()) {
        if (e["stall"]["stall_category_id"] == kCategoryIds.at(zone)) {
            out.push_back(e);
        }
    }
    return out;
}

const char* const kSlots[] = {"LargeStall_1",  "LargeStall_2",  "MediumStall_1", "MediumStall_2",
                              "MediumStall_3", "MediumStall_4", "SmallStall_1",  "SmallStall_2",
                              "SmallStall_3",  "SmallStall_4"};

TEST_F(StallJourney, AZoneIsDressedFromTheBackendAndPagesOverTwoHallsShowingEachExhibitorOnce) {
    using Zelvo::Project::Scripts::Exhibitor_Gallery::ParseHtmlColor;
    using Zelvo::Project::Scripts::Multiplayer::MultiplayerReferenceManager;
    using Zelvo::Project::Scripts::Multiplayer::MultiplayerSceneButtonController;
    std::map<std::string, nlohmann::json> seed;
    for (const nlohmann::json& e : SeedZone("e-commerce")) {
        seed.emplace(e["slug"].get<std::string>(), e);
    }
    ASSERT_EQ(seed.size(), 9u) << "the seed's e-commerce zone";
    SignInToTheLobby();
    auto* holder = Zelvo::Project::Scripts::Menu_Scene::Events::ExhibitorInfoHolder::Instance();
    ASSERT_NE(holder, nullptr);
    ASSERT_TRUE(Tap("ZonesButton"));
    ASSERT_TRUE(RunUntil([] { return Visible("ZonePanel"); }));
    ASSERT_TRUE(TapToggle("ECommerceToggle"));
    ASSERT_EQ(holder->categorySlugForBaseScene, "e-commerce");
    ASSERT_TRUE(Tap("EnterZoneButton"));
    ASSERT_TRUE(RunUntil([] { return DressedStall("SmallStall_4") != nullptr; }));
    Settle(1.0);  // pictures

    // Every dressed stall carries its exhibitor's record: colours, pictures, links, screens.
    std::vector<std::string> shown;
    std::string firstLarge;
    for (const char* slot : kSlots) {
        StallScript* stall = DressedStall(slot);
        if (stall == nullptr) {
            continue;
        }
        SCOPED_TRACE(slot);
        ASSERT_EQ(seed.count(stall->stall_slug), 1u) << stall->stall_slug;
        const nlohmann::json& e = seed.at(stall->stall_slug);
        const nlohmann::json& d = e["stall"];
        shown.push_back(stall->stall_slug);
        if (firstLarge.empty()) {
            firstLarge = stall->stall_slug;
        }
        EXPECT_EQ(std::string(slot).rfind(d["stall_size"] == "large"    ? "Large"
                                          : d["stall_size"] == "medium" ? "Medium"
                                                                        : "Small",
                                          0),
                  0u);
        Material& body = *stall->stallMesh->sharedMaterial();
        EXPECT_EQ(body.GetColor("_WallColor"), ParseHtmlColor(d["wall_color"]));
        EXPECT_EQ(body.GetColor("_BaseColor"), ParseHtmlColor(d["floor_color"]));
        EXPECT_EQ(body.GetColor("_BrandColor"), ParseHtmlColor(d["brand_color"]));
        ASSERT_TRUE(RunUntil([&] {  // downloads finish in any order
            return stall->brandLogo128->sharedMaterial()->mainTexture() != nullptr &&
                   stall->brandLogo256->sharedMaterial()->mainTexture() != nullptr;
        }));
        EXPECT_EQ(stall->brandLogo256->sharedMaterial()->mainTexture()->name(), Served(d["logo_1"]));
        EXPECT_EQ(stall->brandLogo128->sharedMaterial()->mainTexture()->name(), Served(d["logo_2"]));
        ASSERT_TRUE(RunUntil(
            [&] { return stall->brandingBannereMeshes[0]->sharedMaterial()->mainTexture() != nullptr; }));
        EXPECT_EQ(stall->brandingBannereMeshes[0]->sharedMaterial()->mainTexture()->name(),
                  Served(d["banner_1"]));
        EXPECT_EQ(stall->pdf_link, Served(d["brochure"]));
        EXPECT_EQ(stall->webView_link, Served(e["website"]));
        EXPECT_EQ(stall->zoomMeeting_link, Served(d["meeting_link"]));
        EXPECT_EQ(stall->productLive_link, Served(d["product_live_link"]));
        EXPECT_EQ(stall->audioLink, Served(d["audio_clip"]));
        EXPECT_EQ(stall->exhibitorID, e["user_id"].get<int>());
        EXPECT_EQ(stall->TvButton[0]->videoURL, Served(d["video_1"]));
    }
    EXPECT_EQ(shown.size(), 8u) << "a hall holds 2 of the zone's 3 large stalls";
    // The hall's boards and carpet show the zone's branding.
    std::ifstream brandingFile(std::string(EXPO_TEST_FIXTURES) + "/../../data/exhibition/branding.json");
    const nlohmann::json branding = nlohmann::json::parse(brandingFile, nullptr, false);
    ASSERT_TRUE(branding.is_object());
    for (const nlohmann::json& zone : branding["zones"]) {
        if (zone["slug"] != "e-commerce") {
            continue;
        }
        for (const auto& [surface, key] : {std::pair{"Branding/BrandingBoard_1", "branding_image_1"},
                                           std::pair{"Branding/BrandingBoard_2", "branding_image_2"},
                                           std::pair{"Branding/RedCarpet", "branding_image_3"}}) {
            GameObject* o = GameObject::Find(surface);
            ASSERT_NE(o, nullptr) << surface;
            const Material& m = *o->GetComponent<Renderer>()->sharedMaterial();
            ASSERT_TRUE(RunUntil([&] {
                return m.mainTexture() &&
                       m.mainTexture()->name() != std::string(surface).substr(9) + " default";
            }));
            EXPECT_EQ(m.mainTexture()->name(), Served(zone[key])) << surface;
        }
    }

    // A visit cut short at 1.5 s sends nothing, also later.
    StallScript& brief = *DressedStall("SmallStall_1");
    brief.TriggerEnter();
    Settle(1.5);
    brief.TriggerExit();
    Settle(3.0);
    EXPECT_TRUE(EventsFor(brief.stall_slug).empty());

    // The next hall of the same zone shows the rest, and then every one has been shown.
    auto* buttons = FindObjectOfType<MultiplayerSceneButtonController>(true);
    ASSERT_NE(buttons, nullptr);
    buttons->LoadExtendedExhibitor();
    ASSERT_TRUE(RunUntil([&] {
        StallScript* large = DressedStall("LargeStall_1");
        return large != nullptr && large->stall_slug != firstLarge;
    }));
    Settle(2.5);
    for (const char* slot : kSlots) {
        if (StallScript* stall = DressedStall(slot)) {
            shown.push_back(stall->stall_slug);
        }
    }
    const std::set<std::string> distinct(shown.begin(), shown.end());
    EXPECT_EQ(shown.size(), seed.size());
    EXPECT_EQ(distinct.size(), seed.size());
    auto* hub = MultiplayerReferenceManager::Instance();
    ASSERT_NE(hub, nullptr);
    EXPECT_TRUE(hub->stallCounter->IsAllFinished());
}

TEST_F(StallJourney, TheStallVisitScriptIsRecordedUnderTheStallsSlug) {
    std::ifstream file(std::string(EXPO_TEST_FIXTURES) + "/../../scripts/stall-visit.visit");
    const std::string visit((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(visit.empty()) << "scripts/stall-visit.visit is missing";
    Expo::Runner::ClientOptions options;
    options.config = config;
    Expo::Runner::RunResult r = Visit(visit, std::move(options));
    ASSERT_TRUE(r.ok) << "line " << r.line << ": " << r.reason << "\n" << transcript.str();
    EXPECT_NE(transcript.str().find("Exterior Scene"), std::string::npos);

    // The stall walked into is the zone's first medium one.
    std::string slug;
    for (const nlohmann::json& e : SeedZone("e-commerce")) {
        if (slug.empty() && e["stall"]["stall_size"] == "medium") {
            slug = e["slug"];
        }
    }
    const std::vector<std::string> events = EventsFor(slug);
    EXPECT_NE(std::find(events.begin(), events.end(), "stall_view"), events.end()) << slug;
    EXPECT_NE(std::find(events.begin(), events.end(), "company_video_watch"), events.end()) << slug;
    const auto [sharesText, shares] = Dump("/dev/contact-shares");
    ASSERT_GE(shares.Get("data").Size(), 1u) << sharesText;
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
    ASSERT_TRUE(Click("StallChatButton"));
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
