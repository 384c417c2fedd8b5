// A stall visit end to end: the real HTTP client against the stand-in exhibition
// backend. A visitor signs in, picks a zone, tours into a hall whose stalls are dressed
// from the backend's sample exhibitors, stays at a stall and shares contact details;
// the backend has recorded the stall view and the share under the stall's slug.
#include <gtest/gtest.h>

#include <string>
#include <utility>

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
    // A dev route's answer: its text and the parsed document.
    std::pair<std::string, Json::Document> Dump(const std::string& route) {
        HttpResponse r = Fetch(HttpRequest::Get(BackendUrl() + route));
        return {r.body, Json::Document::Parse(r.body)};
    }
};

TEST_F(StallJourney, AStallOfTheChosenZoneIsDressedViewedAndGetsTheContact) {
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
    holder->categorySlug = "e-commerce";  // as the zone toggle sets it
    ASSERT_TRUE(Tap("StartTourButton"));
    ASSERT_TRUE(RunUntil([] { return DressedStall("LargeStall_1") != nullptr; }));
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

}  // namespace
