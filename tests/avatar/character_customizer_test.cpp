// Showing and stepping variants: nullable and fixed lists, out-of-range indices, notifications.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "avatar/CharacterCustomizer.h"
#include "platform/engine.h"

using namespace Zelvo::Project::Scripts::Character_Customization_Scene;
using namespace Expo::Platform;

namespace {

// A model with an empty customizer and a counter for its change notification. Tests fill the hat
// list through Hats() and read the result back as a short string of shown objects.
struct CustomizerFixture : ::testing::Test {
    Engine engine;
    GameObject& model = GameObject::Create("Model");
    CharacterCustomizer& customizer = model.AddComponent<CharacterCustomizer>();
    int changes = 0;
    // The subscription is made once and stays for the whole test, so tests set changes back to 0
    // before the step they want to measure.
    Subscription counting = customizer.setUpChanged.Subscribe([this] { ++changes; });

    // Fills the hat list with n variants (objects under the model).
    void Hats(int n, bool nullable) {
        customizer.hats.nullable = nullable;
        for (int i = 0; i < n; ++i) {
            GameObject& o = GameObject::Create("Hat" + std::to_string(i), &model);
            // Adding items this way tells the customizer nothing: the active flags of the objects
            // and the active index are meaningful only after a first SetHat.
            customizer.hats.items.push_back(Item{&o, "Hat " + std::to_string(i)});
        }
    }
    // Which hat objects are shown, as "010".
    std::string Shown() const {
        std::string s;
        for (const Item& item : customizer.hats.items) {
            s += item.itemObject->activeSelf() ? '1' : '0';
        }
        return s;
    }
};

// One step: the kind of list, the starting index, the step value and the index expected
// afterwards. Index -1 stands for "no variant".
struct StepCase {
    bool nullable;
    std::int32_t from;
    std::int32_t indexType;
    std::int32_t to;
};

}  // namespace

TEST_F(CustomizerFixture, SteppingWalksTheListAsItsKindSays) {
    Hats(3, false);
    // With three variants, a nullable list has four stops and a fixed list three. Stepping forward
    // from 2 therefore gives -1 on the first and wraps to 0 on the second.
    const std::vector<StepCase> cases = {
        // nullable: none, 0, 1, 2, none
        {true, 2, 1, -1},
        {true, -1, 1, 0},
        {true, 0, 1, 1},
        {true, 0, -1, -1},
        {true, -1, -1, 2},
        {true, 2, -1, 1},
        // fixed: 0, 1, 2 and wrap around
        {false, 0, -1, 2},
        {false, 2, 1, 0},
        {false, 1, 1, 2},
        {false, 1, -1, 0},
    };
    for (const StepCase& c : cases) {
        // The same three objects serve both kinds; only the flag is switched, and it has to be set
        // before stepping.
        customizer.hats.nullable = c.nullable;
        customizer.SetHat(c.from);
        // SetHat has just raised a notification of its own, which must not count towards the step.
        changes = 0;
        customizer.NextPreviousHat(c.indexType);
        EXPECT_EQ(customizer.activeHatIndex, c.to)
            << (c.nullable ? "nullable" : "fixed") << " from " << c.from << " by " << c.indexType;
        std::string expected(3, '0');
        // For -1 the string stays "000": the index must not be used as a position.
        if (c.to >= 0) {
            expected[static_cast<std::size_t>(c.to)] = '1';
        }
        EXPECT_EQ(Shown(), expected);
        // A step notifies once, although it both hides the old variant and shows the new one.
        EXPECT_EQ(changes, 1);
    }
}

TEST_F(CustomizerFixture, StepValuesOtherThanOneAndMinusOneChangeNothing) {
    Hats(3, true);
    customizer.SetHat(1);
    changes = 0;
    // The step value is a direction and not a distance: 2 does not move two places, and 0 does not
    // refresh. The call is ignored without a notification.
    for (std::int32_t t : {0, 2, -2, 100}) {
        customizer.NextPreviousHat(t);
    }
    EXPECT_EQ(customizer.activeHatIndex, 1);
    EXPECT_EQ(Shown(), "010");
    EXPECT_EQ(changes, 0);
}

TEST_F(CustomizerFixture, SetterShowsExactlyTheChosenVariant) {
    Hats(3, true);
    customizer.SetHat(2);
    EXPECT_EQ(Shown(), "001");
    EXPECT_EQ(customizer.activeHatIndex, 2);
    customizer.SetHat(-1);
    EXPECT_EQ(Shown(), "000");
    EXPECT_EQ(customizer.activeHatIndex, -1);
    customizer.SetHat(0);
    EXPECT_EQ(Shown(), "100");
    // One notification for each of the three calls, including the one that chose nothing.
    EXPECT_EQ(changes, 3);
}

