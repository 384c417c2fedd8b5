// The exhibitor directory: building it, the prefix search at every keystroke,
// entries' texts, the visit choice and the zone toggles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lobby/ExhibitorInfoHolder.h"
#include "lobby/SearchInstantiation.h"
#include "lobby/SearchItem.h"
#include "lobby_fixture.h"

namespace {

using namespace Expo::Platform;
using namespace LobbyTest;
using Zelvo::Project::Scripts::Menu_Scene::SearchItem;
using Zelvo::Project::Scripts::Menu_Scene::Events::ExhibitorInfoHolder;

// Each entry serves a case: two share a company name but not a slug, one name begins with two
// blanks, one is partly in capitals, and one website can't be parsed. Only the first has a stall
// category.
const char* kExhibitors = R"([
  {"name":"Ana","slug":"tech-valley","company_name":"Tech Valley","website":"https://www.techvalley.com/about",
   "stall":{"stall_category":{"slug":"e-commerce"}}},
  {"name":"Bo","slug":"bright-tech","company_name":"Bright Tech","website":"brighttech.io"},
  {"name":"Cy","slug":"techno","company_name":"TECHNO Park","website":"http:not an address"},
  {"name":"Di","slug":"tv-two","company_name":"Tech Valley","website":""},
  {"name":"Ed","slug":"spaced","company_name":"  Tech Spaced","website":"http://Spaced.Example:8080/x?y"},
  {"name":"Fa","slug":"zeta","company_name":"Zeta","website":""}])";

// Opens the directory through the lobby's own button and reads back which entries are shown.
class Directory : public Fixture {
protected:
    void SetUp() override {
        CreateHolders();
        // Everything but the directory answers with an empty success.
        http->Reply(HttpMatch::Where(
                        [](const HttpRequest& r) {
                            // rfind with position 0 tests for a prefix. The exhibitor list has to
                            // be left out because this reply is queued first and never used up: it
                            // would otherwise take the list request before the reply a test queues
                            // later.
                            return r.url.rfind(Url("/api/exhibitors"), 0) != 0 &&
                                   r.url.rfind(Url("/api/"), 0) == 0;
                        },
                        "anything but the directory"),
                    HttpResponse::FromStatus(200, Ok("{}")), ScriptedHttpTransport::Times::Always);
    }
    // The reply is queued before the tap, which is what sends the request. The wait ends on a
    // filled list or on the no-data view, so a failed load doesn't run on to the time limit. A
    // failed assertion in here only leaves this helper, not the test that called it.
    void OpenWith(const std::string& data) {
        http->Reply(HttpMatch::Exact("GET", Url("/api/exhibitors")), HttpResponse::FromStatus(200, Ok(data)));
        LoadLobby();
        ASSERT_TRUE(Tap("DirectoryButton"));
        RunUntil([&] { return lobby.search->exibitorList.size() > 0 || Shown("NoDataMessage"); });
        Frames(2);
    }
    // Goes by index, not by name, so entries that share a name are counted separately and come out
    // in list order.
    std::vector<std::string> Visible() {
        std::vector<std::string> out;
        for (std::uint32_t i = 0; i < lobby.search->exibitorList.size(); ++i) {
            if (lobby.search->IsShown(i)) {
                out.push_back(lobby.search->exibitorList[i]);
            }
        }
        return out;
    }
    // Replaces the whole text in one step, so each call stands for one query.
    void Type(const std::string& text) {
        auto* field = Find<UI::InputField>("SearchField");
        ASSERT_NE(field, nullptr);
        field->SetText(text);
    }
};

// The query must match from the first character of the name: "valley" finds nothing although two
// names contain it. Blanks count too, so "tech" misses the name that starts with two blanks and "
// tech" finds only that one.
TEST_F(Directory, FiltersByCaseInsensitivePrefixOfTheWholeName) {
    OpenWith(kExhibitors);
    ASSERT_EQ(Visible().size(), 6u);

    struct Case {
        std::string query;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"tech", {"Tech Valley", "TECHNO Park", "Tech Valley"}},
        {"TeCh V", {"Tech Valley", "Tech Valley"}},
        {"TECH VALLEY", {"Tech Valley", "Tech Valley"}},
        {"bright", {"Bright Tech"}},
        {"valley", {}},
        {"  tech", {"  Tech Spaced"}},
        {"q", {}},
        {"", {"Tech Valley", "Bright Tech", "TECHNO Park", "Tech Valley", "  Tech Spaced", "Zeta"}},
        {"z", {"Zeta"}},
    };
    // Running the cases on one open panel also checks that entries hidden by one query come back
    // for the next, for example after "valley" has hidden them all.
    for (const Case& c : cases) {  // one after the other, as typed
        Type(c.query);
        EXPECT_EQ(Visible(), c.shown) << "query \"" << c.query << "\"";
    }
}

