// The exhibitor-category request, the sorting by size, colour codes, the dressing of a
// hall's stall models and the pager across halls.
#include <gtest/gtest.h>

#include "stall_fixture.h"
#include "stalls/FirstSearchResultManager.h"
#include "stalls/GalleryImpactManager.h"
#include "stalls/HtmlColor.h"

namespace {

using namespace Expo::Platform;
using namespace StallTest;
using Zelvo::Project::Scripts::Exhibitor_Gallery::ParseHtmlColor;
using Zelvo::Project::Scripts::Exhibitor_Gallery::SetStallName;
using Zelvo::Project::Scripts::Exhibitor_Gallery::StallCounter;
using Zelvo::Project::Scripts::Exhibitor_Gallery::StallExecutiveScript;
using Zelvo::Project::Scripts::Menu_Scene::SearchStalls::GetFirstSearchStalls;
using Zelvo::Project::Scripts::Menu_Scene::SearchStalls::LoadExhibitorStallsByCategory;

// Hex digits and colour names are read without regard to case. A text that does not parse gives
// the clear colour instead of an error, so a caller gets a usable value for any of these inputs.
TEST(HtmlColour, CodesAndNamesParseAndAnythingElseIsClear) {
    struct Case {
        std::string text;
        Color expected;
    };
    // The short forms double each digit: #F80 becomes FF, 88, 00, which is 255, 136, 0, and the
    // fourth digit of #F808 gives an alpha of 136. Without an alpha part the colour is opaque. A
    // missing hash, five digits or letters past F are not codes.
    const Case cases[] = {
        {"#F80", Color::FromBytes(255, 136, 0, 255)},
        {"#F808", Color::FromBytes(255, 136, 0, 136)},
        {"#7C3AED", Color::FromBytes(0x7C, 0x3A, 0xED, 255)},
        {"#7c3aed80", Color::FromBytes(0x7C, 0x3A, 0xED, 0x80)},
        {"red", Color::FromBytes(255, 0, 0, 255)},
        {"Navy", Color::FromBytes(0, 0, 128, 255)},
        {"", Color::Clear()},
        {"7C3AED", Color::Clear()},
        {"#12345", Color::Clear()},
        {"#GGGGGG", Color::Clear()},
        {"#", Color::Clear()},
        {"notacolour", Color::Clear()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseHtmlColor(c.text), c.expected) << c.text;
    }
}

class StallData : public Fixture {};

// The request is built from the two slugs in the holder and is examined without being sent, so no
// hall is needed, only the holders.
TEST_F(StallData, TheRequestEncodesBothSlugsAndAddsTheExhibitorOnlyWhenSet) {
    CreateHolders();
    struct Case {
        std::string category;
        std::string exhibitor;
        std::string url;
    };
    // The category is one path segment and the exhibitor a query value, and the two are encoded
    // differently. In the last case the slashes become %2F, so the slug cannot add path levels,
    // while the space in the query becomes a plus sign and the ampersand cannot begin a second
    // parameter.
    const Case cases[] = {
        {"e-commerce", "", kCategoryPrefix + "e-commerce"},
        {"e-commerce", "padma-ltd", kCategoryPrefix + "e-commerce?exhibitor=padma-ltd"},
        {"../dev/analytics", "a&b=c #d", kCategoryPrefix + "..%2Fdev%2Fanalytics?exhibitor=a%26b%3Dc+%23d"},
    };
    for (const Case& c : cases) {
        Holder()->categorySlug = c.category;
        Holder()->exhibitorSlug = c.exhibitor;
        HttpRequest r = GetFirstSearchStalls::CategoryRequest().Build();
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.url, c.url);
        // A missing header reads as an empty string here and fails the comparison instead of
        // throwing.
        EXPECT_EQ(r.Header("Authorization").value_or(""), "Bearer service-token");
    }
}

