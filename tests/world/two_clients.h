// Two clients of one in-process realtime hub in one engine: this fixture's service
// ("Nadia") and `other` ("Rafi"), the avatar templates and the reference manager.
#pragma once

#include <memory>
#include <string>

#include "app/LoadImage.h"
#include "world/AvatarAppearanceHandler.h"
#include "world_fixture.h"

namespace WorldTest {

class TwoClients : public Fixture {
protected:
    using AvatarAppearanceHandler = Zelvo::Project::Scripts::Multiplayer::AvatarAppearanceHandler;

    void SetUp() override {
        CreateHolders();
        Expo::Scenes::RegisterWorldAvatarTemplates();
        auto& hub = Expo::Platform::GameObject::Create("ReferenceManager")
                        .AddComponent<Zelvo::Project::Scripts::Multiplayer::MultiplayerReferenceManager>();
        hub.loadImage = &Expo::Platform::GameObject::Create("Images")
                             .AddComponent<Zelvo::Project::Scripts::Core::LoadImage>();
        m_other = engine.AddIoSource(*other);
        other->SetNickName("Rafi");
        service->SetNickName("Nadia");
    }

    static Expo::Platform::RoomOptions Options() {
        Expo::Platform::RoomOptions o;
        o.customRoomProperties = {{"Scene", "Exterior Scene"}};
        o.customRoomPropertiesForLobby = {"Scene"};
        o.maxPlayers = 12;
        return o;
    }
    // Connects a client and puts it into the test room (creating it when asked).
    void Join(Expo::Platform::LocalRealtimeService& client, bool create) {
        client.SetGameVersion("1.0");
        client.ConnectUsingSettings({});
        RunUntil([&] { return client.IsConnectedAndReady(); });
        if (create) {
            client.CreateRoom("Exterior Scene17", Options());
        } else {
            client.JoinRandomRoom({{"Scene", "Exterior Scene"}}, 12);
        }
        RunUntil([&] { return client.InRoom(); });
        Frames(2);
    }
    // The owner's avatar, started with the owner's service current (it sends its look then).
    Expo::Platform::GameObject* Spawn(Expo::Platform::LocalRealtimeService& owner,
                                      const std::string& templateName, glm::vec3 at = {0, 0, 0}) {
        using namespace Expo::Platform;
        Realtime::ScopedService current(std::shared_ptr<RealtimeService>(&owner, [](RealtimeService*) {}));
        GameObject* avatar = owner.Instantiate(templateName, at, {1, 0, 0, 0});
        Frames(2);
        return avatar;
    }
    // The copy of an avatar of the given owner that another client shows.
    static AvatarAppearanceHandler* CopyOf(int ownerActor, bool mine) {
        using namespace Expo::Platform;
        for (auto* h : FindObjectsOfType<AvatarAppearanceHandler>(true)) {
            const NetworkView* v = h->GetComponent<NetworkView>();
            if (v != nullptr && v->ownerActorNumber() == ownerActor && v->IsMine() == mine &&
                !h->gameObject().IsDestroyPending()) {
                return h;
            }
        }
        return nullptr;
    }

    std::shared_ptr<Expo::Platform::LocalRealtimeService> other =
        std::make_shared<Expo::Platform::LocalRealtimeService>(rooms);
    Expo::Platform::Subscription m_other;
};

}  // namespace WorldTest