// A hidden entry is still in the tree and can be found by name, so the test checks that it is
// missing from the visible dump and that a click sent straight to it is refused.
TEST_F(Directory, HiddenEntriesLeaveTheVisibleUiAndIgnoreTaps) {
    OpenWith(kExhibitors);
    Type("zeta");
    const std::string dump = UI::DumpVisibleUI();
    EXPECT_NE(dump.find("Button Zeta"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("Bright Tech"), std::string::npos) << dump;
    GameObject* hidden = UI::FindUIObject("Bright Tech");
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(UI::SendPointerClick(*hidden));
}

// Changes the loaded data directly and rebuilds without a new request. One of the two new names
// was also in the first build, twice, so a search that still counted old entries would show more
// than one match.
TEST_F(Directory, ARebuildShowsTheNewListOnlyThoughTheTreeKeepsOldNames) {
    OpenWith(kExhibitors);
    lobby.search->allExhibitors.resize(2);
    lobby.search->allExhibitors[0].company_name = "Nova";
    lobby.search->allExhibitors[1].company_name = "Tech Valley";
    lobby.search->AssignedList();
    Frames(2);
    Type("tech");
    EXPECT_EQ(Visible(), std::vector<std::string>{"Tech Valley"});
    // The empty query shows the complete list, which must now hold two entries and not the former
    // six.
    Type("");
    EXPECT_EQ(Visible(), (std::vector<std::string>{"Nova", "Tech Valley"}));
}

TEST_F(Directory, ClosingThePanelEmptiesItAndReopeningFetchesAgain) {
    OpenWith(kExhibitors);
    ASSERT_TRUE(Tap("DirectoryPanelCloseButton"));
    Frames(20);
    EXPECT_EQ(lobby.search->resultItemParent->childCount(), 0u);
    // Clears the log so that the count at the end covers only the request made by reopening.
    http->ClearRequests();
    // The reply queued by OpenWith served once and is used up, so reopening needs one of its own.
    http->Reply(HttpMatch::Exact("GET", Url("/api/exhibitors")),
                HttpResponse::FromStatus(200, Ok(kExhibitors)));
    ASSERT_TRUE(Tap("DirectoryButton"));
    RunUntil([&] { return lobby.search->resultItemParent->childCount() == 6; });
    EXPECT_EQ(Sent(Url("/api/exhibitors")).size(), 1u);
}

// The HTTP status is 200, so the failure has to be read from the body. The reply is queued by hand
// because OpenWith would wrap the data in a successful answer.
TEST_F(Directory, AFailedListShowsTheNoDataView) {
    http->Reply(HttpMatch::Exact("GET", Url("/api/exhibitors")),
                HttpResponse::FromStatus(200, R"({"statusCode":800300,"data":[]})"));
    LoadLobby();
    ASSERT_TRUE(Tap("DirectoryButton"));
    RunUntil([&] { return Shown("NoDataMessage"); });
    EXPECT_EQ(ExhibitorInfoHolder::Instance()->exhibitorResponse.statusCode, 800300);
    EXPECT_EQ(lobby.search->resultItemParent->childCount(), 0u);
}

// The second line of an entry is the host alone: for the fifth exhibitor the scheme, port, path
// and query are dropped and the capitals lowered. An empty website still leaves the name and the
// line break. Of the two entries with the same name, the lookup by name is expected to give the
// first, whose contact is Ana.
TEST_F(Directory, EntriesShowTheContactAndTheWebsitesHost) {
    OpenWith(kExhibitors);
    struct Case {
        std::string entry;
        std::string info;  // empty: the template's text stays
    };
    const std::vector<Case> cases = {
        {"Tech Valley", "Ana\nwww.techvalley.com"},
        {"Bright Tech", "Bo\nbrighttech.io"},
        {"TECHNO Park", ""},
        {"  Tech Spaced", "Ed\nspaced.example"},
        {"Zeta", "Fa\n"},
    };
    for (const Case& c : cases) {
        auto* info = Find<UI::Text>(c.entry + "/Info");
        ASSERT_NE(info, nullptr) << c.entry;
        EXPECT_EQ(info->text(), c.info) << c.entry;
        EXPECT_EQ(Find<UI::Text>(c.entry + "/CompanyName")->text(), c.entry);
    }
}

// Three outcomes are possible. A well-formed http or https address is cut down to its host in
// lower case, without user, port or path. Text that doesn't start with such a scheme is shown
// unchanged, capitals included. An address that starts with one but can't be parsed gives no text,
// and the caller then keeps what the entry had.
TEST(SearchItemHost, TakesTheHostOfHttpAddressesOnly) {
    struct Case {
        std::string website;
        std::optional<std::string> info;
    };
    const std::vector<Case> cases = {
        {"https://shop.example.com/path?q=1#top", "N\nshop.example.com"},
        {"http://user:pw@Example.ORG:81", "N\nexample.org"},
        {"http://[::1]:8080/", "N\n[::1]"},
        {"HTTPS://upper.example", "N\nHTTPS://upper.example"},  // the scheme test is case-sensitive
        {"ftp://files.example", "N\nftp://files.example"},
        {"www.example.com", "N\nwww.example.com"},
        {"http:", std::nullopt},
        {"http://", std::nullopt},
        {"https:/one-slash.example", std::nullopt},
        {"http://bad host.example", std::nullopt},
        {"http://example.com:80a", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SearchItem::InfoText("N", c.website), c.info) << c.website;
    }
}

// A choice has to fill the holder completely, since later steps read the slug, name and category
// from there.
TEST_F(Directory, ChoosingAnEntryCarriesItIntoTheWorldAndAsksForConfirmation) {
    OpenWith(kExhibitors);
    // Two entries bear this name; the expected slug and category are those of the first.
    ASSERT_TRUE(Tap("Tech Valley"));
    Frames(30);
    const ExhibitorInfoHolder& holder = *ExhibitorInfoHolder::Instance();
    EXPECT_EQ(holder.exhibitorSlug, "tech-valley");
    EXPECT_EQ(holder.selectedStallName, "Tech Valley");
    EXPECT_EQ(holder.categorySlug, "e-commerce");
    EXPECT_EQ(holder.categorySlugForBaseScene, "e-commerce");
    ASSERT_TRUE(Shown("ExhibitorConfirmation"));
    EXPECT_EQ(Find<UI::Text>("ExhibitorConfirmationText")->text(),
              "Do you want to visit <color=#FFFFFF>Tech Valley's </color>Stall?");

    ASSERT_TRUE(Tap("CancelVisitButton"));
    Frames(30);
    ASSERT_TRUE(Tap("Bright Tech"));  // no category on its stall
    // Both fields must be emptied, or the category of the previous choice would be carried along
    // with the new exhibitor.
    EXPECT_EQ(holder.categorySlug, "");
    EXPECT_EQ(holder.categorySlugForBaseScene, "");
}

// Switching a toggle on sets both category fields and the picture together.
TEST_F(Directory, ZoneTogglesChooseTheCategoryAndItsPictureAndSwitchingOffChangesNothing) {
    LoadLobby();
    ASSERT_TRUE(Tap("ZonesButton"));
    Frames(30);
    struct Case {
        std::string toggle;
        std::string slug;
        std::string picture;
    };
    const std::vector<Case> cases = {
        {"ECommerceToggle", "e-commerce", "ECommerce"},
        {"MadeInBangladeshToggle", "made-in-bangladesh", "MadeInBangladesh"},
        {"SoftwareToggle", "mobile-software-innovation", "MobileSoftwareInnovation"},
        {"BPOToggle", "bpo", "BPO"},
    };
    const ExhibitorInfoHolder& holder = *ExhibitorInfoHolder::Instance();
    // The last case leaves BPOToggle on, and the tap after the loop relies on that to switch it
    // off.
    for (const Case& c : cases) {
        ASSERT_TRUE(Tap(c.toggle)) << c.toggle;
        EXPECT_EQ(holder.categorySlug, c.slug);
        EXPECT_EQ(holder.categorySlugForBaseScene, c.slug);
        EXPECT_EQ(Find<UI::Image>("ZoneImage")->sprite->name, c.picture);
    }
    ASSERT_TRUE(Tap("BPOToggle"));  // off again
    EXPECT_FALSE(Find<UI::Toggle>("BPOToggle")->isOn());
    // The switch-off also changes the toggle's value, so this would fail if that change were
    // handled as a choice or as a reset.
    EXPECT_EQ(holder.categorySlug, "bpo");
    EXPECT_EQ(Find<UI::Image>("ZoneImage")->sprite->name, "BPO");
}

}  // namespace
