// A visitor's way in, end to end: the real HTTP and chat clients against the stand-in
// exhibition and chat backends on loopback, with the fast-forward clock. A new visitor
// registers with the one-time code from the backend's dev outbox, reaches the avatar
// customization and presses Play; the backend then holds both avatars, and the next
// start signs the visitor in by itself.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/AllUrls.h"
#include "app/PopupScript.h"
#include "app/UserInfo.h"
#include "avatar/CharacterCustomizer.h"
#include "avatar/CharacterInfoHolder.h"
#include "chat/ExhibitorChatManager.h"
#include "chat/chat_server.h"
#include "common/user_store.h"
#include "e2e/peer_settings.h"
#include "exhibition/exhibition_server.h"
#include "exhibition/settings.h"
#include "platform/curl/curl_http.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "platform/ui/dump.h"
#include "scenes/AuthScene.h"
#include "scenes/CharacterCustomizationScene.h"
#include "scenes/StartScenes.h"

namespace {

using namespace Expo::Platform;
namespace Exhibition = Expo::Services::Exhibition;
using Zelvo::Project::Scripts::Auth_Scene::UserInfo;
using Zelvo::Project::Scripts::Character_Customization_Scene::CharacterCustomizer;
using Zelvo::Project::Scripts::Character_Customization_Scene::CharacterInfoHolder;
using Zelvo::Project::Scripts::Core::PopupScript;
using ExhibitorChat = Zelvo::Project::WebSocket::Scripts::Connection::ChatManager;

const std::string kEmail = "new.visitor@expo.test";

class AccountJourney : public testing::Test {
protected:
    void SetUp() override {
        Log::SetConsoleLevel("warning");
        const Exhibition::ExhibitionSettings settings = E2e::PeerSettings("e2e-app", "e2e-secret", "1.2");
        server = std::make_unique<Exhibition::ExhibitionServer>(settings, users);
        server->Start("127.0.0.1", 0);
        Expo::Services::Chat::ChatServerOptions chatOptions;
        chat = std::make_unique<Expo::Services::Chat::ChatServer>(chatOptions, server->Directory());
        const std::uint16_t chatPort = chat->Start();
        ASSERT_NE(chatPort, 0);

        char pattern[] = "/tmp/expo-e2e-account-XXXXXX";
        folder = mkdtemp(pattern);
        config.backendBaseUrl = server->BaseUrl();
        config.chatHost = "127.0.0.1:" + std::to_string(chatPort);
        config.chatRestBaseUrl = "http://" + config.chatHost;
        config.chatSocketUrl = "ws://" + config.chatHost + "/ws?authToken=";
        config.flagServiceBaseUrl = server->BaseUrl() + "/flags";
        config.tokenUserName = "e2e-app";
        config.tokenPassword = "e2e-secret";
        config.appVersion = "1.2";
        config.gameVersion = "1";
        config.maxCCU = 12;
        config.dataFolder = folder;
        config.sessionCipherKey = "0123456789abcdefghijklmnopqrstuv";
        config.sessionCipherIv = "1234567890123456";
        ASSERT_TRUE(Files::SetDataFolder(config.dataFolder).Ok());
        Zelvo::Project::Scripts::Core::AllUrls::Initialise(config);
        device.SetAppVersion(config.appVersion);
        device.ForceReachability(true);
    }

    // Starts the app at its first scene, as a launch does.
    void Launch() {
        io.Reset();
        engine.reset();
        engine = std::make_unique<Engine>(std::make_unique<FastForwardClock>());
        io = engine->AddIoSource([t = http] { t->Poll(); }, [t = http] { return t->Busy(); });
        Expo::Scenes::RegisterStartScenes(config);
        Expo::Scenes::RegisterAuthScene(config);
        Expo::Scenes::RegisterCharacterCustomizationScene(config);
        SceneManager::Register("Menu Scene", [](Scene) {});  // the lobby is built elsewhere
        SceneManager::LoadSceneAsync(Expo::Scenes::kSplashScene);
    }

    // Runs the app until done holds; fails after a bound of frames and of real time.
    bool RunUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        const bool held =
            engine->RunUntil([&] { return done() || std::chrono::steady_clock::now() > deadline; }, 400000) &&
            done();
        if (!held) {
            ADD_FAILURE() << "never held; visible UI:\n" << UI::DumpVisibleUI();
        }
        return held;
    }
    static std::string Active() { return SceneManager::GetActiveScene().name(); }
    static bool Visible(const std::string& name) {
        auto* view = UI::FindUIElement<UI::UIView>(name);
        return view != nullptr && view->isVisible();
    }
    static bool Tap(const std::string& name) {
        auto* button = UI::FindUIElement<UI::Button>(name);
        return button != nullptr && button->Click();
    }
    static bool TapToggle(const std::string& name) {
        auto* toggle = UI::FindUIElement<UI::Toggle>(name);
        return toggle != nullptr && toggle->Tap();
    }
    static bool Type(const std::string& name, const std::string& text) {
        auto* input = UI::FindUIElement<UI::InputField>(name);
        return input != nullptr && input->Type(text);
    }

