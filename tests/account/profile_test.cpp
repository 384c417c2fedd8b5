// The profile request: what a successful answer hands on, what a failed one keeps.
#include <gtest/gtest.h>

#include "account/GetUserInfo.h"
#include "account_fixture.h"
#include "avatar/CharacterInfoHolder.h"

using namespace AccountTest;
using namespace Expo::Platform;
using Zelvo::Project::Scripts::Auth_Scene::SignIn::GetUserInfo;
using Zelvo::Project::Scripts::Character_Customization_Scene::CharacterInfoHolder;

namespace {

struct ProfileFixture : Fixture {
    // Uses EXPECT because the ASSERT macros return from the function, which a constructor does not
    // allow. A missing component therefore leaves the pointer null, to be checked by the test.
    ProfileFixture() {
        EXPECT_TRUE(LoadScene("Auth Scene"));
        Settle(0.5);
        profile = FindObjectOfType<GetUserInfo>();
    }
    // Runs one profile request to its end; returns "success" or "failure".
    std::string Fetch() {
        // Both callbacks write to this local by reference, so the method must wait for one of them
        // before it returns. Empty means that neither has run yet.
        std::string outcome;
        profile->GetUserInfoFromWeb([&] { outcome = "success"; }, [&] { outcome = "failure"; });
        RunUntil(
            "the profile request's callback", [&] { return !outcome.empty(); }, 60);
        return outcome;
    }
    GetUserInfo* profile = nullptr;
};

}  // namespace

TEST_F(ProfileFixture, SuccessHandsOnGenderPictureAndBothAvatars) {
    ASSERT_NE(profile, nullptr);
    User().loginInfo.authToken = "user-valid";
    ASSERT_EQ(Fetch(), "success");
    EXPECT_EQ(App().gender, "female");
    EXPECT_EQ(App().userImage, "http://img.test/me.png");
    // Turns the parsed record back into JSON and compares text, so a lost field or another field
    // order fails as well as a wrong value.
    EXPECT_EQ(Json::ToJson(CharacterInfoHolder::Instance()->maleAvatarInfo), backend.maleRecord);
    EXPECT_EQ(Json::ToJson(CharacterInfoHolder::Instance()->femaleAvatarInfo), backend.femaleRecord);
    EXPECT_EQ(User().userInfoResponse.data.id, 42);
    EXPECT_EQ(User().userInfoResponse.data.name, "Visitor");
}

TEST_F(ProfileFixture, RefusedTokenKeepsTheLastSuccessfulProfile) {
    User().loginInfo.authToken = "user-valid";
    ASSERT_EQ(Fetch(), "success");
    // The backend's records change after the first success. If the refused request still took
    // anything over, the gender would read "male" and the hair 0 instead of "female" and 2.
    backend.profileGender = "male";
    backend.maleRecord = R"({"hair":0})";
    User().loginInfo.authToken = "";  // as after the lobby logout
    ASSERT_EQ(Fetch(), "failure");
    EXPECT_EQ(LastTo("/api/auth/me")->Header("Authorization").value_or("<none>"), "Bearer ");
    EXPECT_EQ(App().gender, "female");
    EXPECT_EQ(App().userImage, "http://img.test/me.png");
    EXPECT_EQ(
        Json::ToJson(CharacterInfoHolder::Instance()->maleAvatarInfo),
        R"({"hair":2,"shirt":1,"pant":0,"shoe":1,"beard":-1,"glass":0,"hat":-1,"faceMask":0,"skinTone":3})");
}

TEST_F(ProfileFixture, SecondHolderDestroysItsOwnObject) {
    CharacterInfoHolder* first = CharacterInfoHolder::Instance();
    ASSERT_NE(first, nullptr);
    // A mark on the first holder: if the second one replaced it or reset its data, the 7 would be
    // gone at the end.
    first->maleAvatarInfo.hair = 7;
    ASSERT_TRUE(LoadScene("Auth Scene"));  // builds another holder
    Settle(0.2);
    EXPECT_EQ(CharacterInfoHolder::Instance(), first);
    // Checking the instance alone would miss a second holder that stayed in the scene unused, so
    // the objects are counted too.
    EXPECT_EQ(FindObjectsOfType<CharacterInfoHolder>().size(), 1u);
    EXPECT_EQ(CharacterInfoHolder::Instance()->maleAvatarInfo.hair, 7);
}
