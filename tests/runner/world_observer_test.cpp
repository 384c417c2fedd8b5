// The transcript's room lines (joins with the room name and player count, players coming
// and going, leaving) and voice lines.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

#include "platform/engine.h"
#include "platform/headless/local_realtime.h"
#include "platform/headless/voice_devices.h"
#include "runner/transcript.h"
#include "runner/voice_steps.h"
#include "runner/world_steps.h"

namespace {

using namespace Expo::Platform;
using Expo::Runner::Transcript;
using Expo::Runner::VoiceObserver;
using Expo::Runner::WorldObserver;

// Two clients of one in-process hub, connected and ready; "Nadia" is the current service.
class TwoClients : public ::testing::Test {
protected:
    void SetUp() override {
        me->SetNickName("Nadia");
        other->SetNickName("Rafi");
        me->ConnectUsingSettings({});
        other->ConnectUsingSettings({});
        Run([&] { return me->IsConnectedAndReady() && other->IsConnectedAndReady(); });
    }
    void Run(const std::function<bool()>& done) { ASSERT_TRUE(engine.RunUntil(done, 200)); }
    void CreateRoom() {
        RoomOptions options;
        options.customRoomProperties = {{"Scene", "Exterior Scene"}};
        options.customRoomPropertiesForLobby = {"Scene"};
        me->CreateRoom("Exterior Scene42", options);
        Run([&] { return me->InRoom(); });
    }
    void OtherJoins() {
        other->JoinRandomRoom({{"Scene", "Exterior Scene"}}, 0);
        Run([&] { return me->PlayerListOthers().size() == 1; });
    }

    Engine engine;
    std::shared_ptr<LocalRealtimeHub> rooms = std::make_shared<LocalRealtimeHub>();
    std::shared_ptr<LocalRealtimeService> me = std::make_shared<LocalRealtimeService>(rooms);
    std::shared_ptr<LocalRealtimeService> other = std::make_shared<LocalRealtimeService>(rooms);
    Subscription polledMe = engine.AddIoSource(*me);
    Subscription polledOther = engine.AddIoSource(*other);
    Realtime::ScopedService current{me};
    std::ostringstream out;
    Transcript transcript{out, [] { return 1.0; }};
};

TEST_F(TwoClients, TheWorldObserverWritesRoomJoinsPlayersAndLeaves) {
    WorldObserver observer(transcript);
    CreateRoom();
    OtherJoins();
    engine.RunFrame(1.0 / 60);
    other->LeaveRoom();
    Run([&] { return me->PlayerListOthers().empty(); });
    engine.RunFrame(1.0 / 60);
    me->LeaveRoom();
    Run([&] { return !me->InRoom(); });
    engine.RunFrame(1.0 / 60);

    const std::string text = out.str();
    const auto at = [&](const char* line) { return text.find(line); };
    ASSERT_NE(at("room \"Exterior Scene42\" joined, 1 player"), std::string::npos) << text;
    ASSERT_NE(at("player \"Rafi\" entered, 2 players"), std::string::npos) << text;
    ASSERT_NE(at("player \"Rafi\" left, 1 player"), std::string::npos) << text;
    ASSERT_NE(at("room left"), std::string::npos) << text;
    EXPECT_LT(at("joined"), at("entered"));
    EXPECT_LT(at("entered"), at("left, 1 player"));
    EXPECT_LT(at("left, 1 player"), at("room left"));
}

// The transcript's voice lines: another player's voice heard, and stopped after a quiet
// second with how long it was heard; a voice played at no gain (a muted app) is not heard.
TEST_F(TwoClients, TheVoiceObserverSaysWhoseVoiceIsHeardWhenItStartsAndStopsAndIgnoresSilencedOnes) {
    CreateRoom();
    OtherJoins();
    const int rafi = other->LocalPlayer().actorNumber;

    auto output = std::make_shared<HeadlessVoiceOutput>(HeadlessVoiceOutput::Options{});
    VoiceObserver observer(engine, transcript, output);
    EXPECT_EQ(VoiceObserver::Current(), &observer);
    VoiceFrame tone{};
    for (std::size_t i = 0; i < tone.size(); ++i) {
        tone[i] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440 * static_cast<double>(i) / 48000));
    }
    // One frame per engine frame of 20 ms for that long, at that gain.
    auto speak = [&](int speaker, double seconds, float gain) {
        for (int n = 0; n < static_cast<int>(std::lround(seconds / 0.02)); ++n) {
            output->Play(speaker, tone, gain, Time::unscaledTime());
            engine.RunFrame(0.02);
        }
    };
    auto quiet = [&](double seconds) {
        for (int n = 0; n < static_cast<int>(std::lround(seconds / 0.02)); ++n) {
            engine.RunFrame(0.02);
        }
    };

    speak(rafi, 0.5, 0.f);  // muted: played, but nobody hears it
    quiet(1.5);
    EXPECT_EQ(out.str().find("voice of"), std::string::npos) << out.str();
    EXPECT_LT(observer.LastHeard("Rafi"), 0);

    const double before = Time::unscaledTime();
    speak(rafi, 2.0, 1.f);
    EXPECT_GE(observer.LastHeard("Rafi"), before);
    EXPECT_NE(out.str().find("voice of \"Rafi\" heard"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("stopped"), std::string::npos) << "a voice still heard has not stopped";
    quiet(0.5);
    EXPECT_EQ(out.str().find("stopped"), std::string::npos) << "half a second is a pause, not an end";
    quiet(0.6);
    EXPECT_NE(out.str().find("voice of \"Rafi\" stopped, 2.0s heard"), std::string::npos) << out.str();

    // A speaker the room does not list (gone meanwhile) is named by its number.
    speak(99, 0.2, 1.f);
    EXPECT_NE(out.str().find("voice of \"player 99\" heard"), std::string::npos) << out.str();
}

}  // namespace
