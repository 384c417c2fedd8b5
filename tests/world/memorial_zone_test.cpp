// The memorial zone as the world builds it from its content: the zone's guide, the
// chapter spots with their prompt, the chapter panels, the picture overlay and the
// hosted video with its loader and the music off while it is open.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "app/UniversalAudioManager.h"
#include "media/loopback_http.h"
#include "platform/hosted_video.h"
#include "world/GuideManager.h"
#include "world/InteractiveButtonTovan.h"
#include "world/TovanTrigger.h"
#include "world/TovanZoneManager.h"
#include "world/TzButton.h"
#include "world_fixture.h"

namespace {

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Core::UniversalAudioManager;
using Zelvo::Project::Scripts::TovanZone::TovanZoneManager;

// Enters the zone through the real base scene. The video pages come from the scripted transport,
// while the clip comes from a small local HTTP server, since the player opens that stream itself
// in the background.
class MemorialZone : public WorldTest::Fixture {
protected:
    void SetUp() override {
        std::ifstream in(std::string(EXPO_TEST_FIXTURES) + "/media/clip_58f_2997_audio.mp4",
                         std::ios::binary);
        const std::string clip((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        stream.Add("/chapter.mp4", {200, "video/mp4", clip, false});
        stream.Start();
        for (int chapter = 1; chapter <= 4; ++chapter) {
            // Each chapter's page points to the same clip. The reply is good for any number of
            // requests, so opening a video again works too.
            http->Reply(HttpMatch::Exact(
                            "GET", WorldTest::kBase + "/watch/memorial-chapter-" + std::to_string(chapter)),
                        HttpResponse::FromStatus(
                            200, "<video><source src=\"" + stream.Url("/chapter.mp4") + "\"></video>"),
                        ScriptedHttpTransport::Times::Always);
        }
        // The music object is made before the zone loads and kept across scene changes, so it is
        // there to be silenced and given back.
        GameObject& music = GameObject::Create("Music");
        music.AddComponent<AudioSource>();
        music.AddComponent<UniversalAudioManager>().audioSource = music.GetComponent<AudioSource>();
        DontDestroyOnLoad(music);
        CreateHolders();
        Expo::Platform::Config config = WorldTest::TestConfig();
        // Sends page lookups to the scripted host, where the replies above match them.
        config.hostedVideoApiBaseUrl = WorldTest::kBase;
        MP::initialAdditiveScene = MP::kTovanZone;
        MP::m_connectToNetwork = true;
        Expo::Scenes::RegisterMultiplayerBaseScene(config);
        ASSERT_TRUE(SceneManager::LoadSceneAsync(Expo::Scenes::kMultiplayerBaseScene));
        RunUntil([&] { return Entered(); }, 1200);
        Frames(2);
    }
    static TovanZoneManager& Manager() { return *TovanZoneManager::instance(); }
    static UI::Button& ButtonNamed(const std::string& name) {
        auto* b = UI::FindUIElement<UI::Button>(name);
        if (b == nullptr) {
            // The method returns a reference and so has no way to report a missing button.
            // Throwing fails the test with the name in the message.
            throw WaitTimedOut("no button " + name);
        }
        return *b;
    }
    // A reference to a view that is empty or gone counts as not shown.
    static bool Shown(const Ref<UI::UIView>& view) { return view && view->isShownInDump(); }
    static float Music() { return UniversalAudioManager::Instance()->audioSource->volume(); }
    void StandAt(const std::string& spot) {
        GameObject* o = GameObject::Find(spot);
        ASSERT_NE(o, nullptr) << spot;
        // Stands the avatar one unit below the spot's own position: for a spot at height 1 that is
        // height 0. The frames after it let the trigger notice.
        Hub()->player->transform().SetPosition(o->transform().position() - glm::vec3(0, 1, 0));
        Frames(3);
    }
    void WalkAway() {
        Hub()->player->transform().SetPosition({0, 0, -12});
        Frames(12);  // past the prompt's hide
    }
    // Opens the chapter's panel and presses its first video: the music goes off at once.
    void PressVideo(int chapter) {
        // Opening the panel comes first, since the video button belongs to it. The asserts here
        // end just this helper, so callers wrap it to stop the test as well.
        Manager().ShowChapterButton(chapter);
        Frames(10);
        const std::string name = "Chapter" + std::to_string(chapter) + "Video1";
        ASSERT_TRUE(ButtonNamed(name).Click());
        // No frame runs between the click and this check, so the music does not wait for the video
        // to load.
        EXPECT_FLOAT_EQ(Music(), 0.f);
    }
    // Frames with real time between them, for the stream opened in the background.
    bool PumpUntil(const std::function<bool()>& done) {
        // Engine frames alone could use up the limit before the background stream has opened, so
        // each round also sleeps a millisecond. The condition is tested once more at the end in
        // case the last frame met it.
        for (int i = 0; i < 3000 && !done(); ++i) {
            engine.RunFrame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    MediaTest::LoopbackHttp stream;
};

TEST_F(MemorialZone, TheGuideGreetsOnceAndTheSpotsOfferTheirChapters) {
    auto* guide = FindObjectOfType<Zelvo::GuideThrough::Scripts::GuideManager>();
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->guide, Zelvo::GuideThrough::Scripts::Guide::TovanZoneGuide);
    EXPECT_TRUE(guide->guideView->isShownInDump());
    EXPECT_EQ(settings.GetInt("guide_tovan_zone"), 1);

    EXPECT_FALSE(Shown(Manager().interactionPromptView));
    StandAt("ChapterSpots/Chapter3");
    EXPECT_TRUE(Shown(Manager().interactionPromptView));
    // In and out again: still one listener, one chapter per press.
    WalkAway();
    EXPECT_FALSE(Shown(Manager().interactionPromptView));
    // The second visit is the point of the test: a listener added on entry and not removed on
    // leaving would make two.
    StandAt("ChapterSpots/Chapter3");
    ASSERT_TRUE(ButtonNamed("ChapterButton").Click());
    Frames(10);
    EXPECT_TRUE(Shown(Manager()._chapter3));
    for (auto* other : {&Manager()._chapter1, &Manager()._chapter2, &Manager()._chapter4}) {
        EXPECT_FALSE(Shown(*other));
    }
    // One listener remains after two entries, so a press opens one chapter.
    EXPECT_EQ(Manager().interactionButton->onClick.ListenerCount(), 1u);
}

TEST_F(MemorialZone, TwoSpotsAtOnceOpenOnlyTheLastEntered) {
    // The spots are entered by direct calls, so both are active at once without placing the avatar
    // where they overlap.
    Manager().EnterSpot(*GameObject::Find("ChapterSpots/Chapter1")
                             ->GetComponent<Zelvo::Project::Scripts::TovanZone::TovanTrigger>());
    Manager().EnterSpot(*GameObject::Find("ChapterSpots/Chapter2")
                             ->GetComponent<Zelvo::Project::Scripts::TovanZone::TovanTrigger>());
    // With chapters 1 and 2 both entered, the press goes to 2, the later one.
    ASSERT_TRUE(ButtonNamed("ChapterButton").Click());
    Frames(10);
    EXPECT_TRUE(Shown(Manager()._chapter2));
    EXPECT_FALSE(Shown(Manager()._chapter1));
    // Leaving the later one keeps the prompt for the first.
    Manager().LeaveSpot(*GameObject::Find("ChapterSpots/Chapter2")
                             ->GetComponent<Zelvo::Project::Scripts::TovanZone::TovanTrigger>());
    // The prompt stays while one spot is still entered, and the next press falls back to chapter
    // 1.
    EXPECT_TRUE(Shown(Manager().interactionPromptView));
    ASSERT_TRUE(ButtonNamed("ChapterButton").Click());
    Frames(10);
    EXPECT_TRUE(Shown(Manager()._chapter1));
}

TEST_F(MemorialZone, OnlyChaptersOneToFour) {
    // 0 and 5 lie just outside the two ends of the range, and -1 covers negative values. None of
    // them may open a panel.
    for (int value : {0, 5, -1}) {
        Manager().ShowChapterButton(value);
    }
    Frames(10);
    for (auto* chapter :
         {&Manager()._chapter1, &Manager()._chapter2, &Manager()._chapter3, &Manager()._chapter4}) {
        EXPECT_FALSE(Shown(*chapter));
    }
    EXPECT_EQ(GameObject::Find("ChapterSpots")->transform().childCount(), 4u);
}

TEST_F(MemorialZone, APictureOpensFullScreenAndCloses) {
    Manager().ShowChapterButton(2);
    Frames(10);
    ASSERT_TRUE(ButtonNamed("Chapter2Picture1").Click());
    Frames(10);
    EXPECT_TRUE(Shown(Manager().newspaperOverlayView));
    // The picture is looked up from the pressed button, so the sprite's name shows that chapter
    // 2's own picture was used.
    ASSERT_NE(Manager().newspaperOverlayImage->sprite, nullptr);
    EXPECT_EQ(Manager().newspaperOverlayImage->sprite->name, "Chapter 2 Newspaper");
    ASSERT_TRUE(ButtonNamed("NewspaperCloseButton").Click());
    Frames(12);
    EXPECT_FALSE(Shown(Manager().newspaperOverlayView));
}

TEST_F(MemorialZone, NoSelectedButtonOpensNothing) {
    // Both handlers learn which button was pressed from the event system's selection. With nothing
    // selected they must return without opening a view.
    UI::EventSystem::SetSelectedGameObject(nullptr);
    Manager().ImageButton();
    Manager().VideoButton();
    Frames(10);
    EXPECT_FALSE(Shown(Manager().newspaperOverlayView));
    EXPECT_FALSE(Shown(Manager().uiViewVideoPlayer));
}

TEST_F(MemorialZone, AVideoPlaysWithTheMusicOffAndTheLoaderGoesWhenItStarts) {
    ASSERT_NO_FATAL_FAILURE(PressVideo(1));
    Frames(10);
    EXPECT_TRUE(Shown(Manager().uiViewVideoPlayer));
    // Ten quick frames are enough for the panel to appear but not for the stream to start, so the
    // loader is still up.
    EXPECT_TRUE(Shown(Manager().videoLoader));
    // The loader going away marks the start of playback, and the checks below rely on that.
    ASSERT_TRUE(PumpUntil([] { return !Shown(Manager().videoLoader); }));
    EXPECT_TRUE(Manager().hostedVideoPlayer->IsPlaying());
    EXPECT_NE(Manager().hostedVideoPlayer->screen->texture, nullptr);
    EXPECT_EQ(Manager().videoStatusText->text(), "");

    ASSERT_TRUE(ButtonNamed("VideoPanelCloseButton").Click());
    // The frames cover the panel's hide animation before the player and its texture are checked.
    Frames(30);
    EXPECT_FALSE(Shown(Manager().uiViewVideoPlayer));
    EXPECT_FALSE(Manager().hostedVideoPlayer->IsPlaying());
    EXPECT_EQ(Manager().hostedVideoPlayer->screen->texture, nullptr);
    EXPECT_FLOAT_EQ(Music(), 1.f);
}

TEST_F(MemorialZone, AVideoThatCannotPlayTakesTheLoaderDownAndSaysSo) {
    // The page itself is refused, so no stream address is ever found and the failure comes before
    // playback.
    http->Reply(HttpMatch::Exact("GET", WorldTest::kBase + "/watch/private"),
                HttpResponse::FromStatus(404, "<html>gone</html>"));
    GameObject& button = UI::CreateUIObject("PrivateVideo", &Manager()._chapter4->gameObject());
    button.AddComponent<Zelvo::Project::Scripts::TovanZone::TzVideoButton>().videoUrlLink =
        WorldTest::kBase + "/watch/private";
    // The handler is called directly and not through a click, so the selection it reads has to be
    // set by hand.
    UI::EventSystem::SetSelectedGameObject(&button);
    Manager().VideoButton();
    ASSERT_TRUE(
        PumpUntil([] { return Manager().videoStatusText->text() == TovanZoneManager::kVideoFailedText; }));
    EXPECT_FALSE(Shown(Manager().videoLoader));
    EXPECT_TRUE(Shown(Manager().uiViewVideoPlayer));  // the visitor closes it
    // A failed video keeps the music off while its panel is open. Closing the panel gives it back,
    // the same way as after a video that played.
    EXPECT_FLOAT_EQ(Music(), 0.f);
    Manager().StopShowingVideo();
    EXPECT_FLOAT_EQ(Music(), 1.f);
}

TEST_F(MemorialZone, ClosingWhileLoadingRestoresTheMusic) {
    // Holds back the page reply so that the panel is closed while the lookup is still waiting.
    http->Hold(true);
    ASSERT_NO_FATAL_FAILURE(PressVideo(3));
    ASSERT_TRUE(ButtonNamed("VideoPanelCloseButton").Click());
    // The reply now arrives after the close. It must not start the player, show the loader again
    // or silence the music.
    http->ReleaseAll();
    http->Hold(false);
    Frames(30);
    EXPECT_FLOAT_EQ(Music(), 1.f);
    EXPECT_FALSE(Manager().hostedVideoPlayer->IsPlaying());
    EXPECT_FALSE(Shown(Manager().videoLoader));
}

TEST_F(MemorialZone, LeavingTheZoneWithAVideoOpenGivesTheMusicBack) {
    ASSERT_NO_FATAL_FAILURE(PressVideo(4));
    // The zone is removed without its close button, so the music has to come back through the
    // manager's own removal.
    Destroy(Manager().gameObject());
    Frames(2);
    EXPECT_FLOAT_EQ(Music(), 1.f);
}

TEST_F(MemorialZone, TheMarkersPulseTowardsAFifthAndBack) {
    GameObject* marker = GameObject::Find("ChapterSpots/Chapter1/Marker");
    ASSERT_NE(marker, nullptr);
    // The two start at the opposite ends so that the samples replace them: any scale below 1
    // lowers `low`, any above 0 raises `high`.
    float low = 1, high = 0;
    for (int i = 0; i < 100; ++i) {  // 5 s: more than one way there and back
        Wait(0.05);
        const glm::vec3 s = marker->transform().localScale();
        // The marker grows evenly in width and height, so measuring one axis is enough.
        EXPECT_NEAR(s.x, s.y, 1e-5f);
        low = std::min(low, s.x);
        high = std::max(high, s.x);
    }
    // Samples are 0.05 s apart and can miss the exact turning points, hence the tolerance.
    EXPECT_NEAR(low, 0.2f, 0.05f);
    EXPECT_NEAR(high, 1.0f, 0.05f);
}

}  // namespace
