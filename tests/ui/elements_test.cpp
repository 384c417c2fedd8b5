// UI elements: taps, toggles and groups, typing, text estimates and rectangle math.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"
#include "support/case_name.h"

using namespace Expo::Platform;
using namespace Expo::Platform::UI;

namespace {

// Drives buttons, toggles, inputs, texts and layout directly from code and reads back their state,
// the calls their listeners get and the dump. Each fixture test has its own engine and canvas and
// builds its objects under the canvas root; the parameterised suites add a table of cases to that.
// Only the toggle group's start rule advances the engine, the other checks rely on calls taking
// effect at once. The screen size is set through static calls and not held by the fixture, so a
// test that changes it has to put it back.
struct UIFixture : ::testing::Test {
    Engine engine{nullptr, EngineOptions{.frameStep = 0.125}};
    Canvas& canvas = CreateCanvas();
    GameObject& root = canvas.gameObject();
};

}  // namespace

// ---- buttons ----

struct TapCase {
    // Names the case both in the generated test name and in the failure messages.
    const char* what;
    bool interactable;
    bool parentActive;
    bool groupInteractable;
    bool componentEnabled;
    // Expected for both routes, the direct click and the pointer click.
    bool fires;
};

class ButtonTap : public UIFixture, public ::testing::WithParamInterface<TapCase> {};

TEST_P(ButtonTap, FiresOnlyWhenEverythingAllowsIt) {
    const TapCase& c = GetParam();
    GameObject& panel = CreateUIObject("Panel", &root);
    // The group sits on the parent, so its flag has to reach the button from above.
    panel.AddComponent<CanvasGroup>().interactable = c.groupInteractable;
    Button& button = AddButton(panel, "LoginButton", "Sign In");
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    button.interactable = c.interactable;
    button.SetEnabled(c.componentEnabled);
    panel.SetActive(c.parentActive);

    EXPECT_EQ(button.Click(), c.fires) << c.what;
    EXPECT_EQ(SendPointerClick(button.gameObject()), c.fires) << c.what;
    // Each route that fires raises the event once, which makes two in all; a refused click must
    // not reach the listener.
    EXPECT_EQ(clicks, c.fires ? 2 : 0) << c.what;
}

// One case allows everything and each of the others turns off a single flag, so a failure points
// at one rule.
INSTANTIATE_TEST_SUITE_P(Cases, ButtonTap,
                         ::testing::Values(TapCase{"all allowed", true, true, true, true, true},
                                           TapCase{"not interactable", false, true, true, true, false},
                                           TapCase{"parent inactive", true, false, true, true, false},
                                           TapCase{"group not interactable", true, true, false, true, false},
                                           TapCase{"component disabled", true, true, true, false, false}),
                         [](const auto& info) { return TestSupport::CaseName(info.param.what, info.index); });

TEST_F(UIFixture, ButtonLabelIsTheChildTextAndListenersCanBeCleared) {
    Button& button = AddButton(root, "OK", "OK");
    ASSERT_NE(button.label(), nullptr);
    EXPECT_EQ(button.labelText(), "OK");
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    button.onClick.Clear();
    // The result tells that the click was taken, not that anybody listened: it stays true with no
    // listener left.
    EXPECT_TRUE(button.Click());
    EXPECT_EQ(clicks, 0);
}

// blocksRaycasts concerns the pointer route only. SendPointerClick is refused, while Click goes
// straight to the button and still succeeds.
TEST_F(UIFixture, RaycastBlockingOffLetsTapsThroughButNotDirectClicks) {
    GameObject& panel = CreateUIObject("Panel", &root);
    panel.AddComponent<CanvasGroup>().blocksRaycasts = false;
    Button& button = AddButton(panel, "B", "B");
    EXPECT_FALSE(SendPointerClick(button.gameObject()));
    EXPECT_TRUE(button.Click());
}