    // One request over the app's own transport, waited for with the engine running.
    HttpResponse Fetch(HttpRequest request) {
        std::optional<HttpResponse> answer;
        http->Send(std::move(request), [&](HttpResponse r) { answer = std::move(r); });
        EXPECT_TRUE(RunUntil([&] { return answer.has_value(); }));
        return answer.value_or(HttpResponse());
    }
    // The code last sent to the visitor's address, read from the backend's dev outbox.
    std::string LastCode() {
        HttpResponse r = Fetch(HttpRequest::Get(server->BaseUrl() + "/dev/outbox?email=" + kEmail));
        Json::Document doc = Json::Document::Parse(r.body);
        const Json::Value& list = doc.Get("data");
        return list.Size() > 0 ? list.At(list.Size() - 1).GetString("code") : std::string();
    }

    void TearDown() override {
        io.Reset();
        engine.reset();
        if (chat) {
            chat->Stop();
        }
        if (server) {
            server->Stop();
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    Expo::Services::UserStore users{":memory:"};
    std::unique_ptr<Exhibition::ExhibitionServer> server;
    std::unique_ptr<Expo::Services::Chat::ChatServer> chat;
    std::string folder;
    Config config;
    Device device;
    SettingsStore settings{"e2e_account_settings.json"};
    Services::Scoped services{device, settings};
    std::shared_ptr<CurlHttpTransport> http = std::make_shared<CurlHttpTransport>();
    Http::ScopedTransport scopedHttp{http};
    std::unique_ptr<Engine> engine;
    Subscription io;
};

TEST_F(AccountJourney, NewVisitorRegistersPlaysAndIsSignedInAutomaticallyNextTime) {
    Launch();
    ASSERT_TRUE(RunUntil([] { return Active() == "Auth Scene" && Visible("SignInPanel"); }));

    // Register by e-mail with the code the backend sent.
    ASSERT_TRUE(Tap("RegisterTab"));
    ASSERT_TRUE(TapToggle("EmailToggle"));
    ASSERT_TRUE(Type("EmailInput", kEmail));
    ASSERT_TRUE(Tap("SignUpButton"));
    ASSERT_TRUE(RunUntil([] { return Visible("OtpPanel"); }));
    const std::string code = LastCode();
    ASSERT_EQ(code.size(), 6u);
    ASSERT_TRUE(Type("OtpInput", code));
    ASSERT_TRUE(Tap("SubmitOtpButton"));
    ASSERT_TRUE(RunUntil([] { return Visible("RegistrationPanel"); }));
    ASSERT_TRUE(Type("NameInput", "Nadia Rahman"));
    ASSERT_TRUE(Type("AgeInput", "27"));
    ASSERT_TRUE(TapToggle("FemaleToggle"));
    ASSERT_TRUE(Tap("CompleteRegistrationButton"));
    ASSERT_TRUE(RunUntil([] { return Active() == "Character Customization Scene"; }));
    EXPECT_EQ(PopupScript::s_popup.get(), nullptr);
    const std::string token = UserInfo::Instance->loginInfo.authToken;
    ASSERT_FALSE(token.empty());

    // The profile also signed the visitor in to the exhibitor chat.
    ASSERT_TRUE(RunUntil([] {
        ExhibitorChat* c = ExhibitorChat::Instance();
        return c != nullptr && c->selfProfile.has_value();
    }));

    // Dress both avatars a little, then Play.
    // The scene shows the dressed avatars' names once it has started.
    ASSERT_TRUE(RunUntil([] {
        auto* label = UI::FindUIElement<UI::Text>("HairLabel");
        return label != nullptr && !label->text().empty();
    }));
    ASSERT_TRUE(Tap("HatNext"));
    ASSERT_TRUE(Tap("ShirtNext"));
    ASSERT_TRUE(TapToggle("FemaleToggle"));
    ASSERT_TRUE(Tap("OrnamentsNext"));
    ASSERT_TRUE(Tap("HairPrevious"));
    LogCapture log;
    ASSERT_TRUE(Tap("PlayButton"));
    auto maleFile = Files::ReadAllText("MaleAvatar.json");
    auto femaleFile = Files::ReadAllText("FemaleAvatar.json");
    ASSERT_TRUE(maleFile.Ok() && femaleFile.Ok()) << "Play wrote no avatar files";
    const std::string male = *maleFile;
    const std::string female = *femaleFile;
    ASSERT_TRUE(RunUntil([&] { return log.Contains("update successfull"); }));
    ASSERT_TRUE(RunUntil([] { return Active() == "Menu Scene"; }));

    // The backend holds the two records just written.
    HttpResponse me = Fetch(HttpRequest::Post(server->BaseUrl() + "/api/auth/me")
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
    EXPECT_EQ(Json::ToJson(CharacterInfoHolder::Instance->maleAvatarInfo), male);
    EXPECT_EQ(Json::ToJson(CharacterInfoHolder::Instance->femaleAvatarInfo), female);
    ASSERT_TRUE(RunUntil([] {
        auto* label = UI::FindUIElement<UI::Text>("HairLabel");
        return label != nullptr && !label->text().empty();
    }));
    Json::Value femaleRecord;
    ASSERT_TRUE(Json::Parse(female, femaleRecord).Ok());
    EXPECT_EQ(GameObject::Find("FemaleAvatar")->GetComponent<CharacterCustomizer>()->activeOrnamentsIndex,
              femaleRecord.GetInt("ornaments"));
}

}  // namespace
