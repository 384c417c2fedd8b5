// Avatar appearance between two clients of one in-process realtime hub: buffered calls
// for late joiners, the wire order of the arguments, and untrusted arguments.
#include <gtest/gtest.h>

#include "avatar/CharacterCustomizer.h"
#include "platform/voice.h"
#include "two_clients.h"
#include "world/AvatarAppearanceHandler.h"
#include "world/UserInfoUiController.h"

namespace {

using namespace Expo::Platform;
using namespace WorldTest;
using Zelvo::Project::Scripts::Character_Customization_Scene::CharacterCustomizer;
using Zelvo::Project::Scripts::Character_Customization_Scene::CharacterInfoHolder;
using Zelvo::Project::Scripts::Multiplayer::AvatarAppearanceHandler;
using Zelvo::Project::Scripts::Multiplayer::MultiplayerReferenceManager;
using Zelvo::Project::Scripts::Multiplayer::UserInfoUiController;

// Reads one client's view of an avatar through its handler: Dress gives the customizer that holds
// the worn indexes, PlateName the raw plate text with its markup. Which client plays the owner
// differs from test to test.
class Replication : public TwoClients {
protected:
    static CharacterCustomizer& Dress(AvatarAppearanceHandler& h) {
        return *h.gameObject().GetComponentInChildren<CharacterCustomizer>(true);
    }
    static std::string PlateName(AvatarAppearanceHandler& h) { return h.userInfoUiController->name->text(); }
};

// The record is filled before the spawn because the avatar's look is taken from it. Its 2 is the
// hair and its four 1s arrive as shirt, pants, beard and skin tone; -1 means none. The other
// client joins three seconds later, so it must get the look from what the room has buffered.
TEST_F(Replication, ALateJoinerSeesTheOwnersBufferedLookAndNameAtOnce) {
    CharacterInfoHolder::Instance()->maleAvatarInfo = {2, 1, 1, 0, 1, 0, -1, -1, 1};
    Join(*service, true);
    GameObject* mine = Spawn(*service, "MaleNetworkPlayer");
    ASSERT_NE(mine, nullptr);
    Wait(3.0);  // the others come much later
    Join(*other, false);
    AvatarAppearanceHandler* copy = CopyOf(service->LocalPlayer().actorNumber, false);
    ASSERT_NE(copy, nullptr) << "the late joiner builds the owner's avatar";
    CharacterCustomizer& c = Dress(*copy);
    EXPECT_EQ(c.activeHairIndex, 2);
    EXPECT_EQ(c.activeShirtIndex, 1);
    EXPECT_EQ(c.activePantIndex, 1);
    EXPECT_EQ(c.activeBeardIndex, 1);
    EXPECT_EQ(c.activeSkinToneIndex, 1);
    EXPECT_EQ(PlateName(*copy), "Nadia");
    EXPECT_TRUE(copy->userInfoUiController->userInfoPanel->activeSelf());
    // The owner's own copy is dressed by the same call and shows no plate.
    auto* own = mine->GetComponent<AvatarAppearanceHandler>();
    EXPECT_EQ(Dress(*own).activeHairIndex, 2);
    // The owner's copy records its voice; the other client's copy plays it.
    ASSERT_NE(mine->GetComponent<VoiceView>(), nullptr);
    EXPECT_TRUE(mine->GetComponent<VoiceView>()->IsRecorder());
    VoiceView* heard = copy->GetComponent<VoiceView>();
    ASSERT_NE(heard, nullptr);
    // Fatal on failure, because the next check dereferences SpeakerInUse().
    ASSERT_TRUE(heard->IsSpeaker());
    EXPECT_EQ(heard->SpeakerInUse()->actorNumber(), service->LocalPlayer().actorNumber);
    EXPECT_FALSE(own->userInfoUiController->userInfoPanel->activeSelf());
}

// Ornaments come last in the record but fifth in the call, the place glass has in the record. With
// ornaments 2 and glass 0, a receiver that read the call in record order would report glass 2.
TEST_F(Replication, AFemaleAvatarSendsItsOrnamentsFifthAndTheReceiverKeepsThemApart) {
    Zelvo::Project::Scripts::Core::AppManager::Instance()->isMaleAvatar = false;
    // hair shirt pant shoe glass hat faceMask skinTone ornaments
    CharacterInfoHolder::Instance()->femaleAvatarInfo = {1, 0, 1, 0, 0, -1, -1, 1, 2};
    Join(*service, true);
    Join(*other, false);
    Spawn(*service, "FemaleNetworkPlayer");
    Frames(3);
    AvatarAppearanceHandler* copy = CopyOf(service->LocalPlayer().actorNumber, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->RPCFemaleAvatarValue.ornaments, 2);
    EXPECT_EQ(copy->RPCFemaleAvatarValue.glass, 0);
    EXPECT_EQ(copy->RPCFemaleAvatarValue.skinTone, 1);
    // The fifth argument of the call is the ornaments index.
    copy->RPC_FemaleAvatarAppearance({0, 0, 0, 0, 1, 0, 0, 0, 0, "Nadia", ""});
    // The fifth argument is the only index in that call that is not 0, so the 1 can have come from
    // no other slot.
    EXPECT_EQ(copy->RPCFemaleAvatarValue.ornaments, 1);
    EXPECT_EQ(copy->RPCFemaleAvatarValue.glass, 0);
}

TEST_F(Replication, ALeaversLookGoesWithItAndALaterJoinerDoesNotSeeIt) {
    Join(*service, true);
    Join(*other, false);
    // Taken before he leaves, since the lookups after LeaveRoom need it.
    const int leaver = other->LocalPlayer().actorNumber;
    Spawn(*other, "MaleNetworkPlayer");
    Frames(3);
    ASSERT_NE(CopyOf(leaver, false), nullptr);
    other->LeaveRoom();
    Frames(4);
    EXPECT_EQ(CopyOf(leaver, false), nullptr);
    // A third client on the same rooms joins after the leaver is gone, so anything still buffered
    // would be replayed to it. It is added as an I/O source so that the engine polls it.
    auto third = std::make_shared<LocalRealtimeService>(rooms);
    Subscription polled = engine.AddIoSource(*third);
    Join(*third, false);
    EXPECT_EQ(CopyOf(leaver, false), nullptr) << "no buffered object or call of the leaver is replayed";
}

TEST_F(Replication, ArgumentsFromOtherVisitorsAreCheckedBeforeTheyAreShown) {
    Join(*service, true);
    Join(*other, false);
    Spawn(*other, "MaleNetworkPlayer");
    Frames(3);
    AvatarAppearanceHandler* copy = CopyOf(other->LocalPlayer().actorNumber, false);
    ASSERT_NE(copy, nullptr);
    CharacterCustomizer& c = Dress(*copy);
    // Sets a known starting look: the first rows below are judged against hair 1 and the name
    // Rafi.
    copy->RPC_MaleAvatarAppearance({1, 1, 1, 0, 0, 0, -1, -1, 0, "Rafi", ""});
    ASSERT_EQ(c.activeHairIndex, 1);
    http->ClearRequests();

    struct Case {
        const char* what;
        std::vector<Json::Value> arguments;
        int hair;               // expected afterwards
        std::string plateText;  // expected afterwards ("" = unchanged)
        std::size_t fetches;    // picture downloads started
    };
    // Rows build on each other. Hair stays 1 through the two bad indexes, becomes -1 when none is
    // sent, and keeps -1 while the short list and the text index are dropped, Mallory's name
    // included. A refused picture address does not stop the look: hair still becomes 0, but no
    // download starts.
    const std::vector<Case> cases = {
        {"hair index past the list", {99, 1, 1, 0, 0, 0, -1, -1, 0, "Rafi", ""}, 1, "Rafi", 0},
        {"negative index below none", {-7, 1, 1, 0, 0, 0, -1, -1, 0, "Rafi", ""}, 1, "Rafi", 0},
        {"none is allowed", {-1, 1, 1, 0, 0, 0, -1, -1, 0, "Rafi", ""}, -1, "Rafi", 0},
        {"too few arguments", {0, 1, 1, 0, 0, 0, -1, -1, "Mallory", ""}, -1, "Rafi", 0},
        {"text where an index goes", {"0", 1, 1, 0, 0, 0, -1, -1, 0, "Mallory", ""}, -1, "Rafi", 0},
        {"a file address", {0, 1, 1, 0, 0, 0, -1, -1, 0, "Rafi", "file:///etc/passwd"}, 0, "Rafi", 0},
        {"a web address", {0, 1, 1, 0, 0, 0, -1, -1, 0, "Rafi", "https://img.test/rafi.png"}, 0, "Rafi", 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Clears what earlier rows requested, so the count below covers only this row's downloads.
        http->ClearRequests();
        copy->RPC_MaleAvatarAppearance(k.arguments);
        EXPECT_EQ(c.activeHairIndex, k.hair);
        EXPECT_EQ(PlateName(*copy), k.plateText);
        EXPECT_EQ(http->Requests().size(), k.fetches);
    }
    // Markup in a name is shown as the characters typed, not as formatting.
    copy->RPC_MaleAvatarAppearance({0, 1, 1, 0, 0, 0, -1, -1, 0, "<color=red><b>Boss</b>", ""});
    EXPECT_EQ(UI::Text::StripMarkup(PlateName(*copy)),
              UserInfoUiController::AsPlainText("<color=red><b>Boss</b>"));
    // Had the tags been taken as formatting, stripping them would have left just Boss.
    EXPECT_NE(UI::Text::StripMarkup(PlateName(*copy)), "Boss");
}

// No client joins a room here, and the avatar comes from Instantiate and not from Spawn. The
// handler dresses it from the local record: hair 1 and pants 1 are set, the plate stays empty and
// the service records no operation.
TEST_F(Replication, AnAvatarWithoutNetworkIdentityIsDressedFromTheLocalRecordWithoutAName) {
    CharacterInfoHolder::Instance()->maleAvatarInfo = {1, 0, 1, 0, -1, -1, -1, -1, 0};
    GameObject* local = Instantiate("MaleLocalPlayer");
    ASSERT_NE(local, nullptr);
    Frames(2);
    auto* handler = local->GetComponent<AvatarAppearanceHandler>();
    EXPECT_EQ(Dress(*handler).activeHairIndex, 1);
    EXPECT_EQ(Dress(*handler).activePantIndex, 1);
    EXPECT_EQ(PlateName(*handler), "");
    EXPECT_TRUE(service->Operations().empty()) << "nothing is sent";
}

}  // namespace