TEST_F(UIFixture, AGroupTableSlotHidesItsEntryFromTheDumpAndFromTaps) {
    // One table holds the shown flags of several groups, and each group reads the slot it was
    // given. Two slots are made, 0 and 1.
    auto table = std::make_shared<GroupTable>(2);
    std::vector<Button*> buttons;
    for (std::uint32_t slot = 0; slot < 2; ++slot) {
        GameObject& entry = CreateUIObject("Entry" + std::to_string(slot), &root);
        CanvasGroup& group = entry.AddComponent<CanvasGroup>();
        group.table = table;
        group.tableSlot = slot;
        buttons.push_back(&AddButton(entry, "Pick", "Pick " + std::to_string(slot)));
    }
    // This one write hides the second entry, without touching its object, its group or its button.
    table->SetShown(1, false);
    table->SetShown(7, false);  // out of range: ignored
    const std::string dump = DumpVisibleUI();
    EXPECT_NE(dump.find("Pick 0"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("Pick 1"), std::string::npos) << dump;
    EXPECT_TRUE(SendPointerClick(buttons[0]->gameObject()));
    EXPECT_FALSE(SendPointerClick(buttons[1]->gameObject()));
    // The button's own interactable flag was never changed; the hidden slot alone makes it report
    // false.
    EXPECT_FALSE(buttons[1]->IsInteractable());

    table->SetShown(1, true);
    EXPECT_NE(DumpVisibleUI().find("Pick 1"), std::string::npos);
    EXPECT_TRUE(SendPointerClick(buttons[1]->gameObject()));
}

// ---- toggles ----

struct ToggleGroupFixture : UIFixture {
    // Declared before the toggles because each of them is handed its address. A starts on, so the
    // group begins with exactly one member on.
    ToggleGroup& group = CreateUIObject("Zones", &root).AddComponent<ToggleGroup>();
    Toggle& a = AddToggle(group.gameObject(), "A", "A", true, &group);
    Toggle& b = AddToggle(group.gameObject(), "B", "B", false, &group);
    Toggle& c = AddToggle(group.gameObject(), "C", "C", false, &group);
    // Shared by the three toggles, so it keeps the order of notifications across them, for example
    // A- before B+.
    std::vector<std::string> journal;

    ToggleGroupFixture() {
        for (Toggle* t : {&a, &b, &c}) {
            // The listeners come after the toggles are built, so A starting on leaves no entry and
            // the journal begins empty. The pointer t is captured by value since the loop variable
            // ends with each round.
            t->onValueChanged.AddListener(
                [this, t](bool on) { journal.push_back(t->name() + (on ? "+" : "-")); });
        }
    }
};

TEST_F(ToggleGroupFixture, SwitchingOneOnSwitchesTheOthersOffFirst) {
    EXPECT_TRUE(b.Tap());
    EXPECT_FALSE(a.isOn());
    EXPECT_TRUE(b.isOn());
    EXPECT_EQ(journal, (std::vector<std::string>{"A-", "B+"}));
    // Setting from code follows the same group rule as a tap: B goes off and only C is left.
    c.SetIsOn(true);
    EXPECT_EQ(group.ActiveToggles(), (std::vector<Toggle*>{&c}));
}

TEST_F(ToggleGroupFixture, TheLastOneOnStaysOnUnlessSwitchOffIsAllowed) {
    EXPECT_TRUE(a.Tap());  // the tap is taken, but the group keeps it on
    EXPECT_TRUE(a.isOn());
    // Code cannot switch the last one off either, and neither refused attempt may notify a
    // listener.
    a.SetIsOn(false);
    EXPECT_TRUE(a.isOn());
    EXPECT_TRUE(journal.empty());

    // With the rule lifted, the very same tap switches A off and gives the journal its first
    // entry.
    group.allowSwitchOff = true;
    EXPECT_TRUE(a.Tap());
    EXPECT_FALSE(a.isOn());
    EXPECT_FALSE(group.AnyTogglesOn());
    EXPECT_EQ(journal, (std::vector<std::string>{"A-"}));
}

TEST_F(ToggleGroupFixture, WithoutNotifyKeepsTheGroupRuleButRaisesNothing) {
    // Silence covers the whole group: A is switched off as a side effect and its listener is not
    // called either.
    c.SetIsOnWithoutNotify(true);
    EXPECT_FALSE(a.isOn());
    EXPECT_TRUE(c.isOn());
    EXPECT_TRUE(journal.empty());
}

TEST_F(ToggleGroupFixture, InactiveMembersTakeNoPart) {
    a.gameObject().SetActive(false);
    // While A is inactive the group does not count it, so A and B can both be on for a time.
    b.SetIsOn(true);
    EXPECT_TRUE(a.isOn());           // untouched while inactive
    a.gameObject().SetActive(true);  // coming back on switches the other one off
    EXPECT_FALSE(b.isOn());
    EXPECT_TRUE(a.isOn());
}

TEST_F(ToggleGroupFixture, SetAllTogglesOffAndTheStartRule) {
    // Works although allowSwitchOff was not set here, so it gets past the rule that refuses to
    // switch off the last toggle.
    group.SetAllTogglesOff();
    EXPECT_FALSE(group.AnyTogglesOn());
    EXPECT_EQ(journal, (std::vector<std::string>{"A-"}));
    engine.Advance(0.125);  // the group's start turns its first member on
    EXPECT_TRUE(a.isOn());
}

TEST_F(UIFixture, ToggleWithoutGroupFlipsAndHonoursInteractable) {
    Toggle& t = AddToggle(root, "Walk", "", false);
    int changes = 0;
    t.onValueChanged.AddListener([&](bool) { ++changes; });
    EXPECT_TRUE(t.Tap());
    EXPECT_TRUE(t.isOn());
    EXPECT_TRUE(t.Tap());
    EXPECT_FALSE(t.isOn());
    t.interactable = false;
    EXPECT_FALSE(t.Tap());
    EXPECT_FALSE(t.isOn());
    // Two taps were taken and one refused, and the refused one must not be counted.
    EXPECT_EQ(changes, 2);
}

// ---- inputs ----

TEST_F(UIFixture, TypingRaisesOneChangePerCharacterAndOneEndOfEdit) {
    InputField& input = AddInputField(root, "Phone", ContentType::IntegerNumber);
    std::vector<std::string> changes;
    std::vector<std::string> ends;
    input.onValueChanged.AddListener([&](std::string t) { changes.push_back(t); });
    input.onEndEdit.AddListener([&](std::string t) { ends.push_back(t); });

    // The x is refused by the integer filter and raises no change, so four typed characters give
    // three changes and one end of edit with the final text.
    EXPECT_TRUE(input.Type("01x7"));
    EXPECT_EQ(input.text(), "017");
    EXPECT_EQ(changes, (std::vector<std::string>{"0", "01", "017"}));
    EXPECT_EQ(ends, (std::vector<std::string>{"017"}));
    EXPECT_EQ(input.textComponent->text(), "017");

    // A refused Type must raise neither event, so both lists keep their earlier sizes.
    input.interactable = false;
    EXPECT_FALSE(input.Type("9"));
    EXPECT_EQ(changes.size(), 3u);
    EXPECT_EQ(ends.size(), 1u);
}

TEST_F(UIFixture, SetTextNotifiesOnceAndWithoutNotifyStaysQuiet) {
    InputField& input = AddInputField(root, "Name");
    int changes = 0;
    input.onValueChanged.AddListener([&](std::string) { ++changes; });
    input.SetText("Ann");
    input.SetText("Ann");  // no change, no notification
    // Empties the field without an event: the count stays at 1, yet the placeholder must come
    // back.
    input.SetTextWithoutNotify("");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(input.text(), "");
    EXPECT_TRUE(input.placeholder->enabled());
}

// A limit of 0 means no limit. The text field is what the input keeps, shown is what it displays;
// they differ for the masked types.
struct FilterCase {
    ContentType type;
    int limit;
    const char* typed;
    const char* text;
    const char* shown;
};

class InputFilter : public UIFixture, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(InputFilter, AcceptsOnlyWhatTheContentTypeAllows) {
    const FilterCase& c = GetParam();
    InputField& input = AddInputField(root, "In", c.type);
    input.characterLimit = c.limit;
    input.Type(c.typed);
    EXPECT_EQ(input.text(), c.text);
    EXPECT_EQ(input.displayText(), c.shown);
    // Text set from code goes through the same filter.
    input.SetText("");
    // The field was emptied just before because setting an equal text does nothing, which would
    // leave this route untested.
    input.SetText(c.typed);
    EXPECT_EQ(input.text(), c.text);
}

// A minus counts only in front (-12-3a gives -123), and a second point or @ is dropped. The limit
// counts accepted characters: 12a345 with limit 4 gives 1234, as the a uses up no place. Limits
// and masks go by characters, not bytes, so a two-byte letter counts once and gives one asterisk.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputFilter,
    ::testing::Values(FilterCase{ContentType::Standard, 0, "Hi there", "Hi there", "Hi there"},
                      FilterCase{ContentType::Standard, 3, "abcdef", "abc", "abc"},
                      FilterCase{ContentType::Standard, 2, "\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9",
                                 "\xC3\xA9\xC3\xA9"},
                      FilterCase{ContentType::IntegerNumber, 0, "-12-3a", "-123", "-123"},
                      FilterCase{ContentType::DecimalNumber, 0, "1.2.3", "1.23", "1.23"},
                      FilterCase{ContentType::EmailAddress, 0, "a b@c@d.e", "ab@cd.e", "ab@cd.e"},
                      FilterCase{ContentType::Pin, 4, "12a345", "1234", "****"},
                      FilterCase{ContentType::Password, 0, "s3cr\xC3\xA9t", "s3cr\xC3\xA9t", "******"}),
    [](const auto& info) { return TestSupport::CaseName(info.param.typed, info.index); });

