// The shipped variant lists and the models built from them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "avatar/AvatarModel.h"
#include "platform/engine.h"

using namespace Zelvo::Project::Scripts::Character_Customization_Scene;
using namespace Expo::Platform;

namespace {

// Pairs each list with a name for failure messages. The pointers lead into v, so the result must
// not outlive it.
std::vector<std::pair<std::string, const VariantNames*>> Lists(const AvatarVariants& v) {
    return {{"shirts", &v.shirts},       {"pants", &v.pants},       {"hairs", &v.hairs},
            {"hats", &v.hats},           {"shoes", &v.shoes},       {"glasses", &v.glasses},
            {"ornaments", &v.ornaments}, {"skinTone", &v.skinTone}, {"faceMask", &v.faceMask},
            {"beard", &v.beard}};
}

}  // namespace

TEST(AvatarVariantFiles, EveryOfferedCategoryHasNamedVariants) {
    for (AvatarGender gender : {AvatarGender::Male, AvatarGender::Female}) {
        auto loaded = AvatarModel::LoadVariants(AvatarModel::VariantFile(gender));
        ASSERT_TRUE(loaded.Ok()) << loaded.Error();
        // Each gender has one category that its model does not offer, and the file has to leave
        // that list empty.
        const std::string lacking = gender == AvatarGender::Male ? "ornaments" : "beard";
        for (const auto& [name, list] : Lists(*loaded)) {
            if (name == lacking) {
                EXPECT_TRUE(list->items.empty()) << name;  // never offered on this model
                continue;
            }
            EXPECT_FALSE(list->items.empty()) << name;
            std::set<std::string> unique;
            for (const std::string& item : list->items) {
                EXPECT_FALSE(item.empty()) << name;
                EXPECT_NE(item, "None") << name;  // the label of "no variant"
                // insert reports false for a name already in the set, so a duplicate fails and is
                // named in the message.
                EXPECT_TRUE(unique.insert(item).second) << name << ": " << item;
            }
        }
        // A body needs clothes and a skin; accessories may be left off.
        for (const VariantNames* required :
             {&loaded->shirts, &loaded->pants, &loaded->shoes, &loaded->skinTone}) {
            // Not nullable means that stepping can never reach "no variant" for these lists.
            EXPECT_FALSE(required->nullable);
        }
        // Hairs, beard and ornaments are in neither group, so their flag is not pinned down by
        // this test.
        for (const VariantNames* optional : {&loaded->hats, &loaded->glasses, &loaded->faceMask}) {
            EXPECT_TRUE(optional->nullable);
        }
    }
}

TEST(AvatarVariantFiles, MissingOrBrokenFileIsAClearFailure) {
    auto missing = AvatarModel::LoadVariants("/nonexistent/avatar.json");
    EXPECT_FALSE(missing.Ok());
    // The error has to name the path, so that a failed load can be traced to its file.
    EXPECT_NE(missing.Error().find("/nonexistent/avatar.json"), std::string::npos);
}

TEST(AvatarModelBuild, ModelShowsTheFirstVariantOfEveryList) {
    Engine engine;
    AvatarVariants v;
    // The first value is the nullable flag and the second the names. Lists not set here stay
    // empty, and Build has to cope with them.
    v.hats = {true, {"Cap", "Beanie"}};
    v.shirts = {false, {"Polo"}};
    CharacterCustomizer& c = AvatarModel::Build(nullptr, "MaleAvatar", v);
    EXPECT_EQ(c.gameObject().name(), "MaleAvatar");
    ASSERT_EQ(c.hats.items.size(), 2u);
    EXPECT_TRUE(c.hats.nullable);
    EXPECT_EQ(c.hats.items[1].itemName, "Beanie");
    // Even a nullable list starts on its first variant and not on "none".
    EXPECT_TRUE(c.hats.items[0].itemObject->activeSelf());
    EXPECT_FALSE(c.hats.items[1].itemObject->activeSelf());
    // Variants sit under a child named after their category. The lookup also has to find Beanie,
    // which is inactive at this point.
    EXPECT_EQ(c.gameObject().FindByPath("Hats/Beanie"), c.hats.items[1].itemObject.get());
    // An empty name list gives an empty variant list, with no placeholder entry.
    EXPECT_TRUE(c.beard.items.empty());
}
