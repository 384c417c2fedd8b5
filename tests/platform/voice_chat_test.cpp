// Voice between the players of one room: a recorder on one client, voice views on
// the avatars, the loopback carrier between them, and what the other client hears.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/device.h"
#include "platform/engine.h"
#include "platform/headless/loopback_voice.h"
#include "platform/headless/voice_devices.h"
#include "platform/log.h"
#include "platform/realtime.h"
#include "platform/services.h"
#include "platform/voice.h"
#include "platform/voice_support.h"
#include "platform/world3d/audio.h"

namespace {

using namespace Expo::Platform;

// One client of the room: its carrier, what it hears, and its voice client.
struct Client {
    Client(Engine& engine, LoopbackVoiceRoom& room, std::shared_ptr<Microphone> microphone)
        : transport(room.Join()),
          output(std::make_shared<HeadlessVoiceOutput>(HeadlessVoiceOutput::Options{})),
          voice(std::make_shared<VoiceClient>(transport, std::move(microphone), output)),
          io(engine.AddIoSource(*transport)) {}

    std::shared_ptr<LoopbackVoiceTransport> transport;
    std::shared_ptr<HeadlessVoiceOutput> output;
    std::shared_ptr<VoiceClient> voice;
    Subscription io;
};

class VoiceChat : public testing::Test {
protected:
    VoiceChat() {
        Services::InstallDevice(&device);
        AudioListener::SetVolume(1);
        device.RequestPermission(Permission::Microphone, [](bool) {});
        device.BeginFrame();
        // The avatar of A's player (actor 1) on both clients, and B's avatar (actor 2) on A.
        aOwn = &Avatar("A on A", 1001, a.transport->actorNumber(), true, a);
        aOnB = &Avatar("A on B", 1001, a.transport->actorNumber(), false, b);
        bOnA = &Avatar("B on A", 2001, b.transport->actorNumber(), false, a);
        Frames(1);  // the views start
    }
    ~VoiceChat() override {
        AudioListener::SetVolume(1);
        Services::InstallDevice(nullptr);
    }

    VoiceView& Avatar(const char* name, int viewId, int owner, bool mine, Client& on) {
        GameObject& o = GameObject::Create(name);
        o.AddComponent<NetworkView>().AssignIdentity(viewId, owner, mine, nullptr);
        VoiceView& view = o.AddComponent<VoiceView>();
        view.client = on.voice;
        return view;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.RunFrame(1.0 / 60);
        }
    }
    Recorder& recorder() { return *aOwn->RecorderInUse(); }
    Speaker& speakerOfAOnB() { return *aOnB->SpeakerInUse(); }
    // What B heard of A from the given sample on.
    std::vector<std::int16_t> HeardByB(std::size_t from = 0) {
        std::vector<std::int16_t> mixed = b.output->Mixed();
        return from < mixed.size()
                   ? std::vector<std::int16_t>(mixed.begin() + static_cast<long>(from), mixed.end())
                   : std::vector<std::int16_t>{};
    }

    Engine engine;
    Device device;
    std::shared_ptr<LoopbackVoiceRoom> room = std::make_shared<LoopbackVoiceRoom>();
    Client a{engine, *room, std::make_shared<ToneMicrophone>(440, 0.5)};
    Client b{engine, *room, std::make_shared<ToneMicrophone>(1000, 0.5)};
    VoiceView* aOwn = nullptr;
    VoiceView* aOnB = nullptr;
    VoiceView* bOnA = nullptr;
};