// The answer mixes the sizes on purpose. Sorting keeps the order of the answer within a size, so
// exhibitor 2 comes before exhibitor 5, and each list then fills the hall's models of that size
// from slot 1 upwards. The size "huge" matches no list and exhibitor 3 appears nowhere.
TEST_F(StallData, AHallIsDressedFromTheAnswerSortedBySizeAndUnknownSizesDropped) {
    exhibitors = {Exhibitor(1, "small"), Exhibitor(2, "large"), Exhibitor(3, "huge"), Exhibitor(4, "medium"),
                  Exhibitor(5, "large")};
    // Index 1 is exhibitor 2, which will stand at LargeStall_1. The word "broken" in the address
    // makes the picture route answer 404.
    exhibitors[1]["stall"]["logo_1"] = Media("exhibitor-2", "broken.png");
    EnterHall("Exhibitor_Hall_01");
    EXPECT_EQ(Holder()->categorySlug, "");  // spent by the answer
    auto* lists = LoadExhibitorStallsByCategory::Instance();
    ASSERT_NE(lists, nullptr);
    ASSERT_EQ(lists->bigStallList.size(), 2u);
    EXPECT_EQ(lists->bigStallList[0].slug, "exhibitor-2");
    EXPECT_EQ(lists->bigStallList[1].slug, "exhibitor-5");
    EXPECT_EQ(lists->mediumStallList.size(), 1u);
    EXPECT_EQ(lists->smallStallList.size(), 1u);

    Stall& large = StallAt("LargeStall_1");
    EXPECT_EQ(large.stall_slug, "exhibitor-2");
    // This is the user_id of the answer, 100 + 2, and not its id, which is 2.
    EXPECT_EQ(large.exhibitorID, 102);
    EXPECT_EQ(large.webView_link, "https://www.example.com/exhibitor-2");
    EXPECT_EQ(large.pdf_link, Media("exhibitor-2", "brochure.pdf"));
    EXPECT_EQ(large.zoomMeeting_link, "https://meet.example.com/exhibitor-2");
    EXPECT_EQ(large.productLive_link, "https://live.example.com/exhibitor-2");
    EXPECT_EQ(large.audioLink, Media("exhibitor-2", "radio.mp3"));
    // The wall, floor and brand colours of the answer end up as three properties of one material,
    // with the floor colour in _BaseColor.
    const Material& body = MaterialOf(large.stallMesh);
    EXPECT_EQ(body.GetColor("_WallColor"), Color::FromBytes(0x0A, 0x0B, 0x0C, 255));
    EXPECT_EQ(body.GetColor("_BaseColor"), Color::FromBytes(0xD6, 0xD3, 0xD1, 255));
    EXPECT_EQ(body.GetColor("_BrandColor"), Color::FromBytes(0x7C, 0x3A, 0xED, 255));
    EXPECT_EQ(TextureName(large.brandLogo256), "");  // the failed download left it as it was
    EXPECT_EQ(TextureName(large.brandLogo128), Media("exhibitor-2", "logo2.png"));
    ASSERT_EQ(large.brandingBannereMeshes.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // Banner surfaces count from 0 and the banner files from 1, so surface 0 shows
        // banner1.png.
        EXPECT_EQ(TextureName(large.brandingBannereMeshes[static_cast<std::size_t>(i)]),
                  Media("exhibitor-2", "banner" + std::to_string(i + 1) + ".png"));
    }
    ASSERT_EQ(large.TvButton.size(), 3u);
    EXPECT_EQ(large.TvButton[2]->videoURL, Media("exhibitor-2", "v3.mp4"));
    EXPECT_EQ(StallAt("LargeStall_2").stall_slug, "exhibitor-5");

    // A medium stall with four banner surfaces shows only the first banner.
    Stall& medium = StallAt("MediumStall_1");
    EXPECT_EQ(medium.stall_slug, "exhibitor-4");
    EXPECT_EQ(TextureName(medium.brandingBannereMeshes[0]), Media("exhibitor-4", "banner1.png"));
    EXPECT_EQ(TextureName(medium.brandingBannereMeshes[1]), "");
    EXPECT_EQ(medium.TvButton[1]->videoURL, Media("exhibitor-4", "v2.mp4"));
    EXPECT_EQ(StallAt("MediumStall_2").stall_slug, "");  // nothing left for it

    Stall& small = StallAt("SmallStall_1");
    EXPECT_EQ(small.stall_slug, "exhibitor-1");
    // A small stall has one screen, so the second and third videos of its exhibitor have no place
    // there.
    EXPECT_EQ(small.TvButton.size(), 1u);
    EXPECT_EQ(small.TvButton[0]->videoURL, Media("exhibitor-1", "v1.mp4"));

    // Executives: exhibitor 2 is male in dress 0 with a mask; exhibitor 1 female in dress 1.
    StallExecutiveScript& man = *large.executive;
    EXPECT_TRUE(man.MaleCharacter.root->activeSelf());
    EXPECT_FALSE(man.FemaleCharacter.root->activeSelf());
    EXPECT_TRUE(man.Upperdresses[0]->activeSelf());
    EXPECT_FALSE(man.Upperdresses[1]->activeSelf());
    EXPECT_TRUE(man.mask->activeSelf());
    EXPECT_EQ(man.upperDressMat->GetColor("_Color"), Color::FromBytes(255, 0, 0, 255));
    // The lower colour arrives as the name "navy", so this also covers colour names on their way
    // through the dressing.
    EXPECT_EQ(man.lowerDressMat->GetColor("_Color"), Color::FromBytes(0, 0, 128, 255));
    // The badge takes logo_2, so the failed download of logo_1 does not affect it. The check for
    // null stops the test before the next line reads through the pointer.
    ASSERT_NE(man.logoMat->mainTexture(), nullptr);
    EXPECT_EQ(man.logoMat->mainTexture()->name(), Media("exhibitor-2", "logo2.png"));
    StallExecutiveScript& woman = *small.executive;
    EXPECT_FALSE(woman.MaleCharacter.root->activeSelf());
    EXPECT_TRUE(woman.FemaleCharacter.root->activeSelf());
    EXPECT_FALSE(woman.Upperdresses[0]->activeSelf());
    EXPECT_TRUE(woman.Upperdresses[1]->activeSelf());
    EXPECT_TRUE(woman.Lowerdresses[1]->activeSelf());
    EXPECT_FALSE(woman.mask->activeSelf());
}

