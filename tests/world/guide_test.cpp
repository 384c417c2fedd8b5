// The guided tour: each place's guide shows once per installation, types its speech
// one character per interval while its voice plays once, and closes one second after
// the voice or at once with the skip button.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "platform/world3d.h"
#include "world/GuideManager.h"
#include "world/MultiplayerReferenceManager.h"
#include "world/MultiplayerSceneHandler.h"

namespace {

using namespace Expo::Platform;
using Zelvo::GuideThrough::Scripts::Guide;
using Zelvo::GuideThrough::Scripts::GuideManager;
namespace MP = Zelvo::Project::Scripts::Multiplayer;

// Fixture that gives a test its own data folder, settings store and engine. The helpers drive
// whatever `active` points to, so a test can swap in a second engine and still use them.
class GuideTest : public ::testing::Test {
protected:
    GuideTest() {
        Log::SetConsoleLevel("warning");
        // The process id and the test name keep test processes running side by side out of each
        // other's folder. The folder is emptied first, because a key left by an earlier run would
        // make a guide count as seen.
        folder = std::filesystem::path(::testing::TempDir()) /
                 ("guide_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        EXPECT_TRUE(Files::SetDataFolder(folder).Ok());
        // The store is created after the data folder is set, since it reads its values from there.
        settings = std::make_unique<SettingsStore>();
        Services::InstallSettings(settings.get());
    }
    ~GuideTest() override {
        // The installed pointer is withdrawn before the store it points to is destroyed.
        Services::InstallSettings(nullptr);
        settings.reset();
        std::filesystem::remove_all(folder);
    }

    // Builds a panel with text and skip button and a manager holding three points. The points
    // share speech and voice length and differ just in name and clip name, so the clip that plays
    // tells which point was chosen.
    GuideManager& NewGuide(Guide kind, const std::string& speech = "Hello", double voice = 2.0) {
        UI::Canvas& canvas = UI::CreateCanvas("GuideCanvas");
        UI::UIView& view = UI::AddView(canvas.gameObject(), "GuideView", true);
        GuideManager& g = canvas.gameObject().AddComponent<GuideManager>();
        g.guide = kind;
        g.exteriorKey = "guide_exterior";
        g.exhibitorKey = "guide_exhibitor";
        g.tovanZoneKey = "guide_tovan_zone";
        for (const char* key : {"guide_exterior", "guide_exhibitor", "guide_tovan_zone"}) {
            // A point is found by its name, which here equals the settings key of its place.
            g.guidePointsArray.push_back(
                {key, AudioClip::Create(std::string(key) + " voice", voice), speech});
        }
        g.guideView = &view;
        g.dialogText = &UI::AddText(view.gameObject(), "DialogText", "");
        g.skipButton = &UI::AddButton(view.gameObject(), "GuideSkipButton", "Skip");
        // One frame lets the new components start before a test calls a Play method.
        active->RunFrame(0.01);  // started
        return g;
    }
    // Runs whole frames of 0.01 s. The small tolerance stops rounding in the summed `t` from
    // adding a frame: 1.5 gives 150 frames. A length between steps rounds up: 0.505 gives 51
    // frames, 0.51 s.
    void Advance(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kStep) {
            active->RunFrame(kStep);
        }
    }
    // Runs until the panel is fully shown: the voice and typing begin in that frame.
    void UntilShown(GuideManager& g) {
        // Gives the show animation at most 100 frames, one second of engine time, before failing.
        for (int i = 0; i < 100 && !g.guideView->isVisible(); ++i) {
            active->RunFrame(0.01);
        }
        ASSERT_TRUE(g.guideView->isVisible());
    }
    AudioSource* Voice(GuideManager& g) { return g.gameObject().GetComponent<AudioSource>(); }

