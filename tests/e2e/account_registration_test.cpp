// A visitor's way in, end to end: the real HTTP and chat clients against the stand-in
// exhibition and chat backends on loopback, with the fast-forward clock. A new visitor
// registers with the one-time code from the backend's dev outbox, reaches the avatar
// customization and presses Play; the backend then holds both avatars, and the next
// start signs the visitor in by itself.
#include <gtest/gtest.h>

#include <string>

#include "app/PopupScript.h"
#include "app/UserInfo.h"
#include "avatar/CharacterCustomizer.h"
#include "avatar/CharacterInfoHolder.h"
#include "chat/ExhibitorChatManager.h"
#include "e2e/journey_support.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/json.h"
#include "platform/log.h"
#include "scenes/AuthScene.h"
#include "scenes/CharacterCustomizationScene.h"
#include "scenes/StartScenes.h"

namespace {

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Auth_Scene::UserInfo;
using Zelvo::Project::Scripts::Character_Customization_Scene::CharacterCustomizer;
using Zelvo::Project::Scripts::Character_Customization_Scene::CharacterInfoHolder;
using Zelvo::Project::Scripts::Core::PopupScript;
using ExhibitorChat = Zelvo::Project::WebSocket::Scripts::Connection::ChatManager;

const std::string kEmail = "new.visitor@expo.test";

class AccountJourney : public E2e::JourneyFixture {
protected:
    void SetUp() override {
        StartPeers("1.2");
        config = ClientConfig("1.2");
    }

    // The way in up to the avatar customization; the lobby is built elsewhere.
    void Launch() {
        JourneyFixture::Launch([](const Config& c) {
            Expo::Scenes::RegisterStartScenes(c);
            Expo::Scenes::RegisterAuthScene(c);
            Expo::Scenes::RegisterCharacterCustomizationScene(c);
            SceneManager::Register("Menu Scene", [](Scene) {});
        });
    }
};

TEST_F(AccountJourney, NewVisitorRegistersPlaysAndIsSignedInAutomaticallyNextTime) {
    Launch();
    ASSERT_TRUE(RunUntil([] { return Active() == "Auth Scene" && Visible("SignInPanel"); }));

    // Register by e-mail with the code the backend sent.
    ASSERT_TRUE(Click("RegisterTab"));
    ASSERT_TRUE(TapToggle("EmailToggle"));
    ASSERT_TRUE(Type("EmailInput", kEmail));
    ASSERT_TRUE(Click("SignUpButton"));
    ASSERT_TRUE(RunUntil([] { return Visible("OtpPanel"); }));
    const std::string code = LastCode(kEmail);
    ASSERT_EQ(code.size(), 6u);
    ASSERT_TRUE(Type("OtpInput", code));
    ASSERT_TRUE(Click("SubmitOtpButton"));
    ASSERT_TRUE(RunUntil([] { return Visible("RegistrationPanel"); }));
    ASSERT_TRUE(Type("NameInput", "Nadia Rahman"));
    ASSERT_TRUE(Type("AgeInput", "27"));
    ASSERT_TRUE(TapToggle("FemaleToggle"));
    ASSERT_TRUE(Click("CompleteRegistrationButton"));
    ASSERT_TRUE(RunUntil([] { return Active() == "Character Customization Scene"; }));
    EXPECT_EQ(PopupScript::s_popup.get(), nullptr);
    const std::string token = UserInfo::Instance()->loginInfo.authToken;
    ASSERT_FALSE(token.empty());

    // The profile also signed the visitor in to the exhibitor chat.
    ASSERT_TRUE(RunUntil([] {
        ExhibitorChat* c = ExhibitorChat::Instance();
        return c != nullptr && c->selfProfile.has_value();
    }));

    // Dress both avatars a little, then Play.
    // The scene shows the dressed avatars' names once it has started.
    ASSERT_TRUE(RunUntil(AvatarPartsNamed));
    ASSERT_TRUE(Click("HatNext"));
    ASSERT_TRUE(Click("ShirtNext"));
    ASSERT_TRUE(TapToggle("FemaleToggle"));
    ASSERT_TRUE(Click("OrnamentsNext"));
    ASSERT_TRUE(Click("HairPrevious"));
    LogCapture log;
    ASSERT_TRUE(Click("PlayButton"));
    auto maleFile = Files::ReadAllText("MaleAvatar.json");
    auto femaleFile = Files::ReadAllText("FemaleAvatar.json");
    ASSERT_TRUE(maleFile.Ok() && femaleFile.Ok()) << "Play wrote no avatar files";
    const std::string male = *maleFile;
    const std::string female = *femaleFile;
    ASSERT_TRUE(RunUntil([&] { return log.Contains("update successfull"); }));
    ASSERT_TRUE(RunUntil([] { return Active() == "Menu Scene"; }));

    // The backend holds the two records just written.
    HttpResponse me = Fetch(HttpRequest::Post(BackendUrl() + "/api/auth/me")
                                .SetHeader("Authorization", "Bearer " + token)
                                .SetHeader("X-Requested-With", "XMLHttpRequest"));
    ASSERT_TRUE(me.Ok()) << me.error;
    Json::Document profile = Json::Document::Parse(me.body);
    Json::Value storedMale;
    Json::Value storedFemale;
    ASSERT_TRUE(Json::Parse(male, storedMale).Ok());
    ASSERT_TRUE(Json::Parse(female, storedFemale).Ok());
    EXPECT_EQ(profile.Get("data").Get("maleCharacterData"), storedMale) << me.body;
    EXPECT_EQ(profile.Get("data").Get("femaleCharacterData"), storedFemale) << me.body;

    // The next start signs in by itself and dresses the avatars from the server's copies.
    Launch();
    ASSERT_TRUE(RunUntil([] { return Active() == "Auth Scene"; }));
    ASSERT_TRUE(RunUntil([] { return Active() == "Character Customization Scene"; }));
    EXPECT_EQ(PopupScript::s_popup.get(), nullptr);
    EXPECT_EQ(Json::ToJson(CharacterInfoHolder::Instance()->maleAvatarInfo), male);
    EXPECT_EQ(Json::ToJson(CharacterInfoHolder::Instance()->femaleAvatarInfo), female);
    ASSERT_TRUE(RunUntil(AvatarPartsNamed));
    Json::Value femaleRecord;
    ASSERT_TRUE(Json::Parse(female, femaleRecord).Ok());
    EXPECT_EQ(GameObject::Find("FemaleAvatar")->GetComponent<CharacterCustomizer>()->activeOrnamentsIndex,
              femaleRecord.GetInt("ornaments"));
}

}  // namespace
