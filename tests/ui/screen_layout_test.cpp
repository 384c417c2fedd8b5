// Screen rectangles, drawing order and the pointer hit test of the UI model.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/ui.h"

using namespace Expo::Platform;
using namespace Expo::Platform::UI;

namespace {

struct HitFixture : ::testing::Test {
    Engine engine{nullptr, EngineOptions{.frameStep = 0.125}};
    Canvas& canvas = CreateCanvas("Canvas");
    Button& below = AddButton(canvas.gameObject(), "Below", "Below");
    Button& above = AddButton(canvas.gameObject(), "Above", "Above");
    int belowTaps = 0;
    int aboveTaps = 0;

    HitFixture() {
        Screen::SetSize(1000, 1000);
        // Both 200 x 100 at the centre; "Above" comes later, so it is drawn on top.
        below.rectTransform().sizeDelta = {200, 100};
        above.rectTransform().sizeDelta = {200, 100};
        above.rectTransform().anchoredPosition = {100, 0};  // Overlaps the right half of "Below".
        below.onClick.AddListener([this] { ++belowTaps; });
        above.onClick.AddListener([this] { ++aboveTaps; });
    }
    ~HitFixture() override { Screen::SetSize(1080, 1920); }
};

TEST_F(HitFixture, RectanglesFollowAnchorsAndTheScreen) {
    const ScreenRect r = ScreenRectOf(above.gameObject());
    EXPECT_EQ(r.min, Vector2(500, 450));
    EXPECT_EQ(r.max, Vector2(700, 550));
    // The label fills nothing of its own: a 100 x 100 square at the button's centre.
    const ScreenRect label = ScreenRectOf(above.label()->gameObject());
    EXPECT_EQ(label.min, Vector2(550, 450));
    below.rectTransform().Stretch();
    EXPECT_EQ(ScreenRectOf(below.gameObject()).max, Vector2(1000, 1000));
}

TEST_F(HitFixture, TheTopmostElementTakesTheTapAndLabelsPassItToTheirButton) {
    EXPECT_TRUE(TapAt({420, 500}));  // Only "Below" is there.
    EXPECT_TRUE(TapAt({600, 500}));  // Both: "Above" is on top (its label is hit, the button takes it).
    EXPECT_FALSE(TapAt({50, 50}));   // Nothing.
    EXPECT_EQ(belowTaps, 1);
    EXPECT_EQ(aboveTaps, 1);
}

TEST_F(HitFixture, HiddenDisabledAndPassThroughElementsDoNotTakeTaps) {
    // One change at a time on the element on top, undone after.
    above.interactable = false;
    EXPECT_FALSE(TapAt({600, 500}));
    EXPECT_EQ(belowTaps + aboveTaps, 0);
    above.interactable = true;

    above.gameObject().SetActive(false);
    EXPECT_TRUE(TapAt({600, 500}));
    EXPECT_EQ(belowTaps, 1);
    above.gameObject().SetActive(true);

    CanvasGroup& group = above.gameObject().AddComponent<CanvasGroup>();
    group.blocksRaycasts = false;
    EXPECT_TRUE(TapAt({600, 500}));
    EXPECT_EQ(belowTaps, 2);
    group.blocksRaycasts = true;
    group.alpha = 0;
    EXPECT_TRUE(TapAt({600, 500}));
    EXPECT_EQ(belowTaps, 3);
    EXPECT_EQ(aboveTaps, 0);
}

TEST_F(HitFixture, CanvasesDrawBySortingOrderAndTheHigherOneTakesTheTap) {
    Canvas& top = CreateCanvas("Top");
    top.sortingOrder = 5;
    Button& cover = AddButton(top.gameObject(), "Cover", "Cover");
    cover.rectTransform().sizeDelta = {1000, 1000};
    canvas.sortingOrder = 1;
    const std::vector<Canvas*> order = CanvasesInDrawOrder();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order.front(), &canvas);
    EXPECT_EQ(SelectableAt({600, 500}), &cover);
    top.sortingOrder = 0;
    EXPECT_EQ(SelectableAt({600, 500}), &above);
}

TEST_F(HitFixture, ATapOnAnInputSelectsItAndATapOnNothingClearsTheSelection) {
    InputField& input = AddInputField(canvas.gameObject(), "Input");
    input.rectTransform().sizeDelta = {300, 80};
    input.rectTransform().anchoredPosition = {0, 300};
    EXPECT_TRUE(TapAt({500, 800}));
    EXPECT_EQ(EventSystem::currentSelectedGameObject(), &input.gameObject());
    EXPECT_FALSE(TapAt({10, 10}));
    EXPECT_EQ(EventSystem::currentSelectedGameObject(), nullptr);
}

}  // namespace