// ---- texts and rectangles ----

TEST(TextEstimate, PreferredWidthCountsVisibleCharactersOnly) {
    // The visible field is the count that sets the width: tags count nothing, loose angle brackets
    // count as text, a two-byte letter counts once, and of several lines the longest decides (ab
    // over abcd gives 4).
    struct Case {
        const char* text;
        std::size_t visible;
    } cases[] = {
        {"Hello", 5},     {"<b>Hello</b>", 5},      {"<color=#ff0000>Hi</color> you", 6},
        {"a < b > c", 9}, {"\xC3\xA9t\xC3\xA9", 3}, {"ab\nabcd", 4},
    };
    for (const Case& c : cases) {
        // Width is characters times font size times the factor, so Hello at size 20 gives 5 * 20 *
        // kCharacterWidthFactor.
        EXPECT_FLOAT_EQ(Text::PreferredWidthOf(c.text, 20.f),
                        static_cast<float>(c.visible) * 20.f * Text::kCharacterWidthFactor)
            << c.text;
    }
    EXPECT_EQ(Text::StripMarkup("<b>bold</b> <i>x</i>"), "bold x");
}

TEST_F(UIFixture, RectangleSizesFollowAnchorsAndOffsets) {
    Screen::SetSize(1080, 1920);
    EXPECT_FLOAT_EQ(canvas.GetComponent<RectTransform>()->width(), 1080.f);
    RectTransform& panel = *CreateUIObject("Panel", &root).GetComponent<RectTransform>();
    // Stretched to the parent, the panel's offsets become insets: the width is 1080 - 10 - 30 =
    // 1040 and the height 1920 - 20 - 40 = 1860.
    panel.Stretch();
    panel.SetOffsetMin({10, 20});
    panel.SetOffsetMax({-30, -40});
    EXPECT_FLOAT_EQ(panel.width(), 1040.f);
    EXPECT_FLOAT_EQ(panel.height(), 1860.f);
    // Local coordinates start at the parent's centre with y upwards: the left edge is -540 + 10 =
    // -530, the top edge 960 - 40 = 920.
    EXPECT_FLOAT_EQ(panel.LocalMin().x, -530.f);
    EXPECT_FLOAT_EQ(panel.LocalMax().y, 920.f);

    RectTransform& bubble = *CreateUIObject("Bubble", &panel.gameObject()).GetComponent<RectTransform>();
    bubble.SetSize({200, 50});
    // A 200 x 50 box centred on (100, -25) spans 0 to 200 across and -50 to 0 upwards, so it
    // touches the origin with its upper-left corner.
    bubble.SetLocalCenter({100, -25});
    EXPECT_FLOAT_EQ(bubble.LocalMin().x, 0.f);
    EXPECT_FLOAT_EQ(bubble.LocalMax().y, 0.f);
    // Moving the upper-right corner keeps the lower-left one.
    const Vector2 min = bubble.offsetMin();
    bubble.SetOffsetMax(bubble.offsetMax() + Vector2(30, 10));
    EXPECT_FLOAT_EQ(bubble.width(), 230.f);
    EXPECT_FLOAT_EQ(bubble.height(), 60.f);
    EXPECT_EQ(bubble.offsetMin(), min);

    // Sizes follow the new screen while the insets stay: 720 - 40 = 680.
    Screen::SetSize(720, 1280);
    EXPECT_FLOAT_EQ(panel.width(), 680.f);
    // Later tests in the same process count on this size, such as the next one with its halves of
    // 540 and 960.
    Screen::SetSize(1080, 1920);
}

