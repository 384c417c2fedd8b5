// The exhibitor directory in the world: searching it and confirming a visit leads into a
// hall of the exhibitor's zone, asked for with the exhibitor.
#include <gtest/gtest.h>

#include "platform/ui.h"
#include "stall_fixture.h"

namespace {

using namespace Expo::Platform;
using namespace StallTest;

// Drives the exhibitor directory by the names of its objects, from opening it through search and
// confirmation to the new hall. The hall is entered in one zone while the wanted exhibitor belongs
// to another, so confirming has to change the zone, request a hall for that exhibitor and dress a
// stall with it.
class WorldDirectory : public Fixture {
protected:
    static bool Click(const std::string& name) {
        GameObject* o = GameObject::Find(name);
        UI::Button* b = o != nullptr ? o->GetComponent<UI::Button>() : nullptr;
        return b != nullptr && b->Click();
    }
    // A missing object counts as not shown, so RunUntil can poll for entries that are yet to be
    // created.
    static bool Shown(const std::string& name) {
        GameObject* o = GameObject::Find(name);
        return o != nullptr && UI::IsVisible(*o);
    }
};

TEST_F(WorldDirectory, AConfirmedSearchLeadsIntoAHallOfTheExhibitorsZone) {
    nlohmann::json padma = Exhibitor(7, "large");
    padma["company_name"] = "Padma Electronics";
    padma["slug"] = "padma-electronics";
    padma["stall"]["stall_category"]["slug"] = "bpo";
    nlohmann::json other = Exhibitor(8, "small");
    other["company_name"] = "Meghna Soft";
    http->Reply(
        HttpMatch::Exact("GET", WorldTest::kBase + "/api/exhibitors"),
        HttpResponse::FromStatus(
            200, nlohmann::json{{"statusCode", 800200}, {"message", "ok"}, {"data", {padma, other}}}.dump()),
        ScriptedHttpTransport::Times::Always);
    exhibitors = {padma};
    EnterHall("Exhibitor_Hall_01", "e-commerce");
    const std::size_t hallRequests = categoryRequests.size();
    // Starts from a page other than 0, as the reset checked below would otherwise pass without
    // happening.
    Hub()->stallCounter->currentBigNumber = 1;  // a page shown in this zone

    ASSERT_TRUE(Click("DirectoryButton"));
    RunUntil([] { return Shown("Meghna Soft") && Shown("Padma Electronics"); });
    // Capitals on purpose: "PAD" has to match "Padma Electronics" whatever the case, and "Meghna
    // Soft" does not contain it.
    GameObject::Find("SearchField")->GetComponent<UI::InputField>()->SetText("PAD");
    EXPECT_FALSE(Shown("Meghna Soft"));
    ASSERT_TRUE(Click("Padma Electronics"));
    RunUntil([] { return Shown("ExhibitorConfirmationText"); });
    EXPECT_EQ(GameObject::Find("ExhibitorConfirmationText")->GetComponent<UI::Text>()->text(),
              "Do you want to visit <color=#FFFFFF>Padma Electronics's </color>Stall?");

    ASSERT_TRUE(Click("VisitExhibitorButton"));
    // Waits for a category request beyond those made on entering the first hall, so back() below
    // is the new one.
    RunUntil([&] { return categoryRequests.size() > hallRequests; }, 1200);
    EXPECT_EQ(categoryRequests.back().url, kCategoryPrefix + "bpo?exhibitor=padma-electronics");
    EXPECT_EQ(Hub()->currentZoneSlug, "bpo");
    EXPECT_EQ(Hub()->stallCounter->currentBigNumber, 0) << "a zone chosen anew starts from its first page";
    RunUntil([&] { return Entered(); }, 1200);
    Wait(2.5);
    Frames(5);
    EXPECT_EQ(StallAt("LargeStall_1").stall_slug, "padma-electronics");
}

}  // namespace
