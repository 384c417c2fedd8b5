// Voice between two clients of the real realtime service: each with its own voice
// client over its room's carrier, avatars with voice views, and what the other hears.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/beast/beast_websocket.h"
#include "platform/colyseus/colyseus_realtime.h"
#include "platform/device.h"
#include "platform/headless/voice_devices.h"
#include "platform/services.h"
#include "platform/voice.h"
#include "platform/voice_support.h"
#include "platform/world3d/audio.h"
#include "realtime/realtime_test_support.h"

namespace RealtimeTests {
namespace {

// One visitor: the service, its voice devices, and its avatars of the current room.
struct Visitor {
    Visitor(Engine& engine, std::shared_ptr<HttpTransport> http, const std::string& url,
            const std::string& nick, double toneHz)
        : client(engine,
                 std::make_shared<ColyseusRealtimeService>(
                     ColyseusRealtimeOptions{url, std::move(http), [] { return MakeBeastWebSocket(); }}),
                 nick, "1"),
          output(std::make_shared<HeadlessVoiceOutput>(HeadlessVoiceOutput::Options{})),
          voice(std::make_shared<VoiceClient>(
              std::shared_ptr<VoiceTransport>(client.service, &client.service->Voice()),
              std::make_shared<ToneMicrophone>(toneHz, 0.5), output)) {}

    Client client;
    std::shared_ptr<HeadlessVoiceOutput> output;
    std::shared_ptr<VoiceClient> voice;
    std::vector<GameObject*> avatars;
};

class VoiceOverService : public RealtimeServerFixture {
protected:
    void SetUp() override {
        RealtimeServerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        Services::InstallDevice(&device);
        AudioListener::SetVolume(1);
        device.RequestPermission(Permission::Microphone, [](bool) {});
        device.BeginFrame();
        scene = "Voice Hall " + std::to_string(std::random_device{}() % 100000);
        a = std::make_unique<Visitor>(engine, http, server.Url(), "Ada", 440);
        b = std::make_unique<Visitor>(engine, http, server.Url(), "Bo", 1000);
    }
    void TearDown() override {
        for (Visitor* v : {a.get(), b.get()}) {
            for (GameObject* o : v ? v->avatars : std::vector<GameObject*>{}) {
                Destroy(o);
            }
        }
        engine.RunFrame(1.0 / 60);
        a.reset();
        b.reset();
        Services::InstallDevice(nullptr);
    }

    void ToLobby(Visitor& v) {
        ASSERT_TRUE(v.client.service->ConnectUsingSettings({"app", "eu", "local", "ws"}));
        ASSERT_TRUE(RunUntil([&] { return v.client.Saw("master"); })) << v.client.Journal();
        ASSERT_TRUE(v.client.service->JoinLobby());
        ASSERT_TRUE(RunUntil([&] { return v.client.Saw("lobby"); })) << v.client.Journal();
    }
    void ToRoom(Visitor& v, bool create, const std::string& name) {
        ASSERT_TRUE(create ? v.client.service->CreateRoom(name, ZoneRoom(scene, 12))
                           : v.client.service->JoinRandomRoom({{"Scene", scene}}, 12));
        ASSERT_TRUE(RunUntil([&] { return v.client.service->InRoom(); })) << v.client.Journal();
    }

    // Both visitors in one room of the scene (`first` creates it), with each one's avatar on
    // both clients, as the room's spawning would build them.
    void Meet(Visitor& first, Visitor& second, const std::string& room) {
        ToRoom(first, true, room);
        ToRoom(second, false, room);
        ASSERT_EQ(second.client.service->CurrentRoomName(), room);
        ASSERT_TRUE(RunUntil([&] { return first.client.service->PlayerListOthers().size() == 1; }));
        for (Visitor* v : {&first, &second}) {
            for (GameObject* o : v->avatars) {
                Destroy(o);
            }
            v->avatars.clear();
        }
        for (Visitor* owner : {&first, &second}) {
            const int actor = owner->client.service->LocalPlayer().actorNumber;
            for (Visitor* on : {&first, &second}) {
                GameObject& o = GameObject::Create(owner->client.service->NickName() + " avatar");
                o.AddComponent<NetworkView>().AssignIdentity(actor * 1000 + 1, actor, on == owner, nullptr);
                o.AddComponent<VoiceView>().client = on->voice;
                on->avatars.push_back(&o);
            }
        }
        RealFrames(0.05);
    }