TEST_F(CustomizerFixture, OutOfRangeIndexHidesAllAndKeepsTheCurrentIndex) {
    Hats(3, false);
    customizer.SetHat(1);
    // 3 is the first index past the end, 7 lies well beyond it, and -2 is below the "no variant"
    // value.
    for (std::int32_t bad : {3, 7, -2}) {
        changes = 0;
        customizer.SetHat(bad);
        EXPECT_EQ(Shown(), "000") << bad;
        EXPECT_EQ(customizer.activeHatIndex, 1) << bad;
        EXPECT_EQ(changes, 1) << bad;  // raised even though nothing was chosen
    }
    // Stepping goes on from the kept index.
    customizer.NextPreviousHat(1);
    // The kept index is 1, so one step forward gives 2. The failed calls did not send the stepping
    // back to the start.
    EXPECT_EQ(customizer.activeHatIndex, 2);
    EXPECT_EQ(Shown(), "001");
}

TEST_F(CustomizerFixture, EmptyListsNeverCrashAndShowNothing) {
    for (bool nullable : {false, true}) {
        customizer.hats.nullable = nullable;
        // Index 0 already lies outside an empty list, so stepping starts from an invalid position
        // and must not touch items[0].
        customizer.activeHatIndex = 0;
        customizer.NextPreviousHat(1);
        customizer.NextPreviousHat(-1);
        customizer.SetHat(0);
        EXPECT_EQ(Shown(), "");
    }
}

TEST_F(CustomizerFixture, EveryCategoryHasItsOwnListAndIndex) {
    using C = CharacterCustomizer;
    using Call = std::function<void(C&, std::int32_t)>;
    // Describes a category by pointers to its members, so that one loop can test all ten. A setter
    // wired to the wrong list or index shows up as a mismatch below.
    struct Category {
        VariantList C::*list;
        std::int32_t C::*active;
        Call set;
        Call step;
    };
    const std::vector<Category> categories = {
        {&C::shirts, &C::activeShirtIndex, [](C& c, int i) { c.SetShirt(i); },
         [](C& c, int t) { c.NextPreviousShirt(t); }},
        {&C::pants, &C::activePantIndex, [](C& c, int i) { c.SetPant(i); },
         [](C& c, int t) { c.NextPreviousPant(t); }},
        {&C::hairs, &C::activeHairIndex, [](C& c, int i) { c.SetHair(i); },
         [](C& c, int t) { c.NextPreviousHairs(t); }},
        {&C::shoes, &C::activeShoeIndex, [](C& c, int i) { c.SetShoe(i); },
         [](C& c, int t) { c.NextPreviousShoes(t); }},
        {&C::hats, &C::activeHatIndex, [](C& c, int i) { c.SetHat(i); },
         [](C& c, int t) { c.NextPreviousHat(t); }},
        {&C::beard, &C::activeBeardIndex, [](C& c, int i) { c.SetBeard(i); },
         [](C& c, int t) { c.NextPreviousBeard(t); }},
        {&C::glasses, &C::activeGlassIndex, [](C& c, int i) { c.SetGlass(i); },
         [](C& c, int t) { c.NextPreviousGlass(t); }},
        {&C::skinTone, &C::activeSkinToneIndex, [](C& c, int i) { c.SetSkinTone(i); },
         [](C& c, int t) { c.NextPreviousSkinTone(t); }},
        {&C::ornaments, &C::activeOrnamentsIndex, [](C& c, int i) { c.SetOrnaments(i); },
         [](C& c, int t) { c.NextPreviousOrnaments(t); }},
        {&C::faceMask, &C::activeFaceMaskIndex, [](C& c, int i) { c.SetFaceMask(i); },
         [](C& c, int t) { c.NextPreviousFaceMask(t); }},
    };
    // Each category gets two variants; stepping one must move only its own index.
    for (std::size_t k = 0; k < categories.size(); ++k) {
        for (int i = 0; i < 2; ++i) {
            GameObject& o = GameObject::Create("v", &model);
            (customizer.*categories[k].list).items.push_back(Item{&o, "v"});
        }
        // Brings each category to index 0 with its first object shown, so that any later change
        // can be blamed on a step.
        categories[k].set(customizer, 0);
    }
    for (std::size_t k = 0; k < categories.size(); ++k) {
        categories[k].step(customizer, 1);
        for (std::size_t m = 0; m < categories.size(); ++m) {
            // Categories are stepped in order, so after step k the first k + 1 indices are 1 and
            // the rest still 0. After k = 2, for example, entries 0 to 2 read 1 and entry 3
            // onwards reads 0.
            EXPECT_EQ(customizer.*categories[m].active, m <= k ? 1 : 0) << "after stepping " << k;
        }
        const VariantList& list = customizer.*categories[k].list;
        // The index alone could be right while the wrong objects were switched, so the objects of
        // the stepped list are checked as well.
        EXPECT_FALSE(list.items[0].itemObject->activeSelf());
        EXPECT_TRUE(list.items[1].itemObject->activeSelf());
    }
}