TEST_F(VoiceChat, TheLocalAvatarIsTheRecordersViewAndOthersGetASpeaker) {
    EXPECT_TRUE(aOwn->IsRecorder());
    ASSERT_NE(aOwn->RecorderInUse(), nullptr);
    EXPECT_FALSE(aOwn->IsSpeaker());
    EXPECT_FALSE(aOwn->RecorderInUse()->TransmitEnabled());  // nobody is heard until they switch it on

    EXPECT_FALSE(aOnB->IsRecorder());
    EXPECT_EQ(aOnB->RecorderInUse(), nullptr);
    ASSERT_TRUE(aOnB->IsSpeaker());
    EXPECT_EQ(aOnB->SpeakerInUse()->actorNumber(), 1);
    EXPECT_NE(aOnB->gameObject().GetComponent<AudioSource>(), nullptr);

    // A recorder set by the scene (one that outlives the avatar) is used instead of a new one.
    GameObject& keeper = GameObject::Create("voice connection");
    Recorder& primary = keeper.AddComponent<Recorder>();
    GameObject& next = GameObject::Create("A on A, next zone");
    next.AddComponent<NetworkView>().AssignIdentity(1002, 1, true, nullptr);
    VoiceView& nextView = next.AddComponent<VoiceView>();
    nextView.recorder = &primary;
    Frames(1);
    EXPECT_EQ(nextView.RecorderInUse(), &primary);
    EXPECT_EQ(next.GetComponent<Recorder>(), nullptr);

    // Asked in the frame it was built, before it started (as the spawning code does).
    GameObject& fresh = GameObject::Create("A on A, just spawned");
    fresh.AddComponent<NetworkView>().AssignIdentity(1003, 1, true, nullptr);
    VoiceView& freshView = fresh.AddComponent<VoiceView>();
    EXPECT_TRUE(freshView.IsRecorder());
    EXPECT_EQ(freshView.RecorderInUse(), fresh.GetComponent<Recorder>());

    GameObject& plain = GameObject::Create("not networked");
    VoiceView& alone = plain.AddComponent<VoiceView>();
    Frames(1);
    EXPECT_FALSE(alone.IsRecorder());
    EXPECT_FALSE(alone.IsSpeaker());
}

TEST_F(VoiceChat, AToneTransmittedByAIsHeardByBAndOnlyByB) {
    recorder().SetTransmitEnabled(true);
    Frames(60);  // one second
    EXPECT_GE(recorder().framesSent(), 48u);
    EXPECT_GE(speakerOfAOnB().framesPlayed(), 47u);
    EXPECT_EQ(speakerOfAOnB().framesConcealed(), 0u);
    EXPECT_EQ(speakerOfAOnB().framesDropped(), 0u);

    const std::vector<std::int16_t> heard = HeardByB(4800);  // past the codec's start
    ASSERT_GT(heard.size(), 24000u);
    EXPECT_NEAR(VoiceTest::ToneLevel(heard, 440), 0.5, 0.1);
    EXPECT_LT(VoiceTest::ToneLevel(heard, 1000), 0.02);  // B's own microphone is not in it
    EXPECT_GT(b.output->Level(1).lastRms, 0.2);
    EXPECT_EQ(a.output->Levels().size(), 0u);  // B does not transmit, A hears nothing
    EXPECT_TRUE(a.output->Mixed().empty());
}

TEST_F(VoiceChat, WithTransmitOffNothingIsSentButTheMicrophoneKeepsItsTime) {
    Frames(60);
    EXPECT_GE(recorder().framesRead(), 48u);  // read in engine time, then dropped
    EXPECT_EQ(recorder().framesSent(), 0u);
    EXPECT_EQ(speakerOfAOnB().framesPlayed(), 0u);
    EXPECT_TRUE(b.output->Mixed().empty());

    recorder().SetTransmitEnabled(true);
    Frames(30);
    recorder().SetTransmitEnabled(false);
    const std::uint64_t sent = recorder().framesSent();
    Frames(30);
    EXPECT_EQ(recorder().framesSent(), sent);
    EXPECT_LE(speakerOfAOnB().framesPlayed(), sent);
}

