/*
 * Exercises small UI and scene components on a simulated engine, with one shared fixture that
 * supplies a canvas and its root object. A test builds objects, adds the component under test,
 * wires its public fields and then drives it through setters, clicks or the device. Effects
 * asserted straight after AddComponent have to come from the component's creation; those that need
 * start-up or elapsed time are asserted only after engine.RunFrame or engine.Advance. The grid
 * layout is covered twice, by a table of shapes run through one parameterised body and by a
 * separate test of where the cells land.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AnimationController.h"
#include "app/AssignCamera.h"
#include "app/ChangeTextColorOnSelect.h"
#include "app/CustomClickRouter.h"
#include "app/CustomExtensions.h"
#include "app/ExitPopupScript.h"
#include "app/FPS.h"
#include "app/FlexibleGridLayout.h"
#include "app/HalfCanvasSpace.h"
#include "app/MenuButtonController.h"
#include "app/ToggleScript.h"
#include "platform/config.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "platform/world3d.h"
#include "support/case_name.h"
#include "support/scripted_engine_fixture.h"

namespace {

using namespace Expo::Platform;
namespace Core = Zelvo::Project::Scripts::Core;
namespace Splash = Zelvo::Project::Scripts::Splash;

class SmallComponents : public TestSupport::ScriptedEngineFixture {
protected:
    SmallComponents() : ScriptedEngineFixture("small_components_test.json", Config{}) {}
    // The screen size is global and outlives a test, and the half-canvas test changes it, so it is
    // put back here for whichever test runs next.
    ~SmallComponents() override { Screen::SetSize(1080, 1920); }

    // Members are initialised after the base class, so the fixture's engine already exists when
    // the canvas is created. The root reference below depends on canvas and has to stay after it.
    UI::Canvas& canvas = UI::CreateCanvas();
    GameObject& root = canvas.gameObject();
};

TEST_F(SmallComponents, ToggleScriptShowsTheImageOfTheStateWhileActive) {
    UI::Toggle& toggle = UI::AddToggle(root, "Music", "", true);
    GameObject& on = UI::CreateUIObject("On", &toggle.gameObject());
    GameObject& off = UI::CreateUIObject("Off", &toggle.gameObject());
    auto& script = toggle.gameObject().AddComponent<Zelvo::Project::Scripts::ToggleScript>();
    script.onStateImage = &on;
    script.offStateImage = &off;
    engine.RunFrame(0.02);  // Start applies the current state.
    EXPECT_TRUE(on.activeSelf());
    EXPECT_FALSE(off.activeSelf());

    // From here no frame is run: the images have to switch inside SetIsOn, through the toggle's
    // change notification.
    toggle.SetIsOn(false);
    EXPECT_FALSE(on.activeSelf());
    EXPECT_TRUE(off.activeSelf());

    // The toggle turns on while the script is disabled, so the images keep showing the off state
    // they had before.
    script.SetEnabled(false);
    toggle.SetIsOn(true);
    EXPECT_FALSE(on.activeSelf()) << "an inactive script does not follow";
    script.SetEnabled(true);
    // The toggle is already on here, so it goes off first; that makes the next SetIsOn(true) a
    // real change that the enabled script can hear.
    toggle.SetIsOn(false);
    toggle.SetIsOn(true);
    EXPECT_TRUE(on.activeSelf());
    EXPECT_FALSE(off.activeSelf());
}

TEST_F(SmallComponents, ChangeTextColorColoursBothKindsAndRestoresEachColour) {
    UI::Toggle& toggle = UI::AddToggle(root, "Zone", "", false);
    UI::Text& plain = UI::AddText(toggle.gameObject(), "Plain", "Halls");
    plain.color = Color::Red();
    UI::Text& pro = UI::AddText(toggle.gameObject(), "Pro", "Zone");
    pro.textKind = UI::TextKind::Pro;
    pro.color = Color::Blue();
    // Counts the notifications that reach a listener unrelated to the component, to prove later
    // that the component drops only its own subscription.
    int otherListener = 0;
    Subscription other = toggle.onValueChanged.Subscribe([&](bool) { ++otherListener; });

    auto& colours = toggle.gameObject().AddComponent<Core::ChangeTextColorOnSelect>();
    colours.selectedColor = Color::Green();
    // Both texts were added before the component, which collects them on creation and sorts them
    // by textKind. No frame has run at this point.
    EXPECT_EQ(colours.normalTextsList.size(), 1u);
    EXPECT_EQ(colours.tmpTextsList.size(), 1u);

    toggle.SetIsOn(true);
    EXPECT_EQ(plain.color, Color::Green());
    EXPECT_EQ(pro.color, Color::Green());
    toggle.SetIsOn(false);
    // The two texts started with different colours, so a single shared "normal" colour could not
    // pass; the original has to be kept for each text.
    EXPECT_EQ(plain.color, Color::Red());
    EXPECT_EQ(pro.color, Color::Blue());

    // Switching the object off and on makes the component let go of the toggle and take hold of it
    // again.
    toggle.gameObject().SetActive(false);
    toggle.gameObject().SetActive(true);
    toggle.SetIsOn(true);
    EXPECT_EQ(plain.color, Color::Green()) << "follows the toggle again once active";
    // The three calls are on, off and on again. Had the component cleared all the toggle's
    // listeners when it was deactivated, the count would have stopped at 2.
    EXPECT_EQ(otherListener, 3) << "other listeners of the toggle survive its deactivation";
}

TEST_F(SmallComponents, ChangeTextColorAppliesTheStateWhenCreated) {
    UI::Toggle& toggle = UI::AddToggle(root, "Zone", "", true);
    UI::Text& label = UI::AddText(toggle.gameObject(), "Label2", "x");
    label.color = Color::Red();
    // The toggle is already on and never changes in this test, so the colour can only come from
    // the component reading the state as it is created.
    toggle.gameObject().AddComponent<Core::ChangeTextColorOnSelect>();
    EXPECT_EQ(label.color, Color::Black()) << "black is the default selected colour";
}

TEST_F(SmallComponents, HalfCanvasSpaceTakesHalfTheScreenWidthRoundedDown) {
    // Integer division drops the half pixel: 1080 gives 540, 1081 also gives 540, and 3 gives 1.
    for (int width : {1080, 1081, 3}) {
        // The size has to be set before the component is added, because the width is taken at that
        // moment and no frame follows.
        Screen::SetSize(width, 1920);
        GameObject& panel = UI::CreateUIObject("Half", &root);
        panel.GetComponent<UI::RectTransform>()->SetSize({10.f, 77.f});
        panel.AddComponent<Core::HalfCanvasSpace>();
        EXPECT_FLOAT_EQ(panel.GetComponent<UI::RectTransform>()->width(), static_cast<float>(width / 2))
            << width;
        // Only the width is replaced; the height stays at the 77 set above.
        EXPECT_FLOAT_EQ(panel.GetComponent<UI::RectTransform>()->height(), 77.f);
    }
}

TEST_F(SmallComponents, FpsSettlesAtTheFrameRateItIsRunAt) {
    UI::Text& label = UI::AddText(root, "Fps", "");
    auto& fps = root.AddComponent<Core::FPS>();
    fps.fpsText = &label;
    engine.RunFrame(1.0 / 30);  // Start.
    std::vector<int> shown;
    for (int i = 0; i < 300; ++i) {
        engine.RunFrame(1.0 / 30);
        // One reading per frame is kept, so that the whole curve can be checked and not just where
        // it ends.
        shown.push_back(fps.fps());
    }
    EXPECT_GT(shown.front(), 30) << "a cold start reads high and comes down";
    for (std::size_t i = 1; i < shown.size(); ++i) {
        // At a steady frame time the reading may hold or fall but never rise, which rules out
        // jitter and undershoot followed by recovery. ASSERT stops at the first bad frame instead
        // of reporting hundreds.
        ASSERT_LE(shown[i], shown[i - 1]) << "at frame " << i;
    }
    EXPECT_TRUE(label.text() == "30 fps" || label.text() == "29 fps") << label.text();

    // From a slower rate it climbs towards 30 and, truncated, may stay at 29.
    for (int i = 0; i < 200; ++i) {
        engine.RunFrame(1.0 / 20);
    }
    // The reading comes down to 20 from about 30, so what is left of the difference lies above 20
    // and truncates to exactly 20.
    EXPECT_EQ(label.text(), "20 fps");
    for (int i = 0; i < 300; ++i) {
        engine.RunFrame(1.0 / 30);
        // Climbing from 20, the reading must not overshoot the real rate on any frame.
        ASSERT_LE(fps.fps(), 30);
    }
    EXPECT_TRUE(label.text() == "30 fps" || label.text() == "29 fps") << label.text();
}

TEST_F(SmallComponents, AssignCameraUsesTheMainCamera) {
    GameObject& cameraObject = GameObject::Create("Main Camera");
    cameraObject.SetTag("MainCamera");
    Camera& camera = cameraObject.AddComponent<Camera>();
    auto& assign = root.AddComponent<Core::AssignCamera>();
    // Adding the component is not enough; the canvas gets its camera in the first frame, by which
    // time the tagged camera has to exist.
    EXPECT_EQ(canvas.worldCamera(), nullptr);
    engine.RunFrame(0.02);
    EXPECT_EQ(canvas.worldCamera(), &camera);
    EXPECT_EQ(assign._mCamera.get(), &camera);
}

TEST_F(SmallComponents, AnimationControllerDrivesTheWalkParameter) {
    GameObject& avatar = GameObject::Create("Avatar");
    Animator& animator = avatar.AddComponent<Animator>();
    animator.AddParameter("walk", AnimatorParameterType::Bool);  // As the avatar's controller declares it.
    auto& controller = avatar.AddComponent<Core::AnimationController>();
    controller.characterAnimator = &animator;
    // Walk writes the animator parameter at once, so no frame is needed between the call and the
    // check.
    controller.Walk(true);
    EXPECT_TRUE(animator.GetBool("walk"));
    controller.Walk(false);
    EXPECT_FALSE(animator.GetBool("walk"));
}

TEST_F(SmallComponents, ClickRouterTellsDoubleTapsFromOthers) {
    GameObject& go = UI::CreateUIObject("Skip", &root);
    auto& router = go.AddComponent<Splash::CustomClickRouter>();
    std::vector<std::string> raised;
    Subscription a = router.OnClick.Subscribe([&] { raised.push_back("click"); });
    Subscription b = router.OnDoubleClick.Subscribe([&] { raised.push_back("double"); });
    // Only a click count of exactly 2 is a double tap. A count of 3 is reported as an ordinary
    // click, hence "click", "double", "click".
    for (int count : {1, 2, 3}) {
        EXPECT_TRUE(UI::SendPointerClick(go, UI::PointerEventData{count}));
    }
    EXPECT_EQ(raised, (std::vector<std::string>{"click", "double", "click"}));
    router.interactable = false;
    // A router that is not interactable does not handle the click at all, which the false return
    // tells the sender, and neither event is raised.
    EXPECT_FALSE(UI::SendPointerClick(go, UI::PointerEventData{1}));
    EXPECT_EQ(raised.size(), 3u);
}

TEST_F(SmallComponents, GetOrAddComponentAddsOnlyWhenMissing) {
    GameObject& go = GameObject::Create("x");
    UI::Text& first = Splash::CustomExtensions::GetOrAddComponent<UI::Text>(go);
    UI::Text& again = Splash::CustomExtensions::GetOrAddComponent<UI::Text>(go);
    // Addresses are compared, since a second text with equal contents would also look right; the
    // count below confirms that nothing extra was attached.
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(go.GetComponents<UI::Text>().size(), 1u);
}

TEST_F(SmallComponents, ExitPopupOpensOnBackKeyAndYesQuitsHalfASecondLater) {
    UI::UIView& view = UI::AddView(root, "ExitPopup", true);
    // On an object that stays active: the hidden view's own object is switched off.
    auto& exit = root.AddComponent<Core::ExitPopupScript>();
    exit.exitPopUp = &view;
    engine.RunFrame(0.02);
    // The view was created visible, and the script hides it in its first frame.
    EXPECT_TRUE(view.isHidden());

    // The press becomes visible to scripts at the next BeginFrame, so the order is press, begin
    // the device frame, run the engine frame.
    device.PressBackKey();
    device.BeginFrame();
    engine.RunFrame(0.02);
    device.BeginFrame();  // The key is down for that one frame only.
    EXPECT_TRUE(view.isShowing());
    // Gives the show animation time to finish before the popup is asked to close.
    engine.Advance(1.0);
    exit.OnNoButtonClick();
    engine.Advance(1.0);
    EXPECT_TRUE(view.isHidden());
    EXPECT_FALSE(device.QuitRequested());

    exit.ShowExitPopup();
    engine.Advance(1.0);
    exit.OnYesButtonClick();
    // Quitting waits half a second: 0.4 s is still too early, and 0.4 + 0.2 = 0.6 s is past it.
    engine.Advance(0.4);
    EXPECT_FALSE(device.QuitRequested());
    engine.Advance(0.2);
    EXPECT_TRUE(device.QuitRequested());
}

TEST_F(SmallComponents, SliderMenuBackdropCatchesTapsOnlyWhileOpen) {
    UI::UIView& menu = UI::AddView(root, "SliderMenu", true);
    UI::Image& backdrop = UI::AddImage(root, "InvisibleButton");
    backdrop.raycastTarget = false;
    auto& controller = root.AddComponent<Core::MenuButtonController>();
    controller.sliderMenu = &menu;
    controller.invisibleButton = &backdrop;
    engine.RunFrame(0.02);

    controller.ShowSliderMenu();
    // The menu counts as showing and the backdrop takes taps as soon as the call returns, without
    // waiting for the animation.
    EXPECT_TRUE(menu.isShowing());
    EXPECT_TRUE(backdrop.raycastTarget);
    engine.Advance(1.0);
    controller.HideSliderMenu();
    // The menu is still animating out, yet the backdrop has already stopped catching taps, so it
    // cannot block the screen during the animation.
    EXPECT_TRUE(menu.isHiding());
    EXPECT_FALSE(backdrop.raycastTarget);
    controller.OnExitButtonClicked();
    // Unlike the exit popup, this button quits at once, with no time advanced in between.
    EXPECT_TRUE(device.QuitRequested());
}

// ---- grid layout

struct GridCase {
    Core::FitType fit;
    int rows, columns;  // Set before the layout.
    // Active children come first and the inactive ones after them; both kinds count towards the
    // shape.
    int children, inactive;
    bool fitX, fitY;
    // Expected state after the layout, which writes its results back into the same rows, columns
    // and cellSize fields that served as input.
    int wantRows, wantColumns;
    float wantCellX, wantCellY;
};

class GridLayout : public SmallComponents, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridLayout, ShapeAndCellSize) {
    const GridCase& c = GetParam();
    GameObject& container = UI::CreateUIObject("Grid", &root);
    container.GetComponent<UI::RectTransform>()->SetSize({1000.f, 600.f});
    auto& grid = container.AddComponent<Core::FlexibleGridLayout>();
    // Adding the component already ran one layout on the empty container and changed its fields,
    // so every input is set after that and not before.
    grid.fitType = c.fit;
    grid.rows = c.rows;
    grid.columns = c.columns;
    grid.fitX = c.fitX;
    grid.fitY = c.fitY;
    // An axis that is not fitted keeps its value from here, so an expected 50 or 40 in the table
    // means "left alone".
    grid.cellSize = {50.f, 40.f};
    grid.spacing = {10.f, 20.f};
    grid.padding = {30.f, 20.f, 15.f, 5.f};
    for (int i = 0; i < c.children + c.inactive; ++i) {
        GameObject& child = UI::CreateUIObject("Cell" + std::to_string(i), &container);
        child.SetActive(i < c.children);
    }
    // Runs the layout directly, so the results can be read without running a frame.
    grid.Rebuild();
    EXPECT_EQ(grid.rows, c.wantRows);
    EXPECT_EQ(grid.columns, c.wantColumns);
    EXPECT_NEAR(grid.cellSize.x, c.wantCellX, 1e-3);
    // For two rows the height is 600/2 - 20/2*1 - 20/2 = 300 - 10 - 10 = 280. Thirds are not exact
    // in floating point, hence the tolerance.
    EXPECT_NEAR(grid.cellSize.y, c.wantCellY, 1e-3);
}

// Container 1000 x 600, spacing (10, 20), padding left 30, right 20, top 15, bottom 5.
// Fitted width for n columns: 1000/n - 10/n*(n-1) - 50/n; height for n rows: 600/n - 20/n*(n-1) - 20/n.
INSTANTIATE_TEST_SUITE_P(
    Fits, GridLayout,
    ::testing::Values(
        // 5 children: a 3 x 3 square, then rows = ceil(5/3) = 2, columns = ceil(5/2) = 3.
        GridCase{Core::FitType::Uniform, 0, 0, 5, 0, false, false, 2, 3, 310.f, 280.f},
        // Width: the square gives 3 columns, then rows = 2; columns stay 3.
        GridCase{Core::FitType::Width, 0, 0, 5, 0, false, false, 2, 3, 310.f, 280.f},
        // Height: the square gives 3 rows, then columns = ceil(5/3) = 2.
        GridCase{Core::FitType::Height, 0, 0, 5, 0, false, false, 3, 2, 470.f, 180.f},
        // Fixed columns keep the fit flags as set: only x is fitted here.
        GridCase{Core::FitType::FixedColumns, 0, 4, 9, 0, true, false, 3, 4, 230.f, 40.f},
        GridCase{Core::FitType::FixedRows, 2, 0, 7, 0, false, true, 2, 4, 50.f, 280.f},
        // Inactive children count for the shape (4 children in all: 2 x 2).
        GridCase{Core::FitType::Uniform, 0, 0, 3, 1, false, false, 2, 2, 470.f, 280.f},
        // Nothing to divide by: the grid is left as it was.
        GridCase{Core::FitType::FixedColumns, 5, 0, 3, 0, true, true, 5, 0, 50.f, 40.f}),
    [](const auto& info) { return TestSupport::CaseName("fit", info.index); });

TEST_F(SmallComponents, GridPlacesActiveChildrenRowByRow) {
    GameObject& container = UI::CreateUIObject("Grid", &root);
    container.GetComponent<UI::RectTransform>()->SetSize({1000.f, 600.f});
    auto& grid = container.AddComponent<Core::FlexibleGridLayout>();
    grid.fitType = Core::FitType::FixedColumns;
    grid.columns = 2;
    grid.fitX = false;  // The first layout (uniform, no children yet) switched both on.
    grid.fitY = false;
    grid.cellSize = {100.f, 50.f};
    grid.spacing = {10.f, 20.f};
    grid.padding = {30.f, 0.f, 15.f, 0.f};
    std::vector<GameObject*> cells;
    for (int i = 0; i < 4; ++i) {
        cells.push_back(&UI::CreateUIObject("Cell" + std::to_string(i), &container));
    }
    cells[1]->SetActive(false);  // Skipped: the next active child takes its place.
    grid.Rebuild();

    // Expected positions from the container's top-left corner: (x, y) of the cell's top-left.
    const float want[3][2] = {{30.f, 15.f}, {140.f, 15.f}, {30.f, 85.f}};
    // Expected x is 30 + column * (100 + 10) and y is 15 + row * (50 + 20). The hidden cell 1
    // takes no slot, so cell 3 is the third one placed and starts row 1 at (30, 85).
    const GameObject* laidOut[3] = {cells[0], cells[2], cells[3]};
    for (int i = 0; i < 3; ++i) {
        const UI::RectTransform& rect = *laidOut[i]->GetComponent<UI::RectTransform>();
        EXPECT_FLOAT_EQ(rect.width(), 100.f);
        EXPECT_FLOAT_EQ(rect.height(), 50.f);
        // Centre relative to the container's centre: left edge at -500, top edge at +300.
        EXPECT_NEAR(rect.LocalCenter().x, -500.f + want[i][0] + 50.f, 1e-3) << i;
        // Local y points up while the expected offsets run down, so they are subtracted. For the
        // third cell the centre is 300 - 85 - 25 = 190.
        EXPECT_NEAR(rect.LocalCenter().y, 300.f - want[i][1] - 25.f, 1e-3) << i;
    }
}

}  // namespace
