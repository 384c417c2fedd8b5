// Branding pictures in the world's zones, and the world map's zone markers.
#include <gtest/gtest.h>

#include "lobby/ZoneButtonToggleManager.h"
#include "stall_fixture.h"
#include "world/BrandingManager.h"
#include "world/MultiplayerSceneButtonController.h"

namespace {

using namespace Expo::Platform;
using namespace StallTest;
using Zelvo::Project::Scripts::Menu_Scene::ZoneButtonToggleManager;

const std::string kBrandingUrl = WorldTest::kBase + "/api/branding-assets";

// Numbers the pictures by field, so branding_image_3 of "e-commerce" is e-commerce-3.png and a
// test can tell from the file name which zone and which field a surface used.
nlohmann::json ZoneEntry(const std::string& slug) {
    nlohmann::json z = {{"title", slug}, {"slug", slug}};
    for (int i = 1; i <= 5; ++i) {
        z["branding_image_" + std::to_string(i)] = Media("branding", slug + "-" + std::to_string(i) + ".png");
    }
    return z;
}

// "e-commerce" stands second in the list, so a hall showing its pictures proves the zone is looked
// up by slug and not just taken from the front. The inner list of two zones becomes a JSON array,
// because its elements are objects and not key and value pairs.
nlohmann::json BrandingAnswer() {
    return {{"statusCode", 800200},
            {"message", "Branding assets found."},
            {"data",
             {{"zones", {ZoneEntry("made-in-bangladesh"), ZoneEntry("e-commerce")}},
              {"exterior",
               {{"branding_image_1", Media("branding", "exterior-1.png")},
                {"branding_image_2", Media("branding", "exterior-2.png")},
                {"branding_image_3", Media("branding", "exterior-3.png")},
                {"branding_image_4", Media("branding", "exterior-4.png")}}},
              {"tovan_corner",
               {{"branding_image_1", Media("branding", "tovan-1.png")},
                {"branding_image_2", Media("branding", "tovan-2.png")},
                {"branding_image_3", Media("branding", "tovan-3.png")}}}}}};
}

class Branding : public Fixture {
protected:
    // Sets what the fixture's server side answers. The tests call it before they open a zone, so
    // that the answer is in place when the request goes out.
    void AnswerBranding(const nlohmann::json& answer, long status = 200) {
        brandingAnswer = answer;
        brandingHttpStatus = status;
    }
    // The picture on a branding surface of the loaded zone.
    static std::string Picture(const std::string& surface) {
        // A missing surface is recorded as a failure and gives an empty name, so the test goes on
        // to its other surfaces instead of crashing.
        GameObject* o = GameObject::Find(surface);
        EXPECT_NE(o, nullptr) << surface;
        if (o == nullptr) {
            return {};
        }
        // The texture's name tells where it came from: a downloaded picture is named by its
        // address, a built-in one like "RedCarpet default".
        auto t = o->GetComponent<Renderer>()->sharedMaterial()->GetTexture("_MainTex");
        return t ? t->name() : std::string();
    }
    void EnterZone(const std::string& zone) {
        CreateHolders();
        OpenWorld(zone);
        RunUntil([&] { return Entered(); }, 1200);
        // A zone can count as entered before its downloaded pictures are on the surfaces, so a few
        // more frames run first.
        Frames(5);  // pictures
    }
};

TEST_F(Branding, AHallShowsTheCurrentZonesBoardsAndCarpet) {
    AnswerBranding(BrandingAnswer());
    CreateHolders();
    Holder()->categorySlugForBaseScene = "e-commerce";  // as the lobby's zone toggle sets it
    EnterHall("Exhibitor_Hall_02", "e-commerce");
    // The hall's zone is the one chosen in the lobby.
    EXPECT_EQ(Hub()->currentZoneSlug, "e-commerce");
    EXPECT_EQ(Picture("BrandingBoard_1"), Media("branding", "e-commerce-1.png"));
    EXPECT_EQ(Picture("BrandingBoard_2"), Media("branding", "e-commerce-2.png"));
    EXPECT_EQ(Picture("RedCarpet"), Media("branding", "e-commerce-3.png"));
    // Called on the spot to find the first request for the branding address; the null it gives
    // when there was none is caught by the assertion before the headers are read.
    const auto* sent = [&]() -> const ScriptedHttpTransport::SentRequest* {
        for (const auto& s : http->Requests()) {
            if (s.request.url == kBrandingUrl) {
                return &s;
            }
        }
        return nullptr;
    }();
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->request.method, "GET");
    EXPECT_EQ(sent->request.Header("Authorization").value_or(""), "Bearer service-token");
    EXPECT_EQ(sent->request.Header("X-Requested-With").value_or(""), "XMLHttpRequest");