TEST_F(UIFixture, LayoutChildPlacementFromTheTopLeft) {
    RectTransform& child = *CreateUIObject("Cell", &root).GetComponent<RectTransform>();
    // Axis 0 runs from the left edge and axis 1 down from the top, each call giving a position and
    // a size. Hence 20 on axis 1 is taken off the top edge at 960.
    LayoutGroup::SetChildAlongAxis(child, 0, 10, 100);
    LayoutGroup::SetChildAlongAxis(child, 1, 20, 50);
    EXPECT_FLOAT_EQ(child.width(), 100.f);
    EXPECT_FLOAT_EQ(child.LocalMin().x, -540.f + 10.f);
    EXPECT_FLOAT_EQ(child.LocalMax().y, 960.f - 20.f);
}

// ---- click routing and layout hooks ----

namespace {

// Records the click counts it is sent, as a double-click router would read them.
class ClickCounter : public Selectable {
public:
    std::vector<int> counts;
    bool OnPointerClick(const PointerEventData& data) override {
        // The override has to check this itself; the test switches interactable off and expects
        // the click to be refused and not recorded.
        if (!IsInteractable()) {
            return false;
        }
        counts.push_back(data.clickCount);
        return true;
    }
    std::string_view Kind() const override { return "Router"; }
};

// Notes each layout step as "<name>:<step>".
class StepLog : public LayoutGroup {
public:
    explicit StepLog(std::vector<std::string>& journal) : m_journal(journal) {}
    void CalculateLayoutInputHorizontal() override { Note("inH"); }
    void SetLayoutHorizontal() override { Note("setH"); }
    void CalculateLayoutInputVertical() override { Note("inV"); }
    void SetLayoutVertical() override { Note("setV"); }

private:
    void Note(const char* step) { m_journal.push_back(name() + ":" + step); }
    std::vector<std::string>& m_journal;
};

}  // namespace