TEST_F(VoiceChat, FramesAreReadInEngineTimeOnlyOnceThePermissionIsHeld) {
    device.RevokePermission(Permission::Microphone);
    recorder().SetTransmitEnabled(true);
    LogCapture log;
    Frames(30);
    EXPECT_FALSE(recorder().IsRecording());
    EXPECT_EQ(recorder().framesRead(), 0u);
    EXPECT_TRUE(log.Contains("microphone permission"));

    device.RequestPermission(Permission::Microphone, [](bool) {});
    device.BeginFrame();
    Frames(1);  // starts recording from now
    for (int i = 0; i < 10; ++i) {
        engine.RunFrame(0.1);  // 100 ms frames: five 20 ms frames each
    }
    EXPECT_TRUE(recorder().IsRecording());
    EXPECT_EQ(recorder().framesRead(), 50u);
    engine.RunFrame(3.0);  // a stall: at most a few frames, the rest is skipped
    EXPECT_EQ(recorder().framesRead(), 50u + Recorder::kMaxFramesPerUpdate);
}

TEST_F(VoiceChat, MasterVolumeMutesEveryVoiceAndRestoresIt) {
    recorder().SetTransmitEnabled(true);
    Frames(30);
    const std::size_t beforeMute = b.output->Mixed().size();
    AudioListener::SetVolume(0);
    Frames(30);
    const std::size_t muted = b.output->Mixed().size();
    EXPECT_EQ(b.output->Level(1).lastRms, 0);
    AudioListener::SetVolume(1);
    Frames(30);

    const std::vector<std::int16_t> all = b.output->Mixed();
    // Frames heard while muted are silence (a frame's margin on each side for the delay).
    const std::span<const std::int16_t> during(all.data() + beforeMute + 2 * 960,
                                               muted - beforeMute - 2 * 960);
    EXPECT_EQ(VoiceTest::Rms(during), 0);
    const std::span<const std::int16_t> after(all.data() + muted + 2 * 960, all.size() - muted - 2 * 960);
    EXPECT_NEAR(VoiceTest::ToneLevel(after, 440), 0.5, 0.1);
    EXPECT_GT(b.output->Level(1).lastRms, 0.2);

    // The speaker's own source is muted the same way.
    aOnB->gameObject().GetComponent<AudioSource>()->mute = true;
    Frames(5);
    EXPECT_EQ(b.output->Level(1).lastRms, 0);
}

TEST_F(VoiceChat, DroppedFramesAreConcealedWithoutAGap) {
    recorder().SetTransmitEnabled(true);
    Frames(30);
    a.transport->DropNextFrames(2);
    Frames(30);
    recorder().SetTransmitEnabled(false);
    Frames(2);  // the last frames land
    const Speaker& speaker = speakerOfAOnB();
    EXPECT_EQ(speaker.framesConcealed(), 2u);
    EXPECT_EQ(speaker.framesPlayed() + 2, recorder().framesSent());
    // One unbroken stream: the guessed frames sit in the gap, nothing restarted after it.
    const std::size_t delay = static_cast<std::size_t>(HeadlessVoiceOutput::kPlayoutDelaySeconds * 48000);
    const std::vector<std::int16_t> heard = HeardByB();
    EXPECT_EQ(heard.size(), delay + (speaker.framesPlayed() + 2) * 960);
    // Concealment fades, but the gap is not silence.
    for (std::size_t at = 4800; at + 960 <= heard.size(); at += 480) {
        EXPECT_GT(VoiceTest::Rms(std::span(heard.data() + at, 960)), 0.005) << "silent at sample " << at;
    }
}

