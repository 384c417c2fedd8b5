// "Character Customization Scene": dressing from the held records, sections and
// labels per gender, Play and Back, the record files and the upload.
#include <gtest/gtest.h>

#include "account/account_fixture.h"
#include "avatar/CharacterCustomizer.h"
#include "avatar/CharacterInfoHolder.h"
#include "avatar/LoadAvatarInfoLocal.h"
#include "avatar/ReferenceManagerCustomization.h"
#include "platform/world3d/animator.h"
#include "platform/world3d/camera.h"

using namespace AccountTest;
using namespace Expo::Platform;
using namespace Zelvo::Project::Scripts::Character_Customization_Scene;

namespace {

// Signs a user in and fills both avatar records before the customization scene is opened. The
// records hold indices into the variant lists, with -1 for "none", and their values differ enough
// that swapped fields or genders are noticed.
struct CustomizationFixture : Fixture {
    CustomizationFixture() {
        // EXPECT is used because the ASSERT macros return from the enclosing function, which a
        // constructor does not allow.
        EXPECT_TRUE(LoadScene("Auth Scene"));  // creates the avatar holder
        Settle(0.5);
        User().loginInfo.authToken = "user-valid";
        Holder().maleAvatarInfo = {2, 1,  0, 1, -1,
                                   0, -1, 0, 3};  // hair shirt pant shoe beard glass hat mask skin
        Holder().femaleAvatarInfo = {1, 3,  2, 0, -1,
                                     1, -1, 2, 1};  // hair shirt pant shoe glass hat mask skin orn
    }
    // Kept apart from the constructor so that a test can change the held records first; the scene
    // dresses its models from them while it loads.
    void Open() {
        ASSERT_TRUE(LoadScene("Character Customization Scene"));
        Settle(0.5);
        // Requests made while loading are dropped, so that later checks see only what the test
        // itself caused.
        http->ClearRequests();
    }
    // Valid only after the Auth Scene has been loaded, since the pointer is not checked.
    CharacterInfoHolder& Holder() { return *CharacterInfoHolder::Instance(); }
    CharacterCustomizer& Model(const std::string& name) {
        return *GameObject::Find(name)->GetComponent<CharacterCustomizer>();
    }
    std::string Label(const std::string& category) { return Find<UI::Text>(category + "Label")->text(); }
    bool SectionShown(const std::string& category) {
        GameObject* s = UI::FindUIObject(category + "Section");
        // A section that cannot be found and one that is switched off, itself or through a parent,
        // both count as not shown.
        return s != nullptr && s->activeInHierarchy();
    }
    std::string FileText(const std::string& name) {
        auto text = Files::ReadAllText(name);
        // A missing file gives a text that no record can equal, so the comparison fails with a
        // readable message.
        return text ? *text : std::string("<missing>");
    }
};

}  // namespace

TEST_F(CustomizationFixture, OpensOnTheMaleViewDressedFromTheHeldRecords) {
    Open();
    CharacterCustomizer& male = Model("MaleAvatar");
    EXPECT_EQ(male.activeHairIndex, 2);
    EXPECT_EQ(male.activeSkinToneIndex, 3);
    EXPECT_EQ(male.activeBeardIndex, -1);
    // The held hat index is -1, so even the first hat, which a freshly built model shows, has to
    // be hidden.
    EXPECT_FALSE(male.hats.items[0].itemObject->activeSelf());
    CharacterCustomizer& female = Model("FemaleAvatar");
    // Both models are dressed on opening, including the female one that is not in view yet.
    EXPECT_EQ(female.activeShirtIndex, 3);
    EXPECT_EQ(female.activeOrnamentsIndex, 1);
    EXPECT_TRUE(female.ornaments.items[1].itemObject->activeSelf());
    EXPECT_TRUE(App().isMaleAvatar);
    EXPECT_EQ(App().gender, "male");
    EXPECT_FALSE(ReferenceManagerCustomization::Instance()->selectionPanel->activeSelf());
    // Labels follow the male model.
    EXPECT_EQ(Label("Hair"), male.hairs.items[2].itemName);
    EXPECT_EQ(Label("Beard"), "None");
    EXPECT_EQ(Label("Hat"), "None");
}