TEST_F(UIFixture, TapsCarryTheirClickCountToCustomSelectables) {
    ClickCounter& router = CreateUIObject("Splash", &root).AddComponent<ClickCounter>();
    EXPECT_TRUE(SendPointerClick(router.gameObject(), {.clickCount = 2}));
    EXPECT_TRUE(SendPointerClick(router.gameObject(), {.clickCount = 3}));
    router.interactable = false;
    EXPECT_FALSE(SendPointerClick(router.gameObject()));
    // The refused click left no entry, so only the two accepted counts are here, in order.
    EXPECT_EQ(router.counts, (std::vector<int>{2, 3}));
    EXPECT_FALSE(SendPointerClick(root));  // nothing selectable there
}

TEST_F(UIFixture, ForcedLayoutSizesInnerGroupsFirstAndPlacesOuterGroupsFirst) {
    std::vector<std::string> journal;
    GameObject& outer = CreateUIObject("Outer", &root);
    GameObject& inner = CreateUIObject("Inner", &outer);
    outer.AddComponent<StepLog>(journal);
    inner.AddComponent<StepLog>(journal);
    // Three children, one inactive: placement sees two, child counts see three.
    CreateUIObject("A", &inner);
    CreateUIObject("B", &inner).SetActive(false);
    CreateUIObject("C", &inner);
    EXPECT_EQ(inner.GetComponent<StepLog>()->rectChildren().size(), 2u);
    EXPECT_EQ(inner.childCount(), 3u);

    // Drops any steps noted while the objects were being set up, so that only the forced pass is
    // compared.
    journal.clear();
    LayoutRebuilder::ForceRebuildLayoutImmediate(*outer.GetComponent<RectTransform>());
    // Inputs are gathered from the inside out because an outer group's size depends on its
    // content; placing goes from the outside in because the inner group needs its own rectangle
    // first. The horizontal axis is finished before the vertical one starts, so heights can depend
    // on final widths.
    EXPECT_EQ(journal, (std::vector<std::string>{"Inner:inH", "Outer:inH", "Outer:setH", "Inner:setH",
                                                 "Inner:inV", "Outer:inV", "Outer:setV", "Inner:setV"}));
}