    // A hall drawn at random keeps the zone, and so its branding.
    Ref<GameObject> oldCarpet = GameObject::Find("RedCarpet");
    FindObjectOfType<Zelvo::Project::Scripts::Multiplayer::MultiplayerSceneButtonController>()
        ->LoadRandomZone();
    // The old and the new hall both have an object called RedCarpet. Waiting until the old
    // reference is dead makes sure that the checks below look at the new hall and not at the one
    // being left.
    RunUntil([&] { return !oldCarpet && GameObject::Find("RedCarpet") != nullptr && Entered(); }, 1200);
    Frames(5);
    EXPECT_EQ(Hub()->currentZoneSlug, "e-commerce");
    EXPECT_EQ(Picture("RedCarpet"), Media("branding", "e-commerce-3.png"));
}

TEST_F(Branding, TheExteriorAndTheMemorialCornerTakeTheirOwnPictures) {
    AnswerBranding(BrandingAnswer());
    struct Case {
        std::string zone;
        std::vector<std::pair<std::string, std::string>> pictures;
    };
    // The first case must be the zone the world opens at, as the loop below does not load it. Each
    // case needs at least one surface, because the wait uses the first.
    const Case cases[] = {
        {"Exterior Scene",
         {{"BannerBranding", Media("branding", "exterior-1.png")},
          {"FlagBranding", Media("branding", "exterior-2.png")}}},
        {"Tovan Zone Scene", {{"WallTexture", Media("branding", "tovan-1.png")}}},
    };
    EnterZone("Exterior Scene");
    for (const Case& c : cases) {
        if (c.zone != "Exterior Scene") {
            Hub()->multiplayerSceneHandler->LoadZone(c.zone, false);
            // Waits for a surface that belongs to the new zone, since the previous zone had
            // already been entered and Entered() alone might not show the change.
            RunUntil([&] { return GameObject::Find(c.pictures.front().first) != nullptr; }, 1200);
            Frames(5);
        }
        for (const auto& [surface, url] : c.pictures) {
            EXPECT_EQ(Picture(surface), url) << c.zone << " " << surface;
        }
    }
}

TEST_F(Branding, AnAnswerArrivingAfterTheZoneStartedStillDressesIt) {
    AnswerBranding(BrandingAnswer());
    // From here on answers wait until they are released, which lets the test decide that the
    // branding answer comes last.
    http->Hold(true);
    // Everything but the branding answer goes through.
    auto passOthers = [&] {
        // Has to run again on every poll: requests sent later are held as well, and the zone would
        // never finish loading if they were released only once.
        for (const auto& s : http->Requests()) {
            if (s.request.url != kBrandingUrl) {
                http->Release(s.id);
            }
        }
    };
    CreateHolders();
    Holder()->categorySlug = "made-in-bangladesh";
    Holder()->categorySlugForBaseScene = "made-in-bangladesh";
    OpenWorld("Exhibitor_Hall_01");
    RunUntil(
        [&] {
            passOthers();
            return Entered();
        },
        1200);
    // Keeps releasing the other answers until the carpet exists; a wait without passOthers() could
    // stall on a request held in the meantime.
    RunUntil([&] {
        passOthers();
        return GameObject::Find("RedCarpet") != nullptr;
    });
    // Shows that the zone really started without its branding; otherwise the change below would
    // prove nothing.
    EXPECT_EQ(Picture("RedCarpet"), "RedCarpet default");
    // Both calls are needed: the first lets later requests, such as those for the pictures,
    // through at once, and the second frees the branding answer already waiting.
    http->Hold(false);
    http->ReleaseAll();
    // The pictures need time to arrive after the answer, so the wait is for the carpet to lose its
    // built-in texture.
    RunUntil([&] { return Picture("RedCarpet") != "RedCarpet default"; });
    EXPECT_EQ(Picture("BrandingBoard_1"), Media("branding", "made-in-bangladesh-1.png"));
    EXPECT_EQ(Picture("RedCarpet"), Media("branding", "made-in-bangladesh-3.png"));
}