    static constexpr double kStep = 0.01;
    std::filesystem::path folder;
    std::unique_ptr<SettingsStore> settings;
    Engine engine;
    Engine* active = &engine;  // the engine of the current run
};

// Timeline with half a second per letter: letters fall at 0, 0.5, 1, 1.5 and 2 s, the 2 s voice
// ends, and the panel closes at 3 s.
TEST_F(GuideTest, TypesOneCharacterPerIntervalWhileTheVoicePlaysThenCloses) {
    GuideManager& g = NewGuide(Guide::ExteriorGuide, "Hello", 2.0);
    g.PlayExteriorGuide();
    EXPECT_EQ(settings->GetInt("guide_exterior"), 1);  // seen as soon as it starts
    UntilShown(g);
    EXPECT_EQ(g.dialogText->text(), "H");
    ASSERT_NE(Voice(g), nullptr);
    EXPECT_TRUE(Voice(g)->isPlaying());
    EXPECT_EQ(Voice(g)->clip->name, "guide_exterior voice");
    EXPECT_FALSE(Voice(g)->loop);
    EXPECT_FLOAT_EQ(g.audioLength, 2.0f);
    // 0.51 s have passed, just beyond the second letter at 0.5 s.
    Advance(0.505);
    EXPECT_EQ(g.dialogText->text(), "He");
    // Now at 2.01 s, just past the fifth letter.
    Advance(1.5);
    EXPECT_EQ(g.dialogText->text(), "Hello");
    EXPECT_TRUE(g.guideView->isVisible());
    Advance(0.9);  // 2.9 s after the show: still up, the voice played once and ended
    EXPECT_TRUE(g.guideView->isVisible());
    EXPECT_FALSE(Voice(g)->isPlaying());
    Advance(0.2);  // past voice + 1 s
    EXPECT_FALSE(g.guideView->isVisible());
    EXPECT_FALSE(g.skipButton->interactable);
}

TEST_F(GuideTest, ALongVoiceClosesThePanelOneSecondAfterItEvenIfTypingIsUnfinished) {
    // Forty letters at two per second need about 19.5 s, but the panel closes at 11 s, so the
    // voice length decides and the text stays cut.
    GuideManager& g = NewGuide(Guide::ExhibitorGuide, std::string(40, 'x'), 10.0);
    g.PlayExhibitorGuide();
    UntilShown(g);
    Advance(10.9);
    EXPECT_TRUE(g.guideView->isVisible());
    Advance(0.2);
    EXPECT_FALSE(g.guideView->isVisible());
    const std::string typed = g.dialogText->text();
    EXPECT_LT(typed.size(), 40u);
    // Two more seconds would add four letters if typing still ran.
    Advance(2);
    EXPECT_EQ(g.dialogText->text(), typed);  // typing stopped with the panel
}

TEST_F(GuideTest, SkipClosesAtOnceAndStopsVoiceAndTyping) {
    GuideManager& g = NewGuide(Guide::TovanZoneGuide, "Memorial", 5.0);
    g.PlayTovanZoneGuide();
    UntilShown(g);
    // Letters at 0, 0.5 and 1 s have appeared, so three of eight are typed when skip is pressed.
    Advance(1.01);
    ASSERT_EQ(g.dialogText->text(), "Mem");
    ASSERT_TRUE(g.skipButton->Click());
    // Checked before another frame runs: the click itself stops the voice and disables the button.
    EXPECT_FALSE(Voice(g)->isPlaying());
    EXPECT_FALSE(g.skipButton->interactable);
    // Leaves time for the hide animation and passes 1.5 s, when the fourth letter would have come.
    Advance(0.5);
    EXPECT_FALSE(g.guideView->isVisible());
    EXPECT_EQ(g.dialogText->text(), "Mem");
}

TEST_F(GuideTest, EachGuideShowsOncePerDataFolder) {
    {
        GuideManager& g = NewGuide(Guide::ExhibitorGuide);
        g.PlayExhibitorGuide();
        UntilShown(g);
    }
    // A later visit of the app: a fresh store read from the same folder, a fresh scene.
    settings = std::make_unique<SettingsStore>();
    // Assigning the new store destroyed the old one, so the installed pointer has to be replaced
    // before any guide reads it.
    Services::InstallSettings(settings.get());
    Engine next;
    // From here the helpers run the second engine, and NewGuide builds its scene for it.
    active = &next;
    GuideManager& again = NewGuide(Guide::ExhibitorGuide);
    again.PlayExhibitorGuide();
    Advance(1);
    EXPECT_FALSE(again.guideView->isShownInDump());
    // Another place's guide is still unseen.
    again.PlayExteriorGuide();
    UntilShown(again);
}

// The key is written whether or not a point is found, so a place without a point still counts as
// seen.
TEST_F(GuideTest, NoPointNamedLikeTheKeyShowsNothingYetTheKeyIsStored) {
    GuideManager& g = NewGuide(Guide::ExteriorGuide);
    g.guidePointsArray.clear();
    g.PlayExteriorGuide();
    Advance(1);
    EXPECT_FALSE(g.guideView->isShownInDump());
    EXPECT_TRUE(settings->HasKey("guide_exterior"));
}

TEST_F(GuideTest, TypingKeepsMultiByteLettersWhole) {
    // Three letters in five bytes: each accented letter takes two, and a step by bytes would show
    // half of one.
    GuideManager& g = NewGuide(Guide::ExteriorGuide, "\xC3\xA9t\xC3\xA9", 5.0);  // "été"
    g.PlayExteriorGuide();
    UntilShown(g);
    EXPECT_EQ(g.dialogText->text(), "\xC3\xA9");
    Advance(0.505);
    EXPECT_EQ(g.dialogText->text(), "\xC3\xA9t");
    Advance(0.5);
    EXPECT_EQ(g.dialogText->text(), "\xC3\xA9t\xC3\xA9");
}

TEST_F(GuideTest, TheSpawnedAvatarPlaysTheGuideOfTheZoneKind) {
    const struct {
        Guide kind;
        const char* key;
    } cases[] = {{Guide::ExteriorGuide, "guide_exterior"},
                 {Guide::ExhibitorGuide, "guide_exhibitor"},
                 {Guide::TovanZoneGuide, "guide_tovan_zone"}};
    // A round starts with no keys and a new engine, so nothing seen or created in the round before
    // can affect it.
    for (const auto& c : cases) {
        settings->DeleteAll();
        Engine run;
        active = &run;
        GameObject& world = GameObject::Create("ReferenceManager");
        auto& hub = world.AddComponent<MP::MultiplayerReferenceManager>();
        auto& handler = GameObject::Create("MultiplayerManager").AddComponent<MP::MultiplayerSceneHandler>();
        hub.multiplayerSceneHandler = &handler;
        GuideManager& g = NewGuide(c.kind);
        // The guide is started by the spawn event and not by a Play call, so this covers the
        // choice made from `guide`.
        handler.CharacterInstantiated.Raise();
        for (const auto& other : cases) {
            // Checking all three keys proves that the matching guide ran and the other two did
            // not. The `std::string` makes this a comparison of text, not of pointers.
            EXPECT_EQ(settings->HasKey(other.key), other.key == std::string(c.key)) << c.key;
        }
        UntilShown(g);
    }
}

}  // namespace