// The HTTP status stays 200 and the failure is told only by the statusCode in the body. The
// exhibitor is still in the data, so an undressed stall shows that the code was heeded and not
// that the list was empty.
TEST_F(StallData, AFailedAnswerLeavesTheHallUndressedAndStillSpendsTheSlugs) {
    exhibitors = {Exhibitor(1, "large")};
    categoryStatus = 800300;
    CreateHolders();
    // EnterHall sets the category but leaves this slug alone, and it creates holders only if there
    // are none, so the value is still there when the answer comes.
    Holder()->exhibitorSlug = "exhibitor-1";
    EnterHall("Exhibitor_Hall_01");
    EXPECT_EQ(Holder()->exhibitorSlug, "");
    EXPECT_EQ(StallAt("LargeStall_1").stall_slug, "");
    EXPECT_EQ(Hub()->stallCounter->totalBigStalls, 0);
}

TEST_F(StallData, ThePagerShowsEveryExhibitorOnceAcrossHallsThenOffersTheExit) {
    // Hall models: 2 large, 4 medium, 4 small. Three large exhibitors need two halls.
    exhibitors = {Exhibitor(1, "large"), Exhibitor(2, "large"), Exhibitor(3, "large"), Exhibitor(4, "small")};
    EnterHall("Exhibitor_Hall_01");
    // The same counter is read again after the second hall has loaded, so it has to outlive the
    // change of halls and keep its position.
    StallCounter& pager = *Hub()->stallCounter;
    EXPECT_EQ(StallAt("LargeStall_1").stall_slug, "exhibitor-1");
    EXPECT_EQ(StallAt("LargeStall_2").stall_slug, "exhibitor-2");
    // Two of the three large exhibitors are placed, so the next one is at index 2 and 3 - 2 = 1
    // remains.
    EXPECT_EQ(pager.currentBigNumber, 2);
    EXPECT_EQ(pager.reminderBig, 1);
    EXPECT_FALSE(pager.IsAllFinished());
    // Exhibitors left: the gate offers the next gallery.
    Hub()->player->transform().SetPosition({0, 0, -2});
    RunUntil([&] { return !Hub()->showNextGalleryView->isHidden(); }, 120);
    EXPECT_TRUE(Hub()->exitGalleryView->isHidden());

    // The next gallery of the same category goes on where this one stopped.
    Holder()->categorySlug = "e-commerce";
    Hub()->multiplayerSceneHandler->LoadZone("Exhibitor_Hall_02", true);
    // The first request came from EnterHall, so a count of two means that the new hall has asked.
    // The waits after it follow those of EnterHall, because the lists are handed over some time
    // after the answer.
    RunUntil([&] { return categoryRequests.size() == 2; }, 1200);
    RunUntil([&] { return Entered(); }, 1200);
    Wait(2.5);
    Frames(5);
    EXPECT_EQ(StallAt("LargeStall_1").stall_slug, "exhibitor-3");
    EXPECT_EQ(StallAt("LargeStall_2").stall_slug, "");
    EXPECT_EQ(StallAt("SmallStall_1").stall_slug, "");  // shown in the first hall already
    EXPECT_TRUE(pager.IsAllFinished());
    EXPECT_EQ(pager.reminderBig, 0);
    // All shown: the gate offers the exit instead.
    Hub()->player->transform().SetPosition({0, 0, -2});
    RunUntil([&] { return !Hub()->exitGalleryView->isHidden(); }, 120);
    EXPECT_TRUE(Hub()->showNextGalleryView->isHidden());
}