TEST_F(CustomizationFixture, SectionsFollowTheGender) {
    Open();
    EXPECT_TRUE(SectionShown("Beard"));
    EXPECT_FALSE(SectionShown("Ornaments"));
    EXPECT_TRUE(SectionShown("FaceMask"));  // a single nullable variant still offers a choice
    ASSERT_TRUE(TapToggle("FemaleToggle"));
    // Leaves time for the camera move to end; its position is compared with the view position
    // further down.
    Settle(1.0);
    EXPECT_FALSE(App().isMaleAvatar);
    EXPECT_EQ(App().gender, "female");
    EXPECT_FALSE(SectionShown("Beard"));
    EXPECT_TRUE(SectionShown("Ornaments"));
    // The labels switch to the other model as well: the female record holds ornament 1.
    EXPECT_EQ(Label("Ornaments"), Model("FemaleAvatar").ornaments.items[1].itemName);
    // The camera went to the female view.
    const glm::vec3 camera = Camera::main()->transform().position();
    const glm::vec3 view = GameObject::Find("FemaleViewPos")->transform().position();
    EXPECT_NEAR(glm::distance(camera, view), 0.f, 1e-3f);
}

TEST_F(CustomizationFixture, ListsWithNothingToChooseHaveNoSection) {
    Open();
    CharacterCustomizer& male = Model("MaleAvatar");
    struct Case {
        std::size_t variants;
        bool nullable;
        bool shown;
    };
    // A section appears when there are at least two states to choose from, counting "none" as one
    // for a nullable list. One fixed variant gives 1 and stays hidden; one nullable variant gives
    // 2 and is shown.
    for (const Case& c :
         {Case{1, false, false}, Case{0, false, false}, Case{1, true, true}, Case{2, false, true}}) {
        male.shoes.items.resize(c.variants);
        male.shoes.nullable = c.nullable;
        // Changing the list directly raises no notification, so the refresh that updates the
        // sections is called by hand.
        ReferenceManagerCustomization::Instance()->AvatarInfoUpdated();
        EXPECT_EQ(SectionShown("Shoe"), c.shown) << c.variants << (c.nullable ? " nullable" : " fixed");
    }
}

TEST_F(CustomizationFixture, LabelReadsNoneExactlyWhenNoVariantIsShown) {
    // Has to be set before Open, since the scene reads the record only while loading.
    Holder().maleAvatarInfo.hat = 0;
    Open();
    CharacterCustomizer& male = Model("MaleAvatar");
    const std::size_t n = male.hats.items.size();
    ASSERT_TRUE(male.hats.nullable);
    // Stepping back from 0 on a nullable list passes through "None", then the last variant.
    ASSERT_TRUE(Tap("HatPrevious"));
    EXPECT_EQ(male.activeHatIndex, -1);
    EXPECT_EQ(Label("Hat"), "None");
    ASSERT_TRUE(Tap("HatPrevious"));
    EXPECT_EQ(male.activeHatIndex, static_cast<std::int32_t>(n - 1));
    EXPECT_EQ(Label("Hat"), male.hats.items[n - 1].itemName);
    // Starting at n - 1, the first step lands on "none" and the following ones on 0 up to n - 2.
    // Together with the start, every stop of the list is visited once.
    for (std::size_t i = 0; i < n; ++i) {
        ASSERT_TRUE(Tap("HatNext"));
        const bool none = male.activeHatIndex == -1;
        // Compares two truth values, so it fails both for a missing "None" and for a "None" shown
        // while a variant is active.
        EXPECT_EQ(Label("Hat") == "None", none) << i;
    }
}

