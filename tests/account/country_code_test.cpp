// The country selector: default, list building, selection and flags.
#include <gtest/gtest.h>

#include <memory>

#include "account/CountryCode.h"
#include "account/ItemScript.h"
#include "account/ReferenceManagerAuthScene.h"
#include "app/LoadImage.h"
#include "platform/engine.h"
#include "platform/headless/scripted_http.h"
#include "platform/image.h"
#include "platform/ui.h"

using namespace Expo::Platform;
using namespace Zelvo::Project::Scripts::Menu_Scene;
using Zelvo::Project::Scripts::Auth_Scene::ReferenceManagerAuthScene;
using Zelvo::Project::Scripts::Core::LoadImage;

namespace {

// The 16 bytes are 2 x 2 pixels of four channels, all at 90. Encoding them gives a real PNG, so
// the flag tests run the actual decoding, and a string is what the scripted response takes as its
// body.
std::string PngBytes() {
    Image picture{2, 2, std::vector<std::uint8_t>(16, 90)};
    auto png = EncodePng(picture);
    return std::string(png->begin(), png->end());
}

// Builds a selector with its hub, list and entry template by hand, without the real scene.
// Declaration order matters: the engine comes before the canvas and the components made on it, and
// http before the two members that use it. Destruction runs the other way, so the polling source
// and the transport scope end before the engine does.
struct CountryFixture : ::testing::Test {
    Engine engine;
    std::shared_ptr<ScriptedHttpTransport> http = std::make_shared<ScriptedHttpTransport>();
    Http::ScopedTransport scoped{http};
    // The transport is polled by the engine, so scripted answers arrive only while frames run.
    Subscription io = engine.AddIoSource([t = http] { t->Poll(); }, [t = http] { return t->Busy(); });
    UI::Canvas& canvas = UI::CreateCanvas();
    ReferenceManagerAuthScene& hub = canvas.gameObject().AddComponent<ReferenceManagerAuthScene>();
    CountryCode* selector = nullptr;
    GameObject* list = nullptr;

    CountryFixture() {
        hub.loadImage = &canvas.gameObject().AddComponent<LoadImage>();
        GameObject& box = UI::CreateUIObject("CountrySelector", &canvas.gameObject());
        selector = &box.AddComponent<CountryCode>();
        selector->flagServiceBaseUrl = "http://flags.test";
        selector->selectedCountryCode = &UI::AddText(box, "SelectedCountryCode", "");
        selector->selectedDialCode = &UI::AddText(box, "SelectedDialCode", "");
        selector->flag = &UI::AddImage(box, "SelectedFlag");
        hub.arrow = &UI::CreateUIObject("Arrow", &box);
        hub.dropdown = &UI::CreateUIObject("Dropdown", &box);
        list = &UI::CreateUIObject("Countries", hub.dropdown.get());
        auto& group = list->AddComponent<UI::ToggleGroup>();
        // The group may have no toggle on, so a newly built list need not have a selected entry.
        group.allowSwitchOff = true;
        selector->itemParent = list;
        // The builder runs later, once for an entry, and so outlives this constructor. Capturing
        // group by reference still works because it refers to the component on the list object,
        // not to a local.
        selector->obj = Template("CountryItem", [&group](GameObject& root) {
            root.AddComponent<UI::RectTransform>();
            auto& toggle = root.AddComponent<UI::Toggle>();
            toggle.SetGroup(&group);
            auto& item = root.AddComponent<ItemScript>();
            item.countryCodeText = &UI::AddText(root, "Code", "");
            item.dialCodeText = &UI::AddText(root, "Dial", "");
            item.flagImage = &UI::AddImage(root, "Flag");
        });
        // Runs after the references are wired, so the components meet a complete setup in their
        // first frame.
        Frames(1);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.RunFrame(1.0 / 60);
        }
    }
    // Skips the backend: the list goes straight into the stored response and the entries are built
    // from it. The frames afterwards give the flag requests time to be sent and answered.
    void Countries(std::vector<Country> countries) {
        selector->countryCodeResponse.data = std::move(countries);
        selector->InstantiateCountryItems();
        Frames(3);
    }
    // Relies on the entry objects being named by code, as in "Country_IN".
    GameObject* Entry(const std::string& code) { return list->FindChild("Country_" + code); }
};

}  // namespace