TEST_F(VoiceChat, MalformedLateAndStrayFramesAreDroppedAndTheVoiceGoesOn) {
    recorder().SetTransmitEnabled(true);
    Frames(10);
    const std::uint64_t played = speakerOfAOnB().framesPlayed();
    LogCapture log;
    b.transport->Inject(1, {});                         // empty
    b.transport->Inject(1, {0x00});                     // a sequence number cut short
    b.transport->Inject(1, {0x00, 0x05, 0x0B});         // code 3 without a count
    b.transport->Inject(1, {0xFF, 0xF0, 0x0B, 0x00});   // zero frames
    b.transport->Inject(1, {0x00, 0x00, 0x78, 0x01});   // sequence 0 again: long past
    b.transport->Inject(77, {0x00, 0x00, 0x78, 0x01});  // a player nobody shows
    Frames(20);
    EXPECT_EQ(speakerOfAOnB().framesDropped(), 5u);
    EXPECT_GE(b.voice->unheardFrames(), 1u);
    EXPECT_GT(speakerOfAOnB().framesPlayed(), played + 10);
    EXPECT_EQ(speakerOfAOnB().framesConcealed(), 0u);  // the junk did not move the stream
    EXPECT_TRUE(log.Contains("dropped"));
}

TEST_F(VoiceChat, ADestroyedOrDisabledViewStopsReceiving) {
    recorder().SetTransmitEnabled(true);
    Frames(10);
    Speaker& speaker = speakerOfAOnB();
    speaker.SetEnabled(false);
    const std::uint64_t played = speaker.framesPlayed();
    const std::uint64_t unheard = b.voice->unheardFrames();
    Frames(10);
    EXPECT_EQ(speaker.framesPlayed(), played);
    EXPECT_GT(b.voice->unheardFrames(), unheard);
    speaker.SetEnabled(true);
    Frames(10);
    EXPECT_GT(speaker.framesPlayed(), played);

    const Ref<Speaker> gone(&speaker);
    Destroy(aOnB->gameObject());
    Frames(1);
    ASSERT_FALSE(gone);
    const std::uint64_t afterDestroy = b.voice->unheardFrames();
    Frames(20);  // frames keep coming for a view that no longer exists
    EXPECT_GT(b.voice->unheardFrames(), afterDestroy + 10);
}

TEST_F(VoiceChat, AnotherClientsFramesStaySeparateAndTheCarrierStampsTheSender) {
    // B transmits too: A hears B through B's avatar on A, never as A.
    Recorder& recorderOfB = GameObject::Create("B on B").AddComponent<Recorder>();
    recorderOfB.client = b.voice;
    recorderOfB.SetTransmitEnabled(true);
    recorder().SetTransmitEnabled(true);
    Frames(60);
    EXPECT_NEAR(VoiceTest::ToneLevel(a.output->Mixed(), 1000), 0.5, 0.1);
    EXPECT_LT(VoiceTest::ToneLevel(a.output->Mixed(), 440), 0.02);
    EXPECT_GT(bOnA->SpeakerInUse()->framesPlayed(), 40u);
    EXPECT_EQ(a.output->Levels().count(1), 0u);
}

TEST(VoiceClient, FramesGoToTheListenersOfTheirSenderOnly) {
    Engine engine;
    auto room = std::make_shared<LoopbackVoiceRoom>();
    auto sender = room->Join();
    auto receiver = room->Join();
    Subscription io = engine.AddIoSource(*receiver);
    VoiceClient client(receiver, nullptr, nullptr);
    std::vector<int> got;
    Subscription one = client.ListenTo(1, [&](const std::vector<std::uint8_t>& f) { got.push_back(f[0]); });
    Subscription other = client.ListenTo(5, [&](const std::vector<std::uint8_t>&) { got.push_back(-1); });

    const std::uint8_t frame[] = {42};
    EXPECT_TRUE(sender->SendVoiceFrame(frame));
    EXPECT_TRUE(got.empty());  // never from inside the send
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(got, std::vector<int>{42});

    one.Reset();
    EXPECT_TRUE(sender->SendVoiceFrame(frame));
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(got, std::vector<int>{42});
    EXPECT_EQ(client.unheardFrames(), 1u);

    const std::vector<std::uint8_t> tooBig(VoiceTransport::kMaxFrameBytes + 1, 1);
    EXPECT_FALSE(sender->SendVoiceFrame(tooBig));
    sender->Leave();
    EXPECT_FALSE(sender->SendVoiceFrame(frame));
}

}  // namespace
