// The stall radio end to end: the stand-in backend's sample station (an MP3 served over
// HTTP) starts 1 s after the visitor walks into a stall and its sound reaches the client's
// sound output; a station address that does not answer leaves the visit going on.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "app/UniversalAudioManager.h"
#include "e2e/journey_support.h"
#include "lobby/ExhibitorInfoHolder.h"
#include "platform/engine.h"
#include "platform/headless/voice_devices.h"
#include "platform/sound.h"
#include "stalls/AudioStreamHandler.h"
#include "stalls/CorridorSceneReferenceManager.h"
#include "stalls/StallScript.h"

namespace {

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Exhibitor_Gallery::CorridorSceneReferenceManager;
using Zelvo::Project::Scripts::Exhibitor_Gallery::StallCustomization::StallScript;

const std::string kEmail = "visitor@expo.example.com";  // a demo visitor of the seed

class StallRadioJourney : public E2e::JourneyFixture {
protected:
    void SetUp() override {
        StartPeers("1.0");
        config = ClientConfig("1.0");
    }
    // Signs in, passes the customizer and tours into a hall of the e-commerce zone.
    StallScript& IntoAHall() {
        Launch();
        EXPECT_TRUE(SignInToLobby(kEmail));
        Zelvo::Project::Scripts::Menu_Scene::Events::ExhibitorInfoHolder::Instance()->categorySlug =
            "e-commerce";
        EXPECT_TRUE(Tap("StartTourButton"));
        EXPECT_TRUE(RunUntil([] { return Dressed("LargeStall_1") != nullptr; }));
        StallScript* stall = Dressed("LargeStall_1");
        if (stall == nullptr) {
            throw std::runtime_error("no dressed stall");
        }
        return *stall;
    }
    static StallScript* Dressed(const std::string& slot) {
        GameObject* o = GameObject::Find(slot);
        StallScript* s = o != nullptr ? o->GetComponent<StallScript>() : nullptr;
        return s != nullptr && !s->stall_slug.empty() ? s : nullptr;
    }
    static InternetRadioPlayer& Radio() {
        return *CorridorSceneReferenceManager::instance()->audioStreamHandler->radioPlayer;
    }
    static VoiceLevel Heard(int stream = Radio().stream()) {
        auto* output = dynamic_cast<HeadlessVoiceOutput*>(Sound::Output().get());
        return output != nullptr ? output->Level(stream) : VoiceLevel{};
    }
    static int Music() {
        return Zelvo::Project::Scripts::Core::UniversalAudioManager::Instance()->audioSource->soundStream();
    }
};

TEST_F(StallRadioJourney, TheStallsStationIsHeardWhileTheVisitorIsThereInsteadOfTheMusic) {
    StallScript& stall = IntoAHall();
    ASSERT_NE(stall.audioLink.find("/media/audio/stall-radio-"), std::string::npos) << stall.audioLink;
    ASSERT_TRUE(Sound::Output() != nullptr);
    ASSERT_NE(Music(), 0);
    EXPECT_GT(Heard(Music()).lastRms, 0.01) << "the music plays at the stored volume (1)";
    stall.TriggerEnter();
    ASSERT_TRUE(RunUntil([] { return Heard().frames >= 25; }));  // half a second of sound
    EXPECT_EQ(Heard(Music()).lastRms, 0.0) << "the music is off at the stall";
    EXPECT_EQ(Radio().stationAddress(), stall.audioLink);
    EXPECT_GT(Heard().peakRms, 0.05) << "a tone, not silence";
    stall.TriggerExit();
    EXPECT_FALSE(Radio().IsPlaying());
}

TEST_F(StallRadioJourney, AStationThatDoesNotAnswerTakesTheFailurePathAndTheVisitGoesOn) {
    StallScript& stall = IntoAHall();
    stall.audioLink = "http://127.0.0.1:1/radio.mp3";
    std::string error;
    Subscription s =
        Radio().errorReceived.Subscribe([&](InternetRadioPlayer&, const std::string& why) { error = why; });
    stall.TriggerEnter();
    ASSERT_TRUE(RunUntil([&] { return !error.empty(); }));
    EXPECT_FALSE(Radio().IsPlaying());
    EXPECT_EQ(Heard().frames, 0u);
    // The visit goes on: the stall view is sent and recorded.
    const double until = Time::time() + 4.0;  // the view leaves 2.5 s after walking in
    ASSERT_TRUE(RunUntil([&] { return Time::time() >= until; }));
    const HttpResponse r = Fetch(HttpRequest::Get(BackendUrl() + "/dev/analytics"));
    EXPECT_NE(r.body.find("\"stall_view\""), std::string::npos) << r.body;
    EXPECT_NE(r.body.find(stall.stall_slug), std::string::npos) << r.body;
    stall.TriggerExit();
}

}  // namespace
