// The transcript's voice lines: another player's voice heard, and stopped after a quiet
// second with how long it was heard; a voice played at no gain (a muted app) is not heard.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "platform/engine.h"
#include "platform/headless/local_realtime.h"
#include "platform/headless/voice_devices.h"
#include "runner/transcript.h"
#include "runner/voice_steps.h"

namespace {

using namespace Expo::Platform;
using Expo::Runner::Transcript;
using Expo::Runner::VoiceObserver;

TEST(VoiceObserver, SaysWhoseVoiceIsHeardWhenItStartsAndStopsAndIgnoresSilencedOnes) {
    Engine engine;
    auto rooms = std::make_shared<LocalRealtimeHub>();
    auto me = std::make_shared<LocalRealtimeService>(rooms);
    auto other = std::make_shared<LocalRealtimeService>(rooms);
    Subscription polledMe = engine.AddIoSource(*me);
    Subscription polledOther = engine.AddIoSource(*other);
    Realtime::ScopedService current(me);
    me->SetNickName("Nadia");
    other->SetNickName("Rafi");
    me->ConnectUsingSettings({});
    other->ConnectUsingSettings({});
    ASSERT_TRUE(
        engine.RunUntil([&] { return me->IsConnectedAndReady() && other->IsConnectedAndReady(); }, 200));
    RoomOptions options;
    options.customRoomProperties = {{"Scene", "Exterior Scene"}};
    options.customRoomPropertiesForLobby = {"Scene"};
    me->CreateRoom("Exterior Scene42", options);
    ASSERT_TRUE(engine.RunUntil([&] { return me->InRoom(); }, 200));
    other->JoinRandomRoom({{"Scene", "Exterior Scene"}}, 0);
    ASSERT_TRUE(engine.RunUntil([&] { return me->PlayerListOthers().size() == 1; }, 200));
    const int rafi = other->LocalPlayer().actorNumber;

    auto output = std::make_shared<HeadlessVoiceOutput>(HeadlessVoiceOutput::Options{});
    std::ostringstream out;
    Transcript transcript(out, [] { return 1.0; });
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
