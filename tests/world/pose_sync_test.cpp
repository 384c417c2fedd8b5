// Other visitors' avatars move: the owner's pose reaches the other client's copy, which
// glides after it, snaps across far jumps, and takes poses only from the owner.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "platform/log.h"
#include "two_clients.h"
#include "world/NetworkTransformSync.h"
#include "world/PlayerController.h"

namespace {

using namespace Expo::Platform;
using namespace WorldTest;
using Zelvo::Extension_Assets::Controllers::Character_Movement::CharacterMovement::For_Mobile::Scripts::YawOf;
using Zelvo::Project::Scripts::Multiplayer::NetworkTransformSync;

// Runs both clients in one scene, service for Nadia and other for Rafi, so a test can move her
// avatar and read what he sees in the same frame. mine and copy stay null until Meet or the test
// itself fills them in.
class PoseSync : public TwoClients {
protected:
    // Both in the room, Nadia's avatar built; `copy` is how Rafi's client shows it.
    void Meet() {
        Join(*service, true);
        Join(*other, false);
        mine = Spawn(*service, "MaleNetworkPlayer");
        ASSERT_NE(mine, nullptr);
        // Leaves time for the spawn to reach the other client, where CopyOf looks for the avatar.
        Frames(3);
        AvatarAppearanceHandler* h = CopyOf(service->LocalPlayer().actorNumber, false);
        ASSERT_NE(h, nullptr);
        copy = &h->gameObject();
    }
    // Smallest angle between two headings, in degrees from 0 to 180. remainder folds the
    // difference, so 350 and 10 are 20 apart, not 340.
    static float Turn(float a, float b) { return std::abs(std::remainder(b - a, 360.f)); }
    static bool Walking(GameObject& avatar) {
        const Animator* animator = avatar.GetComponentInChildren<Animator>(true);
        return animator != nullptr && animator->GetBool("walk");
    }
    // Places Nadia's avatar as a walk or a jump would.
    void Place(glm::vec3 at, float yaw) {
        mine->transform().SetPosition(at);
        mine->transform().SetEulerAngles({0, yaw, 0});
    }

