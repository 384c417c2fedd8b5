// The selfie on avatars between two clients of one in-process realtime hub: the phone prop
// shown to the room by its owner only, the selfie camera handed over, the mover locked.
#include <gtest/gtest.h>

#include "media/PlayerSelfie.h"
#include "media/SelfieHandler.h"
#include "world/PlayerController.h"
#include "world_fixture.h"

namespace {

using namespace Expo::Platform;
using namespace WorldTest;
using Zelvo::Extension_Assets::Controllers::Character_Movement::CharacterMovement::For_Mobile::Scripts::
    PlayerController;
using Zelvo::Project::Scripts::Multiplayer::MultiplayerReferenceManager;
using Zelvo::Project::Scripts::Multiplayer::PlayerSelfie;

// Both clients live in one engine and share the hub `rooms`, so one scene holds the owner's avatar
// and the copy the other client shows. The reference manager is put together by hand here instead
// of opening the world scene.
class Selfie : public Fixture {
protected:
    // The avatar templates have to be registered before a test instantiates one by name.
    void SetUp() override {
        CreateHolders();
        Expo::Scenes::RegisterWorldAvatarTemplates();
        GameObject& world = GameObject::Create("ReferenceManager");
        hub = &world.AddComponent<MultiplayerReferenceManager>();
        hub->selfieHandler = &world.AddComponent<SelfieHandler>();
        hub->playerController = &GameObject::Create("Joystick").AddComponent<PlayerController>();
        // The base fixture has the engine poll only `service`, so the second client needs a
        // subscription of its own or its waits in Join would not end.
        m_other = engine.AddIoSource(*other);
    }
    // Each stage waits for the one before it. The creating client has to join first: the other one
    // asks for a random room whose Scene property and size of 12 match the created room, and would
    // find none.
    void Join(LocalRealtimeService& client, bool create) {
        client.SetGameVersion("1.0");
        client.ConnectUsingSettings({});
        RunUntil([&] { return client.IsConnectedAndReady(); });
        RoomOptions o;
        o.customRoomProperties = {{"Scene", "Exterior Scene"}};
        o.customRoomPropertiesForLobby = {"Scene"};
        o.maxPlayers = 12;
        if (create) {
            client.CreateRoom("Exterior Scene17", o);
        } else {
            client.JoinRandomRoom({{"Scene", "Exterior Scene"}}, 12);
        }
        RunUntil([&] { return client.InRoom(); });
        Frames(2);
    }
    // Both copies of an avatar carry the owner's actor number, so IsMine is what tells the owner's
    // copy from the one shown by the other client. Avatars without a NetworkView are skipped, and
    // nullptr means no such copy exists yet.
    static PlayerSelfie* CopyOf(int ownerActor, bool mine) {
        for (auto* s : FindObjectsOfType<PlayerSelfie>(true)) {
            const NetworkView* v = s->GetComponent<NetworkView>();
            if (v != nullptr && v->ownerActorNumber() == ownerActor && v->IsMine() == mine) {
                return s;
            }
        }
        return nullptr;
    }
    static bool PhoneShown(PlayerSelfie& s) { return s.mobile->activeSelf(); }

    MultiplayerReferenceManager* hub = nullptr;
    // The initializer reads `rooms`, which is a member of the base class and so is already
    // constructed.
    std::shared_ptr<LocalRealtimeService> other = std::make_shared<LocalRealtimeService>(rooms);
    Subscription m_other;
};

TEST_F(Selfie, TheOwnersPhoneIsShownToTheRoomAndOnlyTheOwnerSends) {
    Join(*service, true);
    Join(*other, false);
    {
        // The empty deleter makes this a non-owning pointer; the fixture's own shared pointer
        // keeps the service alive. The frames run inside the block, so the avatar also starts
        // while its owner's service is the current one.
        Realtime::ScopedService current(
            std::shared_ptr<RealtimeService>(service.get(), [](RealtimeService*) {}));
        ASSERT_NE(service->Instantiate("MaleNetworkPlayer", {0, 0, 0}, {1, 0, 0, 0}), nullptr);
        Frames(3);
    }
    PlayerSelfie* mine = CopyOf(service->LocalPlayer().actorNumber, true);
    PlayerSelfie* theirs = CopyOf(service->LocalPlayer().actorNumber, false);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr) << "the other client shows the owner's avatar";
    EXPECT_FALSE(PhoneShown(*theirs));
    // Each change of a phone's visibility is told once, for the copy it happened on.
    std::vector<std::pair<PlayerSelfie*, bool>> told;
    // Declared after `told`, which the handler fills by reference, so the subscription is
    // destroyed first.
    Subscription telling = PlayerSelfie::mobileChanged().Subscribe(
        [&](PlayerSelfie& selfie, bool shown) { told.emplace_back(&selfie, shown); });