    // Frames paced by the clock for about that long: the microphone runs in engine time,
    // and the service takes voice at the pace of real speech only.
    void RealFrames(double seconds) {
        const auto start = std::chrono::steady_clock::now();
        auto last = start;
        while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const auto now = std::chrono::steady_clock::now();
            engine.RunFrame(std::chrono::duration<double>(now - last).count());
            last = now;
        }
    }

    // The local avatar's recorder of a visitor (its first avatar is its own).
    static Recorder& RecorderOf(Visitor& v) {
        for (GameObject* o : v.avatars) {
            if (VoiceView* view = o->GetComponent<VoiceView>(); view->IsRecorder()) {
                return *view->RecorderInUse();
            }
        }
        throw std::runtime_error("no local avatar");
    }
    static std::vector<std::int16_t> HeardSince(const Visitor& v, std::size_t from) {
        const std::vector<std::int16_t>& mixed = v.output->Mixed();
        return from < mixed.size()
                   ? std::vector<std::int16_t>(mixed.begin() + static_cast<long>(from), mixed.end())
                   : std::vector<std::int16_t>{};
    }

    // A transmits for about a second; B hears A's tone and not its own, A hears nothing.
    void ExpectToneHeardByB(int aActorOnB) {
        const std::size_t from = b->output->Mixed().size();
        RecorderOf(*a).SetTransmitEnabled(true);
        RealFrames(1.2);
        RecorderOf(*a).SetTransmitEnabled(false);
        RealFrames(0.2);
        EXPECT_GE(RecorderOf(*a).framesSent(), 40u);
        EXPECT_GT(b->output->Level(aActorOnB).frames, 30u);
        std::vector<std::int16_t> heard = HeardSince(*b, from);
        ASSERT_GT(heard.size(), 24000u);
        heard.erase(heard.begin(), heard.begin() + 4800);  // past the codec's start
        EXPECT_GT(VoiceTest::ToneLevel(heard, 440), 0.25);
        EXPECT_LT(VoiceTest::ToneLevel(heard, 1000), 0.02);  // B's own microphone is not in it
        EXPECT_TRUE(a->output->Mixed().empty());             // B does not transmit
    }

    Device device;
    std::string scene;
    std::unique_ptr<Visitor> a;
    std::unique_ptr<Visitor> b;
};

TEST_F(VoiceOverService, AToneSentByOneVisitorIsHeardByTheOtherAndStillAfterARoomChange) {
    ToLobby(*a);
    ToLobby(*b);
    Meet(*a, *b, scene + " 1");
    ASSERT_FALSE(HasFatalFailure());

    // Transmission off: the microphone is read, nothing reaches B.
    RealFrames(0.5);
    EXPECT_GT(RecorderOf(*a).framesRead(), 15u);
    EXPECT_EQ(RecorderOf(*a).framesSent(), 0u);
    EXPECT_TRUE(b->output->Mixed().empty());
    EXPECT_EQ(b->voice->unheardFrames(), 0u);

    ExpectToneHeardByB(1);

    // Both leave; in the next room B is the first player, so A has another actor number.
    for (Visitor* v : {a.get(), b.get()}) {
        const std::size_t from = v->client.log.size();
        ASSERT_TRUE(v->client.service->LeaveRoom());
        ASSERT_TRUE(RunUntil([&] { return v->client.Saw("left", from) && v->client.Saw("master", from); }))
            << v->client.Journal();
        const std::size_t lobby = v->client.log.size();
        ASSERT_TRUE(v->client.service->JoinLobby());
        ASSERT_TRUE(RunUntil([&] { return v->client.Saw("lobby", lobby); })) << v->client.Journal();
    }
    Meet(*b, *a, scene + " 2");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(a->client.service->LocalPlayer().actorNumber, 2);
    ExpectToneHeardByB(2);
}

}  // namespace
}  // namespace RealtimeTests
