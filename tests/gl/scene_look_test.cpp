// The client's look: untouched UI objects get places, sizes and colours.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/ui.h"
#include "scenes/SceneLook.h"

using namespace Expo::Platform;
using namespace Expo::Platform::UI;
namespace Look = Expo::Scenes::SceneLook;

namespace {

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
    EXPECT_NEAR(a.min.x, r.min.x, 0.5f);
    EXPECT_NEAR(b.max.x, r.max.x, 0.5f);
    EXPECT_GT(r.min.y, g.max.y);  // The row comes first, above the button.
    EXPECT_NEAR(g.size().y, 120.f, 0.5f);
    EXPECT_EQ(button.GetComponent<UI::Image>()->color, Look::kButton);
    EXPECT_EQ(button.label()->color, Look::kButtonText);
    EXPECT_EQ(left.label()->color, Look::kText);
}

}  // namespace