    GameObject* mine = nullptr;
    GameObject* copy = nullptr;
};

// Each frame moves her 3 / 60 = 0.05 m, so 120 frames make a 6 m arc that ends about 5.4 m from
// the origin. The copy may trail by up to 1 m, so only 4 m is asked of it. A single frame may
// cover three normal steps before it counts as a jump.
TEST_F(PoseSync, TheCopyGlidesAfterTheOwnersWalkAndEndsWhereTheOwnerStands) {
    Meet();
    ASSERT_NE(copy->GetComponent<NetworkTransformSync>(), nullptr);
    glm::vec3 at{0, 0, 0};
    glm::vec3 last = copy->transform().position();
    float longestStep = 0;
    float farthestBehind = 0;
    bool walkedWhileWalking = false;
    // Two seconds at 3 m/s along a curve, turning from north to east.
    for (int frame = 1; frame <= 120; ++frame) {
        const float yaw = 90.f * static_cast<float>(frame) / 120.f;
        at += 3.f / 60.f * glm::vec3(std::sin(glm::radians(yaw)), 0, std::cos(glm::radians(yaw)));
        Place(at, yaw);
        Frames(1);
        const glm::vec3 shown = copy->transform().position();
        longestStep = std::max(longestStep, glm::distance(shown, last));
        last = shown;
        // The first half second is left out, since the copy needs time to receive poses and start
        // moving. The longest step is measured from the first frame on, so a jump at the start is
        // still caught.
        if (frame > 30) {
            farthestBehind = std::max(farthestBehind, glm::distance(shown, at));
            walkedWhileWalking = walkedWhileWalking || Walking(*copy);
        }
    }
    EXPECT_GT(glm::distance(last, glm::vec3(0)), 4.f) << "the copy walked along";
    EXPECT_LT(longestStep, 0.15f) << "no jumps from pose to pose (3 m/s is 0.05 m a frame)";
    EXPECT_LT(farthestBehind, 1.f) << "the copy keeps up within a few tenths of a second";
    EXPECT_TRUE(walkedWhileWalking);
    // She stops: the copy arrives and stands still.
    Frames(30);
    EXPECT_LT(glm::distance(copy->transform().position(), at), 1e-3f);
    EXPECT_LT(Turn(YawOf(copy->transform()), 90.f), 0.5f);
    EXPECT_FALSE(Walking(*copy)) << "the stop is told at the walking pace";
    EXPECT_FALSE(Walking(*mine)) << "her own avatar is driven by her joystick only";
}

// Each of the 30 frames is sampled, and a position more than 1 mm from both the old and the new
// place counts as in between. Checking only the end would let a fast glide pass.
TEST_F(PoseSync, AFarJumpSnapsInsteadOfGliding) {
    Meet();
    Frames(70);  // the standing pose at the spawn point came
    const glm::vec3 before = copy->transform().position();
    const glm::vec3 there{20, 0, -15};
    Place(there, 180.f);
    bool between = false;
    bool walked = false;
    for (int frame = 0; frame < 30; ++frame) {
        Frames(1);
        const glm::vec3 shown = copy->transform().position();
        between = between || (glm::distance(shown, before) > 1e-3f && glm::distance(shown, there) > 1e-3f);
        walked = walked || Walking(*copy);
    }
    EXPECT_FALSE(between) << "the copy is never shown halfway";
    EXPECT_FALSE(walked) << "a jump is no walk";
    EXPECT_LT(glm::distance(copy->transform().position(), there), 1e-3f);
    EXPECT_LT(Turn(YawOf(copy->transform()), 180.f), 0.5f);
}

// She is placed before he joins and does not move after, so his client cannot learn the place from
// a walk. 75 frames are 1.25 seconds, enough for one repeat of the standing pose to arrive.
TEST_F(PoseSync, ALateJoinerSeesTheCurrentPlaceWithinASecond) {
    Join(*service, true);
    mine = Spawn(*service, "FemaleNetworkPlayer");
    ASSERT_NE(mine, nullptr);
    Place({3, 0, 2}, 45.f);
    Wait(5.0);  // she has stood there long before he comes
    Join(*other, false);
    AvatarAppearanceHandler* h = CopyOf(service->LocalPlayer().actorNumber, false);
    ASSERT_NE(h, nullptr);
    copy = &h->gameObject();
    Frames(75);  // a standing pose goes out every second
    EXPECT_LT(glm::distance(copy->transform().position(), glm::vec3(3, 0, 2)), 1e-3f);
    EXPECT_LT(Turn(YawOf(copy->transform()), 45.f), 0.5f);
}

TEST_F(PoseSync, APoseFromAnyoneButTheOwnerIsIgnored) {
    Meet();
    Frames(70);
    const glm::vec3 before = copy->transform().position();
    LogCapture log;
    // Rafi's client sends a pose on Nadia's avatar; the service names him as the sender.
    other->SendRpc(*copy->GetComponent<NetworkView>(), NetworkTransformSync::kPoseCall, RpcTarget::All,
                   {2.0, 0.0, 2.0, 90.0, 3.0});
    // Long enough for the call to arrive on both clients, as RpcTarget::All includes Nadia's own.
    // An accepted pose would have moved the copy toward (2, 0, 2) by now.
    Frames(20);
    EXPECT_LT(glm::distance(copy->transform().position(), before), 1e-3f);
    EXPECT_TRUE(log.Contains("not the avatar's owner")) << log.Joined();
    EXPECT_LT(glm::distance(mine->transform().position(), before), 1e-3f) << "her own avatar is not moved";
}

TEST_F(PoseSync, MalformedPosesAreDroppedWithALogLine) {
    Meet();
    Frames(70);
    auto* sync = copy->GetComponent<NetworkTransformSync>();
    ASSERT_TRUE(sync->HasPose());
    const glm::vec3 before = sync->targetPosition();
    RealtimePlayer owner;
    // The sender is the true owner, so the ownership check passes and only the arguments can cause
    // a refusal.
    owner.actorNumber = service->LocalPlayer().actorNumber;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::vector<Json::Value> arguments;
    };
    // A valid pose is five numbers: x, y, z, heading and speed. The rows with five entries spoil
    // one slot of it. NaN needs its own row, since an ordered comparison with it is false and a
    // plain range test could let it through.
    const std::vector<Case> cases = {
        {"too few", {1.0, 0.0, 1.0, 0.0}},
        {"too many", {1.0, 0.0, 1.0, 0.0, 0.0, 0.0}},
        {"none", {}},
        {"text for a coordinate", {"1", 0.0, 1.0, 0.0, 0.0}},
        {"a flag for the speed", {1.0, 0.0, 1.0, 0.0, true}},
        {"null", {1.0, Json::Value(), 1.0, 0.0, 0.0}},
        {"not a number", {nan, 0.0, 1.0, 0.0, 0.0}},
        {"infinite", {1.0, 0.0, inf, 0.0, 0.0}},
        {"far beyond the world", {1e9, 0.0, 1.0, 0.0, 0.0}},
        {"an absurd heading", {1.0, 0.0, 1.0, 1e7, 0.0}},
        {"a negative speed", {1.0, 0.0, 1.0, 0.0, -2.0}},
        {"an absurd speed", {1.0, 0.0, 1.0, 0.0, 1e6}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A fresh capture for each row, so a line logged by an earlier row cannot satisfy the
        // check.
        LogCapture log;
        EXPECT_FALSE(sync->RPC_AvatarPose(k.arguments, owner));
        EXPECT_TRUE(log.Contains("Malformed RPC_AvatarPose dropped")) << log.Joined();
        EXPECT_EQ(sync->targetPosition(), before);
    }
    // Whole numbers are numbers too.
    EXPECT_TRUE(sync->RPC_AvatarPose({1, 0, 1, 0, 0}, owner));
    EXPECT_EQ(sync->targetPosition(), glm::vec3(1, 0, 1));
}

}  // namespace