TEST_F(CustomizationFixture, PlayWritesBothFilesAndUploadsTheirTexts) {
    Open();
    ASSERT_TRUE(TapToggle("FemaleToggle"));
    Settle(1.0);
    ASSERT_TRUE(Tap("HatNext"));  // the female's hat moves on from 1
    // Read from the model instead of written as a number, because the next index depends on how
    // many hats the shipped list has.
    const std::int32_t femaleHat = Model("FemaleAvatar").activeHatIndex;
    // If the hat had not moved, the checks below could not tell a saved change from the old
    // record.
    ASSERT_NE(femaleHat, 1);
    LogCapture log;
    http->Hold(true);  // the lobby is up before the backend answers
    ASSERT_TRUE(Tap("PlayButton"));
    const std::string male =
        R"({"hair":2,"shirt":1,"pant":0,"shoe":1,"beard":-1,"glass":0,"hat":-1,"faceMask":0,"skinTone":3})";
    const std::string female = R"({"hair":1,"shirt":3,"pant":2,"shoe":0,"glass":-1,"hat":)" +
                               std::to_string(femaleHat) + R"(,"faceMask":-1,"skinTone":2,"ornaments":1})";
    // No time has passed since the tap, so the files are written within the button handler. The
    // exact text also fixes the key order and the lack of spaces.
    EXPECT_EQ(FileText("MaleAvatar.json"), male);
    EXPECT_EQ(FileText("FemaleAvatar.json"), female);
    // Play copies the indices of the model back into the held record, which is what later scenes
    // read.
    EXPECT_EQ(Holder().femaleAvatarInfo.hat, femaleHat);
    const HttpRequest* upload = LastTo("/api/account/updateCharacterData");
    ASSERT_NE(upload, nullptr);  // sent in the same step
    // The upload carries the same texts as the files, as two form fields.
    EXPECT_EQ(FormFields(upload->body),
              (Fields{{"maleCharacterData", male}, {"femaleCharacterData", female}}));
    EXPECT_EQ(upload->Header("Authorization").value_or(""),
              "Bearer user-valid");  // the user's, not the service token
    EXPECT_EQ(upload->Header("X-Requested-With").value_or(""), "XMLHttpRequest");
    // The scene changes while the answer is still held back, so entering the lobby does not wait
    // for the upload.
    RunUntil(
        "the Menu Scene to become active", [this] { return ActiveScene() == "Menu Scene"; }, 60);
    // Holding is switched off before the waiting answer is released, so that requests made
    // afterwards are not held either.
    http->Hold(false);
    http->ReleaseAll();
    Settle(0.2);
    EXPECT_TRUE(log.Contains("update successfull"));  // the answer still reached the app
}

TEST_F(CustomizationFixture, BackWritesNothing) {
    Open();
    ASSERT_TRUE(TapToggle("FemaleToggle"));
    ASSERT_TRUE(Tap("HatNext"));
    ASSERT_TRUE(Tap("BackButton"));
    RunUntil(
        "the Menu Scene to become active", [this] { return ActiveScene() == "Menu Scene"; }, 60);
    EXPECT_FALSE(Files::Exists("MaleAvatar.json"));
    EXPECT_FALSE(Files::Exists("FemaleAvatar.json"));
    // Opening cleared the request list, so this covers the whole stay in the scene.
    EXPECT_EQ(CountPath("/api/account/updateCharacterData"), 0);
    EXPECT_EQ(Holder().femaleAvatarInfo.hat, 1);  // only the model changed
}

TEST_F(CustomizationFixture, OutOfRangeRecordHidesTheCategoryAndStoresThePreviousIndex) {
    // Far past the end of any plausible list, this stands for a record that no longer fits the
    // shipped variants.
    Holder().maleAvatarInfo.shirt = 99;
    Open();
    CharacterCustomizer& male = Model("MaleAvatar");
    for (const Item& item : male.shirts.items) {
        EXPECT_FALSE(item.itemObject->activeSelf());
    }
    // The setter keeps the index it had when given one out of range. The model was built on
    // variant 0, so 0 stays and 99 is never stored.
    EXPECT_EQ(male.activeShirtIndex, 0);  // the model's index before
    EXPECT_EQ(Label("Shirt"), male.shirts.items[0].itemName);
    ASSERT_TRUE(Tap("PlayButton"));
    // Play saves the index of the model and not the held record, so the file gets 0 in place of
    // 99.
    EXPECT_NE(FileText("MaleAvatar.json").find(R"("shirt":0,)"), std::string::npos);
}

