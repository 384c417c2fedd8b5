// The client's look: untouched UI objects get places, sizes and colours.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/ui.h"
#include "scenes/SceneLook.h"

using namespace Expo::Platform;
using namespace Expo::Platform::UI;
namespace Look = Expo::Scenes::SceneLook;

namespace {

// Builds UI objects without giving them places or colours, applies the look to the root of the
// tree and checks the resulting rectangles, colours and hit tests. The fixture supplies a canvas
// with a panel that holds a row of two toggles and a button; the later tests add a holder of views
// and a popup. Rectangles are read only after the look is applied, and y grows upward, so a larger
// y means higher on the screen.
struct LookFixture : ::testing::Test {
    Engine engine{nullptr, EngineOptions{.frameStep = 0.125}};
    Canvas& canvas = CreateCanvas("Canvas");
    UIView& panel = AddView(canvas.gameObject(), "Panel");
    GameObject& row = CreateUIObject("Row", &panel.gameObject());
    Toggle& left = AddToggle(row, "Left", "Left", true);
    Toggle& right = AddToggle(row, "Right", "Right", false);
    Button& button = AddButton(panel.gameObject(), "Go", "Go");
    LookFixture() { Screen::SetSize(1080, 1920); }
};

TEST_F(LookFixture, RowsPlaceTheirChildrenSideBySideAndPanelsStackFromTheTop) {
    Look::Apply(canvas.gameObject());
    const ScreenRect a = ScreenRectOf(left.gameObject());
    const ScreenRect b = ScreenRectOf(right.gameObject());
    const ScreenRect r = ScreenRectOf(row);
    const ScreenRect g = ScreenRectOf(button.gameObject());
    EXPECT_LT(a.max.x, b.min.x) << a.min.x << ".." << a.max.x << " " << b.min.x << ".." << b.max.x;
    // The outer edges of the two toggles meet those of the row, so together with the gap checked
    // above they share its full width.
    EXPECT_NEAR(a.min.x, r.min.x, 0.5f);
    EXPECT_NEAR(b.max.x, r.max.x, 0.5f);
    EXPECT_GT(r.min.y, g.max.y);  // The row comes first, above the button.
    EXPECT_NEAR(g.size().y, 120.f, 0.5f);
    EXPECT_EQ(button.GetComponent<UI::Image>()->color, Look::kButton);
    EXPECT_EQ(button.label()->color, Look::kButtonText);
    EXPECT_EQ(left.label()->color, Look::kText);
}

TEST_F(LookFixture, AnObjectHoldingViewsStacksItsOtherChildrenAndLetsTheViewsFillIt) {
    // A holder with both kinds of children: the view is stretched over it, while the two buttons
    // are stacked as if the view were not there.
    GameObject& screens = CreateUIObject("Screens", &canvas.gameObject());
    UIView& first = AddView(screens, "First");
    Button& a = AddButton(screens, "A", "A");
    Button& b = AddButton(screens, "B", "B");
    Look::Apply(canvas.gameObject());
    EXPECT_EQ(ScreenRectOf(first.gameObject()).max, ScreenRectOf(screens).max);  // The view fills its holder.
    EXPECT_GT(ScreenRectOf(a.gameObject()).min.y, ScreenRectOf(b.gameObject()).max.y);  // A above B.
}

TEST_F(LookFixture, APopupGetsASheetThatCatchesTapsAndStacksItsParts) {
    // The template adds only a title and a button and no Image of its own, so the sheet checked
    // below does not come from it.
    PopupTemplates::Register("Look Popup", [](GameObject& root, UIPopup&) {
        AddText(root, "Title", "");
        AddButton(root, "OkButton", "OK");
    });
    UIPopup* popup = UIPopup::Create("Look Popup");
    ASSERT_NE(popup, nullptr);
    popup->SetTitle("Hello");
    popup->InstantShow();
    // Popups live under a canvas of their own, so applying the look to the fixture's canvas would
    // not reach them.
    Look::Apply(UIPopup::PopupCanvas());
    ASSERT_NE(popup->GetComponent<UI::Image>(), nullptr);
    EXPECT_EQ(popup->GetComponent<UI::Image>()->color, Look::kPopupSheet);
    const ScreenRect title = ScreenRectOf(popup->titleLabel->gameObject());
    const ScreenRect ok = ScreenRectOf(popup->GetButton(0)->gameObject());
    EXPECT_GT(title.min.y, ok.max.y);  // The title above the button.
    // A tap beside the button lands on the sheet, not on the scene's button behind it.
    EXPECT_EQ(SelectableAt({5, 5}), nullptr);
    // The point is inside the sheet but on no control: the raycast must stop at the popup itself,
    // which is why no selectable is found there.
    EXPECT_EQ(RaycastAt({5, 5}), &popup->gameObject());
    EXPECT_EQ(SelectableAt((ok.min + ok.max) * 0.5f), popup->GetButton(0));
    // The registry is static and outlives the fixture, so the name is removed to keep it out of
    // later tests.
    PopupTemplates::Remove("Look Popup");
}

}  // namespace