    theirs->ShowMobile();  // not the owner: nothing is sent
    Frames(3);
    EXPECT_FALSE(PhoneShown(*theirs));
    EXPECT_FALSE(PhoneShown(*mine));

    mine->ShowMobile();
    Frames(3);
    EXPECT_TRUE(PhoneShown(*theirs));
    EXPECT_TRUE(PhoneShown(*mine));
    mine->HideMobile();
    Frames(3);
    EXPECT_FALSE(PhoneShown(*theirs));
    // The owner's copy changes first and the other client's follows, once for showing and once for
    // hiding, which gives four entries. The refused call on `theirs` adds none.
    const std::vector<std::pair<PlayerSelfie*, bool>> expected = {
        {mine, true}, {theirs, true}, {mine, false}, {theirs, false}};
    EXPECT_EQ(told, expected);

    theirs->TakeSelfie();
    EXPECT_FALSE(hub->selfieCamera) << "another visitor's avatar hands over no camera";
    // Through the other visitor's copy this must not touch the local mover, so isUserBusy keeps
    // its false.
    theirs->StopUserInteraction();
    EXPECT_FALSE(hub->playerController->isUserBusy);
    mine->TakeSelfie();
    EXPECT_EQ(hub->selfieCamera.get(), mine->selfieCamera.get());
    // The camera is in the hub as soon as TakeSelfie returns, but the handler takes the picture
    // from it only in a frame.
    Frames(1);
    EXPECT_TRUE(hub->selfieHandler->isTakingSelfie);
    EXPECT_TRUE(hub->selfieHandler->image);
    // Stopping interaction is what locks the mover: it sets isUserBusy, and StartUserInteraction
    // clears it again.
    mine->StopUserInteraction();
    EXPECT_TRUE(hub->playerController->isUserBusy);
    mine->StartUserInteraction();
    EXPECT_FALSE(hub->playerController->isUserBusy);
}

TEST_F(Selfie, AnAvatarThatIsNotNetworkedShowsItsPhoneDirectly) {
    GameObject* avatar = Instantiate(std::string_view("MaleLocalPlayer"), nullptr);
    ASSERT_NE(avatar, nullptr);
    Frames(1);
    auto* selfie = avatar->GetComponent<PlayerSelfie>();
    ASSERT_NE(selfie, nullptr);
    // No room is joined here, so the phone has to change within the call itself, with no frames in
    // between as in the networked case.
    selfie->ShowMobile();
    EXPECT_TRUE(PhoneShown(*selfie));
    selfie->HideMobile();
    EXPECT_FALSE(PhoneShown(*selfie));
    selfie->TakeSelfie();
    EXPECT_EQ(hub->selfieCamera.get(), selfie->selfieCamera.get());
}

}  // namespace

namespace {

TEST_F(Selfie, TheSelfieButtonPlaysThePoseThatTakesThePictureAndLocksTheMover) {
    GameObject* avatar = Instantiate(std::string_view("MaleLocalPlayer"), nullptr);
    ASSERT_NE(avatar, nullptr);
    // This avatar was not spawned by the world's own entry, so the test makes it the hub's player
    // by hand before pressing the button.
    hub->player = avatar;
    Frames(1);
    auto* selfie = avatar->GetComponent<PlayerSelfie>();
    hub->selfieHandler->SelfieButton();
    Frames(2);
    EXPECT_TRUE(selfie->mobile->activeSelf()) << "the pose shows the phone";
    EXPECT_TRUE(hub->playerController->isUserBusy);
    EXPECT_FALSE(avatar->GetComponentInChildren<Animator>(true)->GetBool("selfie")) << "the pose resets it";
    // The pose runs on the virtual clock: the picture is there 0.6 s later, and after 1.2 s more,
    // 1.8 s in all, the phone is hidden and the mover free.
    Wait(0.6);
    EXPECT_TRUE(hub->selfieHandler->image) << "the pose took the picture";
    Wait(1.2);
    EXPECT_FALSE(selfie->mobile->activeSelf());
    EXPECT_FALSE(hub->playerController->isUserBusy);
}

}  // namespace