TEST_F(CustomizationFixture, FailedUploadIsOnlyLogged) {
    Open();
    // Has to be set before the tap, since the request is sent inside the button handler.
    backend.updateCharacterData = FakeBackend::Mode::HttpError;
    LogCapture log;
    ASSERT_TRUE(Tap("PlayButton"));
    Settle(0.2);
    EXPECT_TRUE(log.Contains("failed update"));
    // The local file does not depend on the upload: it is written even when the backend refuses
    // the data.
    EXPECT_TRUE(Files::Exists("MaleAvatar.json"));
    // An empty title means that no popup was opened, so the player is not told about the failure.
    EXPECT_EQ(PopupTitle(), "");
}

TEST_F(CustomizationFixture, WalkToggleAnimatesTheMaleModelWhicheverIsShown) {
    Open();
    ASSERT_TRUE(TapToggle("FemaleToggle"));
    ASSERT_TRUE(TapToggle("WalkToggle"));
    EXPECT_TRUE(GameObject::Find("MaleAvatar")->GetComponent<Animator>()->GetBool("walk"));
    // The female model is the one in view, yet its walk parameter stays off; the toggle is tied to
    // the male animator.
    EXPECT_FALSE(GameObject::Find("FemaleAvatar")->GetComponent<Animator>()->GetBool("walk"));
}

TEST_F(CustomizationFixture, LoadingWithoutFilesWritesZerosOverTheProfilesValues) {
    Open();
    auto* loader = FindObjectOfType<LoadAvatarInfoLocal>();
    ASSERT_NE(loader, nullptr);
    LogCapture log;
    // Play has not been tapped, so no record file exists and the loader takes its "nothing saved"
    // path.
    loader->LoadMaleAvatarInfo();
    EXPECT_EQ(
        FileText("MaleAvatar.json"),
        R"({"hair":0,"shirt":0,"pant":0,"shoe":0,"beard":0,"glass":0,"hat":0,"faceMask":0,"skinTone":0})");
    // The held record is replaced too, not just the file: its hair was 2 before the call.
    EXPECT_EQ(Json::ToJson(Holder().maleAvatarInfo), FileText("MaleAvatar.json"));
    EXPECT_TRUE(log.Contains("Male Info Initialized"));
    EXPECT_EQ(Model("MaleAvatar").activeHairIndex, 0);  // dressed again
}

TEST_F(CustomizationFixture, FemaleFileWithoutOrnamentsLoadsZeroAndLeavesTheMaleCurrent) {
    Open();
    ASSERT_TRUE(TapToggle("FemaleToggle"));
    // Has a key the record does not know and lacks most of the ones it does. The unknown key is
    // ignored, and a missing field becomes 0 instead of keeping the held value, as ornaments shows
    // by going from 1 to 0.
    ASSERT_TRUE(Files::WriteAllText("FemaleAvatar.json", R"({"hair":4,"hat":-1,"colour":"red"})").Ok());
    FindObjectOfType<LoadAvatarInfoLocal>()->LoadFemaleAvatarInfo();
    EXPECT_EQ(Holder().femaleAvatarInfo.hair, 4);
    EXPECT_EQ(Holder().femaleAvatarInfo.hat, -1);
    EXPECT_EQ(Holder().femaleAvatarInfo.ornaments, 0);
    EXPECT_EQ(Model("FemaleAvatar").activeHairIndex, 4);
    // The female toggle had made this false, so loading the female record is what sets it back to
    // true.
    EXPECT_TRUE(App().isMaleAvatar);
}

TEST_F(CustomizationFixture, BrokenRecordFileIsReportedAndLeftAlone) {
    Open();
    ASSERT_TRUE(Files::WriteAllText("MaleAvatar.json", "{not json").Ok());
    LogCapture log;
    FindObjectOfType<LoadAvatarInfoLocal>()->LoadMaleAvatarInfo();
    // A missing file is replaced with zeros, but an unreadable one is not overwritten, so its
    // contents can still be recovered.
    EXPECT_EQ(FileText("MaleAvatar.json"), "{not json");
    // Parsing has to fail before anything is assigned, so the held hair index is still the 2 from
    // the fixture.
    EXPECT_EQ(Holder().maleAvatarInfo.hair, 2);
    EXPECT_TRUE(log.Contains("not valid"));
}
