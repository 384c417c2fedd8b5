// The visible-UI dump and lookups by name and path.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/ui.h"

using namespace Expo::Platform;
using namespace Expo::Platform::UI;

namespace {

// A small auth screen: one visible panel, one hidden view, one faded-out group.
struct DumpFixture : ::testing::Test {
    // Members are built in declaration order, so the engine exists before the initialisers below
    // create their objects, and it is destroyed after them. A step of 0.125 is exact in binary, so
    // Advance(0.25) comes to two whole frames.
    Engine engine{nullptr, EngineOptions{.frameStep = 0.125}};
    Canvas& canvas = CreateCanvas("Canvas");
    UIView& auth = AddView(canvas.gameObject(), "AuthPanel");
    // The last argument makes this view start hidden, and its object starts inactive too.
    UIView& otp = AddView(canvas.gameObject(), "OtpPanel", true);
    GameObject& faded = CreateUIObject("Faded", &canvas.gameObject());

    DumpFixture() {
        GameObject& panel = auth.gameObject();
        // The tags must not reach the dump, which shows the plain word Welcome.
        AddText(panel, "Title", "<b>Welcome</b>");
        InputField& phone = AddInputField(panel, "Phone", ContentType::IntegerNumber);
        phone.placeholder->SetText("Phone number");
        // The dump masks one asterisk per character, seven here, so the length shows but the text
        // does not.
        AddInputField(panel, "Secret", ContentType::Password).SetText("hunter2");
        AddButton(panel, "LoginButton", "Sign In");
        AddButton(panel, "ResendButton", "Resend").interactable = false;
        AddToggle(panel, "Male", "Male", true);
        UI::Image& bar = AddImage(panel, "Progress");
        bar.type = ImageType::Filled;
        bar.SetFillAmount(0.5f);
        // Only the component is disabled while its object stays active; that alone must keep it
        // out of the dump.
        AddImage(panel, "Hidden").SetEnabled(false);
        AddButton(otp.gameObject(), "SubmitOtp", "Submit");
        // Zero alpha on the parent hides the button below it, though both stay active and can
        // still be found by name.
        faded.AddComponent<CanvasGroup>().alpha = 0;
        AddButton(faded, "Invisible", "Invisible");
    }
};

}  // namespace

TEST_F(DumpFixture, ShowsVisibleElementsWithTheirState) {
    // The whole dump is compared, so the order of creation, two blanks per level and every
    // omission count: the hidden view, the faded group and the disabled image must leave no line.
    const std::string expected =
        "Canvas Canvas\n"
        "  View AuthPanel [Visible]\n"
        "    Text Title \"Welcome\"\n"
        "    Input Phone \"\" placeholder \"Phone number\"\n"
        "    Input Secret \"*******\" (password)\n"
        "    Button LoginButton \"Sign In\"\n"
        "    Button ResendButton \"Resend\" (disabled)\n"
        "    Toggle Male on \"Male\"\n"
        "    Image Progress fill=0.50\n";
    EXPECT_EQ(DumpVisibleUI(), expected);
    EXPECT_EQ(DumpVisibleUI().find("hunter2"), std::string::npos);
}

TEST_F(DumpFixture, ViewsAppearWhileShowingAndHidingOnly) {
    otp.deactivateOnHide = false;  // hidden but active: the view state alone must hide it
    otp.gameObject().SetActive(true);
    EXPECT_EQ(DumpVisibleUI().find("SubmitOtp"), std::string::npos);
    // No frame runs between Show and the dump, so a view counts as visible from the moment it
    // starts to show.
    otp.Show();
    EXPECT_NE(DumpVisibleUI().find("  View OtpPanel [Showing]\n    Button SubmitOtp \"Submit\"\n"),
              std::string::npos);
    engine.Advance(0.25);
    otp.Hide();
    EXPECT_NE(DumpVisibleUI().find("View OtpPanel [Hiding]"), std::string::npos);
    // Two more frames finish the hiding. As deactivateOnHide is off, the view state has to keep
    // the panel out.
    engine.Advance(0.25);
    EXPECT_EQ(DumpVisibleUI().find("OtpPanel"), std::string::npos);
}

