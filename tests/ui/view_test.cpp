// Views: the show/hide state machine over engine time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

using namespace Expo::Platform;
using namespace Expo::Platform::UI;

namespace {

// Frames of 1/8 s keep engine time exact in binary floating point.
struct ViewFixture : ::testing::Test {
    // Members are built in this order and destroyed in reverse, so the engine exists before the
    // canvas and view are created and outlives both. Keep it first.
    Engine engine{nullptr, EngineOptions{.frameStep = 0.125}};
    Canvas& canvas = CreateCanvas();
    UIView& view = AddView(canvas.gameObject(), "Panel");
    std::vector<std::string> journal;
    // State changes and the shown and hidden events all go into one journal, so a test can check
    // the order between the two kinds as well as the count of each.
    Subscription states =
        view.stateChanged.Subscribe([this](UIViewState s) { journal.push_back(std::string(ToString(s))); });
    Subscription onShown = view.shown.Subscribe([this] { journal.push_back("shown"); });
    Subscription onHidden = view.hidden.Subscribe([this] { journal.push_back("hidden"); });

    ViewFixture() {
        view.showDuration = 0.5f;
        view.hideDuration = 0.5f;
        // Each test starts from Hidden. The instant hide may itself raise events, so the journal
        // is cleared after it and holds only what the test body causes.
        view.InstantHide();
        journal.clear();
    }
};

}  // namespace

TEST_F(ViewFixture, ShowActivatesAndBecomesVisibleAfterItsDuration) {
    EXPECT_FALSE(view.gameObject().activeSelf());
    view.Show();
    EXPECT_TRUE(view.gameObject().activeSelf());
    EXPECT_EQ(view.state(), UIViewState::Showing);
    // Three frames of 0.125 s are 0.375 s of the 0.5 s show, so the visible amount is 0.375 / 0.5
    // = 0.75. The next frame reaches 0.5 s and ends the show.
    engine.Advance(0.375);
    EXPECT_EQ(view.state(), UIViewState::Showing);
    EXPECT_FLOAT_EQ(view.visibleAmount(), 0.75f);
    engine.Advance(0.125);
    EXPECT_EQ(view.state(), UIViewState::Visible);
    EXPECT_EQ(journal, (std::vector<std::string>{"Showing", "Visible", "shown"}));
    // Showing again changes nothing.
    view.Show();
    // A full second is twice the show duration, so a restarted show would have finished and added
    // entries to the three already there.
    engine.Advance(1.0);
    EXPECT_EQ(journal.size(), 3u);
}

TEST_F(ViewFixture, HideMidShowTurnsAroundFromWhereItIs) {
    view.Show();
    engine.Advance(0.25);  // half shown
    view.Hide();
    EXPECT_EQ(view.state(), UIViewState::Hiding);
    engine.Advance(0.125);
    EXPECT_EQ(view.state(), UIViewState::Hiding);
    EXPECT_TRUE(view.gameObject().activeSelf());
    engine.Advance(0.125);  // half of the hide duration covers the half-shown amount
    EXPECT_EQ(view.state(), UIViewState::Hidden);
    EXPECT_FALSE(view.gameObject().activeSelf());
    // The turn came before the show was complete, so neither "Visible" nor "shown" may appear.
    EXPECT_EQ(journal, (std::vector<std::string>{"Showing", "Hiding", "Hidden", "hidden"}));
}

TEST_F(ViewFixture, HideWhileHidingKeepsTheOriginalEnd) {
    view.InstantShow();
    journal.clear();
    view.Hide();
    engine.Advance(0.375);
    // This second call comes 0.375 s into a 0.5 s hide. If it restarted the hide, the end would
    // move to 0.875 s and the view would still be Hiding after the next frame.
    view.Hide();
    engine.Advance(0.125);
    EXPECT_EQ(view.state(), UIViewState::Hidden);
    EXPECT_EQ(journal, (std::vector<std::string>{"Hiding", "Hidden", "hidden"}));
}

TEST_F(ViewFixture, ShowMidHideComesBackWithoutPassingHidden) {
    view.InstantShow();
    journal.clear();
    view.Hide();
    engine.Advance(0.125);
    view.Show();
    engine.Advance(0.125);  // a quarter was lost, a quarter of the show brings it back
    EXPECT_EQ(view.state(), UIViewState::Visible);
    EXPECT_TRUE(view.gameObject().activeSelf());
    // "Hidden" and "hidden" must be absent, because the hide was reversed before it reached its
    // end.
    EXPECT_EQ(journal, (std::vector<std::string>{"Hiding", "Showing", "Visible", "shown"}));
}

TEST_F(ViewFixture, InstantShowAndHideActAtOnceWithEvents) {
    view.InstantShow();
    EXPECT_EQ(view.state(), UIViewState::Visible);
    EXPECT_TRUE(view.gameObject().activeInHierarchy());
    view.InstantHide();
    EXPECT_EQ(view.state(), UIViewState::Hidden);
    EXPECT_FALSE(view.gameObject().activeSelf());
    // No frame is run here, so all four entries come from inside the two calls, with each state
    // change ahead of its event.
    EXPECT_EQ(journal, (std::vector<std::string>{"Visible", "shown", "Hidden", "hidden"}));
}

TEST_F(ViewFixture, ZeroDurationsActImmediately) {
    // With a duration of zero the end state must be reached inside the call itself, since the
    // engine is not advanced between the calls and the checks.
    view.showDuration = 0;
    view.hideDuration = 0;
    view.Show();
    EXPECT_EQ(view.state(), UIViewState::Visible);
    view.Hide();
    EXPECT_EQ(view.state(), UIViewState::Hidden);
}

TEST_F(ViewFixture, KeptActiveWhenDeactivateOnHideIsOff) {
    view.deactivateOnHide = false;
    view.Show();
    view.Hide();
    // One second is well past the 0.5 s hide, so the state has settled and only the deactivation
    // is left out.
    engine.Advance(1.0);
    EXPECT_EQ(view.state(), UIViewState::Hidden);
    EXPECT_TRUE(view.gameObject().activeSelf());
}

TEST(ViewStart, ViewsBuiltStartHiddenAreHiddenAndInactiveUntilShown) {
    Engine engine{nullptr, EngineOptions{.frameStep = 0.125}};
    Templates::Register("Panel", [](GameObject& root) {
        root.AddComponent<RectTransform>();
        auto& view = root.AddComponent<UIView>();
        // The builder sets this after AddComponent has returned, so the view cannot act on it in
        // its constructor. It must have taken effect by the time Instantiate returns.
        view.startHidden = true;
        view.showDuration = 0.25f;
    });
    GameObject* panel = Instantiate("Panel");
    ASSERT_NE(panel, nullptr);
    UIView* view = panel->GetComponent<UIView>();
    EXPECT_EQ(view->state(), UIViewState::Hidden);
    EXPECT_FALSE(panel->activeSelf());

    // A view added outside a builder gets the same treatment from the helper.
    Canvas& canvas = CreateCanvas();
    UIView& direct = AddView(canvas.gameObject(), "Direct", true);
    EXPECT_EQ(direct.state(), UIViewState::Hidden);
    EXPECT_FALSE(direct.gameObject().activeSelf());

    // Show has to work on an inactive object and activate it at once. Two frames then cover the
    // 0.25 s set by the builder.
    view->Show();
    EXPECT_TRUE(panel->activeSelf());
    engine.Advance(0.25);
    EXPECT_EQ(view->state(), UIViewState::Visible);
}