TEST_F(CountryFixture, BangladeshIsSelectedUntilTheUserPicks) {
    // No list has been built here, so these values come from the selector's own start.
    EXPECT_EQ(hub.dialCode, "+880");
    EXPECT_EQ(selector->selectedCountryCode->text(), "BD");
    EXPECT_EQ(selector->selectedDialCode->text(), "+880");
    EXPECT_EQ(selector->selectedText(), "+880");
}

TEST_F(CountryFixture, ListFollowsTheAnswerInOrderWithFlags) {
    http->Reply(HttpMatch::Prefix("GET", "http://flags.test/"), HttpResponse::FromStatus(200, PngBytes()),
                ScriptedHttpTransport::Times::Always);
    Countries({{"BD", "Bangladesh", "+880"}, {"IN", "India", "+91"}, {"NP", "Nepal", "+977"}});
    ASSERT_EQ(list->childCount(), 3u);
    EXPECT_EQ(list->GetChild(1)->name(), "Country_IN");
    auto* india = list->GetChild(1)->GetComponent<ItemScript>();
    EXPECT_EQ(india->countryCodeText->text(), "IN");
    EXPECT_EQ(india->dialCodeText->text(), "+91");
    ASSERT_EQ(http->Requests().size(), 3u);
    // Requests follow the list order, so index 1 belongs to the second country, and its code goes
    // into the path unchanged.
    EXPECT_EQ(http->Requests()[1].request.url, "http://flags.test/IN/flat/32.png");
    EXPECT_NE(india->flagImage->sprite, nullptr);

    // A rebuild replaces the entries.
    Countries({{"LK", "Sri Lanka", "+94"}});
    ASSERT_EQ(list->childCount(), 1u);
    EXPECT_EQ(list->GetChild(0)->name(), "Country_LK");
}

TEST_F(CountryFixture, PickingAnEntrySelectsItAndClosesTheList) {
    http->Reply(HttpMatch::Any(), HttpResponse::FromStatus(200, PngBytes()),
                ScriptedHttpTransport::Times::Always);
    Countries({{"BD", "Bangladesh", "+880"}, {"IN", "India", "+91"}});
    // Hidden by hand, so that the last check shows that picking an entry brings the arrow back.
    hub.arrow->SetActive(false);
    ASSERT_TRUE(Entry("IN")->GetComponent<UI::Toggle>()->Tap());
    EXPECT_EQ(hub.dialCode, "+91");
    EXPECT_EQ(selector->selectedCountryCode->text(), "IN");
    EXPECT_EQ(selector->selectedDialCode->text(), "+91");
    // Both sides must be the same sprite object: the selector takes over the entry's picture.
    EXPECT_EQ(selector->flag->sprite, Entry("IN")->GetComponent<ItemScript>()->flagImage->sprite);
    EXPECT_FALSE(hub.dropdown->activeSelf());
    EXPECT_TRUE(hub.arrow->activeSelf());
}

TEST_F(CountryFixture, EmptyListKeepsTheDefault) {
    Countries({});
    EXPECT_EQ(list->childCount(), 0u);
    // The dial code set at the start survives an answer without countries.
    EXPECT_EQ(hub.dialCode, "+880");
}

TEST_F(CountryFixture, MissingFlagStillShowsTheEntry) {
    http->Reply(HttpMatch::Any(), HttpResponse::FromStatus(404, ""), ScriptedHttpTransport::Times::Always);
    Countries({{"BD", "Bangladesh", "+880"}});
    ASSERT_NE(Entry("BD"), nullptr);
    EXPECT_EQ(Entry("BD")->GetComponent<ItemScript>()->countryCodeText->text(), "BD");
    // The failed download leaves only the picture empty; the entry and its code text are there.
    EXPECT_EQ(Entry("BD")->GetComponent<ItemScript>()->flagImage->sprite, nullptr);
}

// An empty address means that no flag can be asked for. Letters pass in either case and are not
// converted, while an empty code, dots and slashes, a space, a query or a percent sign give no
// address.
TEST(CountryFlagUrl, OnlyPlainCodesReachThePath) {
    struct Case {
        std::string code;
        std::string url;
    };
    for (const Case& c :
         {Case{"BD", "http://f.test/BD/flat/32.png"}, Case{"bd", "http://f.test/bd/flat/32.png"},
          Case{"", ""}, Case{"../x", ""}, Case{"B D", ""}, Case{"BD?a=1", ""}, Case{"%2e", ""}}) {
        // The code is printed on failure, so the failing row can be told from the others.
        EXPECT_EQ(ItemScript::FlagUrl("http://f.test", c.code), c.url) << c.code;
    }
}