TEST_F(DumpFixture, PopupsAreDumpedAfterTheScene) {
    PopupTemplates::Register("Basic Popup", [](GameObject& root, UIPopup&) {
        AddText(root, "Title", "");
        AddText(root, "Message", "");
        AddButton(root, "OkButton", "OK");
    });
    UIPopup* popup = UIPopup::Create("Basic Popup");
    ASSERT_NE(popup, nullptr);
    popup->SetTitle("Failed!");
    // InstantShow skips the animation, so the popup is Visible without a frame being run.
    popup->InstantShow();
    const std::string dump = DumpVisibleUI();
    const std::string popupPart =
        "Canvas PopupCanvas\n"
        "  Popup \"Basic Popup\" [Visible]\n"
        "    Text Title \"Failed!\"\n"
        "    Text Message \"\"\n"
        "    Button OkButton \"OK\"\n";
    // Guards the subtraction below: with a shorter dump the unsigned difference would wrap round
    // and substr would throw.
    ASSERT_GE(dump.size(), popupPart.size());
    EXPECT_EQ(dump.substr(dump.size() - popupPart.size()), popupPart);
    // Templates are registered through static calls, not in the fixture, so the test removes its
    // own.
    PopupTemplates::Clear();
}

TEST_F(DumpFixture, FindsByNameOrPathVisibleFirst) {
    // A second "LoginButton" inside the hidden view must lose against the visible one.
    AddButton(otp.gameObject(), "LoginButton", "Other");
    Button* byName = FindUIElement<Button>("LoginButton");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->labelText(), "Sign In");
    EXPECT_EQ(PathOf(byName->gameObject()), "Canvas/AuthPanel/LoginButton");

    // A path may start at the canvas or at any later ancestor, as long as it ends at the element.
    EXPECT_EQ(FindUIElement<Button>("Canvas/AuthPanel/LoginButton"), byName);
    EXPECT_EQ(FindUIElement<Button>("AuthPanel/LoginButton"), byName);
    EXPECT_EQ(FindUIElement<Button>("uthPanel/LoginButton"), nullptr);  // whole names only
    EXPECT_EQ(FindUIElement<Button>("Nothing"), nullptr);
    // An object of this name exists, but it carries no Toggle, so the type decides.
    EXPECT_EQ(FindUIElement<Toggle>("LoginButton"), nullptr);

    // Inactive objects are not found; hidden-but-active ones are found after visible ones.
    EXPECT_EQ(FindUIObject("SubmitOtp"), nullptr);
    // Being found does not mean being seen: the faded button is active, so callers have to ask
    // IsVisible as well.
    EXPECT_NE(FindUIObject("Invisible"), nullptr);
    EXPECT_FALSE(IsVisible(*FindUIObject("Invisible")));
}

// A list from templates: the containers show as groups, names with blanks in quotes, so
// that a path copied from the dump finds the element it names.
TEST_F(DumpFixture, ListContainersAppearAsParentsAndNamesWithBlanksAreQuoted) {
    GameObject& list = CreateUIObject("DayList", &auth.gameObject());
    for (const char* day : {"Day 1", "Day 2"}) {
        // Both rows get the same name on purpose, so a path through DayItem fits two parents and
        // only its last part tells them apart.
        GameObject& item = CreateUIObject("DayItem", &list);
        GameObject& halls = CreateUIObject("Halls", &item);
        AddToggle(halls, std::string("Padma Hall ") + day, "Padma", false);
    }
    CreateUIObject("EmptyGroup", &auth.gameObject());  // nothing below: not listed
    const std::string dump = DumpVisibleUI();
    const std::string expected =
        "    Group DayList\n"
        "      Group DayItem\n"
        "        Group Halls\n"
        "          Toggle \"Padma Hall Day 1\" off \"Padma\"\n"
        "      Group DayItem\n"
        "        Group Halls\n"
        "          Toggle \"Padma Hall Day 2\" off \"Padma\"\n";
    // Searched for, not compared whole, because the fixture's other elements are in the dump as
    // well.
    EXPECT_NE(dump.find(expected), std::string::npos) << dump;
    EXPECT_EQ(dump.find("EmptyGroup"), std::string::npos) << dump;
    // The path as the dump's indentation reads it.
    std::vector<Toggle*> second = FindUIElements<Toggle>("DayList/DayItem/Halls/Padma Hall Day 2");
    // Only the second DayItem holds this toggle, so a search that settled on the first row would
    // come back empty.
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(FindUIElements<Toggle>("DayItem/Halls/Padma Hall Day 1").size(), 1u);
}