TEST_F(StallData, TheConfirmationNamesTheSelectedStall) {
    CreateHolders();
    Holder()->selectedStallName = "Padma Electronics Ltd.";
    GameObject& o = GameObject::Create("Confirmation");
    // The object stays inactive while it is put together, so the component starts only once its
    // label is assigned. Activating it then writes the sentence.
    o.SetActive(false);
    auto& label = UI::AddText(o, "Label", "");
    auto& name = o.AddComponent<SetStallName>();
    name.text = &label;
    o.SetActive(true);
    EXPECT_EQ(label.text(), "Do you want to visit <color=#FFFFFF>Padma Electronics Ltd.'s </color>Stall?");
}

// One hall is loaded again for several zones in a row, so a banner left over from the zone before
// would show up in the next case.
TEST_F(StallData, TheHallShowsTheCurrentZonesBannerAndAFloorOfItsOwn) {
    using Zelvo::Project::Scripts::Exhibitor_Gallery::GalleryImpactManager;
    struct Case {
        std::string zone;
        std::string banner;  // "" : the banner keeps its scene texture
    };
    const Case cases[] = {{"e-commerce", "e-commerce banner"},
                          {"mobile-software-innovation", "mobile-software-innovation banner"},
                          {"tovan-zone", ""}};
    EnterHall("Exhibitor_Hall_01");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        // The zone is set before the load, so the hall is built with it already in place.
        Hub()->currentZoneSlug = c.zone;
        Hub()->multiplayerSceneHandler->LoadZone("Exhibitor_Hall_02", true);
        // A few frames let the change begin, since the entered state could still be that of the
        // hall being left.
        Frames(3);
        RunUntil([&] { return Entered(); }, 1200);
        // The manager belongs to the hall and has to be looked up again after each load.
        auto* impact = FindObjectOfType<GalleryImpactManager>();
        ASSERT_NE(impact, nullptr);
        auto banner = impact->_barndingMaterial->mainTexture();
        EXPECT_EQ(banner ? banner->name() : std::string(), c.banner);
        ASSERT_NE(impact->_floorMaterial->mainTexture(), nullptr);
        // Only the start of the name is compared, so the test does not depend on which floor is
        // picked.
        EXPECT_EQ(impact->_floorMaterial->mainTexture()->name().rfind("Floor ", 0), 0u);
    }
}

}  // namespace