struct FailureCase {
    std::string name;
    long httpStatus;
    nlohmann::json answer;
    std::string banner;  // the pictures the exterior then shows
    std::string flag;
};

// Takes the helpers of Branding and adds the parameter, so each failure runs in a newly opened
// world.
class BrandingFailure : public Branding, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(BrandingFailure, KeepsTheBuiltInPictureWhereNoneArrived) {
    AnswerBranding(GetParam().answer, GetParam().httpStatus);
    EnterZone("Exterior Scene");
    EXPECT_EQ(Picture("BannerBranding"), GetParam().banner);
    EXPECT_EQ(Picture("FlagBranding"), GetParam().flag);
}

// Changes one picture and leaves the rest of the answer valid, to show that a failed download
// affects its own surface only.
nlohmann::json WithBrokenBanner() {
    nlohmann::json answer = BrandingAnswer();
    answer["data"]["exterior"]["branding_image_1"] = Media("branding", "broken.png");
    return answer;
}

// "HttpError" sends a complete, valid answer with status 500, so the HTTP status alone must reject
// it. "StatusCode" is the reverse: HTTP 200 with a failing statusCode and null data. In
// "BrokenPicture" the banner keeps its default while the flag still gets exterior-2.png.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrandingFailure,
    ::testing::Values(
        FailureCase{"HttpError", 500, BrandingAnswer(), "BannerBranding default", "FlagBranding default"},
        FailureCase{"StatusCode", 200,
                    nlohmann::json{{"statusCode", 800400}, {"message", "no"}, {"data", nullptr}},
                    "BannerBranding default", "FlagBranding default"},
        FailureCase{"BrokenPicture", 200, WithBrokenBanner(), "BannerBranding default",
                    Media("branding", "exterior-2.png")}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

class ZoneMarkers : public Fixture {
protected:
    // Needs an opened world, as it reads the manager from the hub without checking for null.
    static ZoneButtonToggleManager& Zones() { return *Hub()->zoneButtonToogleManager; }
    static std::vector<std::string> ShownMarkers() {
        std::vector<std::string> shown;
        // The result follows the order of this list and not the order in which markers were
        // switched on. A marker that is not set is reported and skipped.
        for (GameObject* marker :
             {Hub()->MIB.get(), Hub()->eGovernance.get(), Hub()->software.get(), Hub()->special.get(),
              Hub()->BPO.get(), Hub()->startUp.get(), Hub()->eCommerce.get()}) {
            EXPECT_NE(marker, nullptr);
            if (marker != nullptr && marker->activeSelf()) {
                shown.push_back(marker->name());
            }
        }
        return shown;
    }
};

TEST_F(ZoneMarkers, TheMarkerFollowsTheHallsZoneAndOutdoorsNoZoneIsCurrent) {
    EnterHall("Exhibitor_Hall_01", "e-commerce");
    struct Case {
        std::string forBaseScene;
        std::vector<std::string> markers;
        std::string currentZone;
        std::string category;  // categorySlug after SetMarker, which starts as "kept"
    };
    // A known zone shows its marker and leaves categorySlug alone. "tovan-zone" has no marker but
    // is written to both slugs. An empty or unknown slug falls back to "made-in-bangladesh".
    const Case cases[] = {
        {"bpo", {"BPOMarker"}, "bpo", "kept"},
        {"tovan-zone", {}, "tovan-zone", "tovan-zone"},
        {"", {"MadeInBangladeshMarker"}, "made-in-bangladesh", "kept"},
        {"no-such-zone", {"MadeInBangladeshMarker"}, "made-in-bangladesh", "kept"},
    };
    for (const Case& c : cases) {
        Holder()->categorySlugForBaseScene = c.forBaseScene;
        Holder()->categorySlug = "kept";
        // Nothing hides the markers between cases, so SetMarker() itself must clear the previous
        // one: after "bpo" the "tovan-zone" case expects an empty list.
        Zones().SetMarker();
        EXPECT_EQ(ShownMarkers(), c.markers) << c.forBaseScene;
        EXPECT_EQ(Hub()->currentZoneSlug, c.currentZone) << c.forBaseScene;
        EXPECT_EQ(Holder()->categorySlug, c.category) << c.forBaseScene;
    }
    // The last case left MadeInBangladeshMarker on, so there is something to hide here.
    Zones().DeActiveAll();
    EXPECT_TRUE(ShownMarkers().empty());

    // An object with this tag is enough to count as outdoors, even though the hall is still
    // loaded. The chosen "bpo" is then ignored, and both the current zone and categorySlug, still
    // "kept" from the loop, are emptied.
    GameObject::Create("Plaza").SetTag("exterior");
    Holder()->categorySlugForBaseScene = "bpo";
    Zones().SetMarker();
    EXPECT_TRUE(ShownMarkers().empty());
    EXPECT_EQ(Hub()->currentZoneSlug, "");
    EXPECT_EQ(Holder()->categorySlug, "");
}

struct OpeningCase {
    std::string name;
    std::string zone;
    std::vector<std::string> markers;
    std::string currentZone;
};

// Covers the opening of the world itself: unlike the test above, it never calls SetMarker(), so
// the marker has to come from the normal start.
class WorldOpening : public ZoneMarkers, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(WorldOpening, MarksTheZoneItOpensAtAndOutdoorsNone) {
    CreateHolders();
    // Set before OpenWorld(), so the choice is already there when the zone starts. Both cases use
    // the same choice, and only the kind of zone makes the results differ.
    Holder()->categorySlugForBaseScene = "bpo";  // chosen in the lobby
    OpenWorld(GetParam().zone);
    RunUntil([&] { return Entered(); }, 1200);
    EXPECT_EQ(ShownMarkers(), GetParam().markers);
    EXPECT_EQ(Hub()->currentZoneSlug, GetParam().currentZone);
}

// With "bpo" chosen, the hall shows BPOMarker and makes "bpo" current, while the exterior shows no
// marker and has no current zone.
INSTANTIATE_TEST_SUITE_P(Zones, WorldOpening,
                         ::testing::Values(OpeningCase{"Hall", "Exhibitor_Hall_03", {"BPOMarker"}, "bpo"},
                                           OpeningCase{"Exterior", "Exterior Scene", {}, ""}),
                         [](const ::testing::TestParamInfo<OpeningCase>& info) { return info.param.name; });

TEST_F(ZoneMarkers, AWorldZoneToggleChoosesTheZoneAndTheExitReselectsIt) {
    exhibitors = {Exhibitor(1, "large")};  // one page: the next-gallery trigger offers the exit
    EnterHall("Exhibitor_Hall_01", "e-commerce");
    UI::Toggle* bpo = Hub()->bpoToggle.get();
    ASSERT_NE(bpo, nullptr);
    // Switching the toggle on must update both slugs and the zone picture together.
    bpo->SetIsOn(true);
    EXPECT_EQ(Holder()->categorySlug, "bpo");
    EXPECT_EQ(Holder()->categorySlugForBaseScene, "bpo");
    ASSERT_TRUE(Hub()->zoneImage);
    EXPECT_EQ(Hub()->zoneImage->sprite, Hub()->bpoSprite);
    bpo->SetIsOn(false);  // off changes nothing
    EXPECT_EQ(Holder()->categorySlug, "bpo");

    Hub()->eCommerceToggle->SetIsOn(true);
    // Emptied by hand while categorySlugForBaseScene stays set, so the "e-commerce" found at the
    // end can only have been put back on the way through the gate.
    Holder()->categorySlug.clear();
    // The gate offers the exit only when no further page of stalls is left, so this is checked
    // before the player is moved there.
    ASSERT_TRUE(Hub()->stallCounter->IsAllFinished());
    Hub()->player->transform().SetPosition({0, 0, -2});  // the hall's next-gallery gate
    RunUntil([] { return Hub()->exitGalleryView->isShowing() || Hub()->exitGalleryView->isVisible(); });
    EXPECT_EQ(Holder()->categorySlug, "e-commerce");
    // The whole list is compared, so the marker of the hall's zone must be on and no other,
    // although "bpo" was chosen in between.
    EXPECT_EQ(ShownMarkers(), std::vector<std::string>{"ECommerceMarker"});
}

}  // namespace
