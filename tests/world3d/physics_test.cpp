// Trigger contacts, overlap tests and character capsules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/engine.h"
#include "platform/world3d.h"

using namespace Expo::Platform;

namespace {

using Journal = std::vector<std::string>;

// Notes trigger callbacks as "<object>:enter:<other object>".
class TriggerLog : public Component {
public:
    // Objects in a test share one journal, so the order of its entries is the order in which the
    // callbacks arrived across all of them.
    explicit TriggerLog(Journal& journal) : m_journal(journal) {}

protected:
    void OnTriggerEnter(Collider& other) override { m_journal.push_back(name() + ":enter:" + other.name()); }
    void OnTriggerExit(Collider& other) override { m_journal.push_back(name() + ":exit:" + other.name()); }

private:
    Journal& m_journal;
};

// Used both as frame step and as physics step, so that advancing by this much runs one frame with
// one physics step.
constexpr double kStep = 0.02;

// The player stands at the origin and the stall is a trigger box of 4 units a side centred on x =
// 10. It therefore covers x from 8 to 12, and a test chooses between inside and outside by moving
// the player along x.
struct TriggerFixture : ::testing::Test {
    Engine engine{nullptr, EngineOptions{.frameStep = kStep, .fixedDeltaTime = kStep}};
    Journal journal;
    GameObject& player = GameObject::Create("Player");
    CharacterController& controller = player.AddComponent<CharacterController>();
    GameObject& stall = GameObject::Create("Stall");
    BoxCollider& volume = stall.AddComponent<BoxCollider>();

    TriggerFixture() {
        player.SetTag("Player");
        player.AddComponent<TriggerLog>(journal);
        stall.AddComponent<TriggerLog>(journal);
        // The stall supplies the trigger and the player's character controller counts as the body;
        // a contact needs both.
        volume.isTrigger = true;
        volume.size = {4, 4, 4};
        stall.transform().SetPosition({10, 0, 0});
    }

    void Step() { engine.Advance(kStep); }
};

}  // namespace

TEST_F(TriggerFixture, EnterAndExitReachBothSidesOnce) {
    Step();
    EXPECT_TRUE(journal.empty());
    // This takes the player to x = 9, inside the volume. Contacts are worked out in the physics
    // step, so the journal is checked only after Step.
    controller.Move({9, 0, 0});
    Step();
    // The trigger's side is told first, then the body's side. Exits follow the same order.
    EXPECT_EQ(journal, (Journal{"Stall:enter:Player", "Player:enter:Stall"}));
    Step();
    EXPECT_EQ(journal.size(), 2u);  // staying inside reports nothing more
    EXPECT_EQ(Physics::contactCount(), 1u);
    controller.Move({-9, 0, 0});
    Step();
    EXPECT_EQ(journal, (Journal{"Stall:enter:Player", "Player:enter:Stall", "Stall:exit:Player",
                                "Player:exit:Stall"}));
    EXPECT_EQ(Physics::contactCount(), 0u);
}

TEST_F(TriggerFixture, DestroyingOneSideInsideEndsTheContactForTheOther) {
    player.transform().SetPosition({10, 0, 0});
    Step();
    // Without a contact to begin with the rest would prove nothing, so the test stops here if
    // there is none.
    ASSERT_EQ(journal.size(), 2u);
    journal.clear();
    Destroy(player);
    Step();
    // The destroyed player gets no callback of its own; the surviving side is told once.
    EXPECT_EQ(journal, (Journal{"Stall:exit:Player"}));
    EXPECT_EQ(Physics::contactCount(), 0u);
    // Ten more steps make sure that the exit is not reported again.
    engine.Advance(0.2);
    EXPECT_EQ(journal.size(), 1u);
}

TEST_F(TriggerFixture, DeactivatingAVolumeEndsTheContactAndReactivatingStartsItAgain) {
    player.transform().SetPosition({10, 0, 0});
    Step();
    journal.clear();
    stall.SetActive(false);
    // No Step comes before this check: SetActive reports the exit itself, and only to the side
    // that is still active. The new contact after reactivating, in contrast, waits for the next
    // step.
    EXPECT_EQ(journal, (Journal{"Player:exit:Stall"}));
    stall.SetActive(true);
    Step();
    EXPECT_EQ(journal, (Journal{"Player:exit:Stall", "Stall:enter:Player", "Player:enter:Stall"}));
}

TEST_F(TriggerFixture, OnlyPairsWithATriggerAndABodyMakeContacts) {
    // Static trigger volumes overlapping each other or a wall report nothing.
    GameObject& zone = GameObject::Create("Zone");
    auto& zoneBox = zone.AddComponent<BoxCollider>();
    zoneBox.isTrigger = true;
    // Half of 50 is 25, so this volume encloses both the stall and the wall at x = 10.
    zoneBox.size = {50, 50, 50};
    GameObject& wall = GameObject::Create("Wall");
    wall.AddComponent<BoxCollider>();
    wall.transform().SetPosition({10, 0, 0});
    zone.AddComponent<TriggerLog>(journal);
    wall.AddComponent<TriggerLog>(journal);
    // A trigger of the player's own body is not a contact with the player.
    GameObject& aura = GameObject::Create("Aura", &player);
    aura.AddComponent<SphereCollider>().isTrigger = true;
    aura.AddComponent<TriggerLog>(journal);
    // The zone ends at y = 25, so at a height of 30 the aura is the one trigger near the player.
    player.transform().SetPosition({0, 30, 0});  // outside the stall and the zone
    Step();
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // journal.
    EXPECT_TRUE(journal.empty()) << journal.front();

    // A remote avatar marked as a body does trigger the player's aura.
    GameObject& remote = GameObject::Create("Remote");
    // The Rigidbody makes the difference: with a collider alone this object would count as static,
    // like the wall. The player's own log stays silent because neither the controller nor the
    // remote capsule is a trigger.
    remote.AddComponent<Rigidbody>();
    remote.AddComponent<CapsuleCollider>();
    remote.AddComponent<TriggerLog>(journal);
    remote.transform().SetPosition({0.5f, 30, 0});
    Step();
    EXPECT_EQ(journal, (Journal{"Aura:enter:Remote", "Remote:enter:Aura"}));
}

struct OverlapCase {
    const char* what;
    WorldShape x;
    WorldShape y;
    bool overlap;
};

// Takes half extents, not full sizes, and a turn about the vertical axis in degrees.
WorldShape Box(glm::vec3 center, glm::vec3 half, float yawDegrees = 0) {
    WorldShape s;
    s.kind = WorldShape::Kind::Box;
    s.center = center;
    s.halfExtents = half;
    s.rotation = glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0));
    return s;
}

// A capsule is the segment from a to b thickened by r, so equal end points give a sphere. The kind
// is not set here, which relies on the default kind of WorldShape being the capsule.
WorldShape Capsule(glm::vec3 a, glm::vec3 b, float r) {
    WorldShape s;
    s.a = a;
    s.b = b;
    s.radius = r;
    return s;
}

TEST(Overlap, ShapesOverlapExactly) {
    // Touching is not overlapping: spheres of radius 1 exactly 2 apart give false. The corner case
    // catches a test that looks at one axis at a time: the gaps are 0.5 and 0.5, but the distance
    // is about 0.707, more than the radius 0.6. A unit box turned by 45 degrees reaches about
    // 1.414 along x, so from 2.3 it gets to 0.886, inside a box that ends at 1, and from 2.5 only
    // to 1.086.
    const OverlapCase cases[] = {
        {"spheres apart", Capsule({0, 0, 0}, {0, 0, 0}, 1), Capsule({2.5f, 0, 0}, {2.5f, 0, 0}, 1), false},
        {"spheres touching", Capsule({0, 0, 0}, {0, 0, 0}, 1), Capsule({2, 0, 0}, {2, 0, 0}, 1), false},
        {"spheres overlapping", Capsule({0, 0, 0}, {0, 0, 0}, 1), Capsule({1.9f, 0, 0}, {1.9f, 0, 0}, 1),
         true},
        {"capsule side reaches a sphere", Capsule({0, -5, 0}, {0, 5, 0}, 0.5f),
         Capsule({1.2f, 3, 0}, {1.2f, 3, 0}, 0.8f), true},
        {"sphere beyond the capsule's end", Capsule({0, -5, 0}, {0, 5, 0}, 0.5f),
         Capsule({0, 6.4f, 0}, {0, 6.4f, 0}, 0.8f), false},
        {"sphere near a box corner", Box({0, 0, 0}, {1, 1, 1}),
         Capsule({1.5f, 1.5f, 0}, {1.5f, 1.5f, 0}, 0.6f), false},
        {"sphere into a box face", Box({0, 0, 0}, {1, 1, 1}), Capsule({1.5f, 0, 0}, {1.5f, 0, 0}, 0.6f),
         true},
        {"sphere inside a box", Box({0, 0, 0}, {3, 3, 3}), Capsule({0, 0, 0}, {0, 0, 0}, 0.1f), true},
        {"rotated box corner reaches further", Box({0, 0, 0}, {1, 1, 1}, 45),
         Capsule({1.5f, 0, 0}, {1.5f, 0, 0}, 0.2f), true},
        {"boxes apart", Box({0, 0, 0}, {1, 1, 1}), Box({2.5f, 0, 0}, {1, 1, 1}), false},
        {"boxes overlapping", Box({0, 0, 0}, {1, 1, 1}), Box({1.9f, 0.5f, 0}, {1, 1, 1}), true},
        {"rotated box corner into a box", Box({0, 0, 0}, {1, 1, 1}), Box({2.3f, 0, 0}, {1, 1, 1}, 45), true},
        {"rotated box just short", Box({0, 0, 0}, {1, 1, 1}), Box({2.5f, 0, 0}, {1, 1, 1}, 45), false},
    };
    for (const OverlapCase& c : cases) {
        EXPECT_EQ(ShapesOverlap(c.x, c.y), c.overlap) << c.what;
        // The result must not depend on the order of the arguments, so mixed pairs such as box and
        // capsule are tried both ways round.
        EXPECT_EQ(ShapesOverlap(c.y, c.x), c.overlap) << c.what << " (swapped)";
    }
}

// ---- character controller ----

struct ControllerFixture : ::testing::Test {
    Engine engine{nullptr, EngineOptions{.frameStep = kStep, .fixedDeltaTime = kStep}};
    GameObject& avatar = GameObject::Create("Avatar");
    CharacterController& controller = avatar.AddComponent<CharacterController>();
};

TEST_F(ControllerFixture, FallsUnderGravityUntilGroundedOnThePlane) {
    avatar.transform().SetPosition({0, 5, 0});
    bool grounded = false;
    // SimpleMove is called once per frame from Update, so the fall builds up over many frames and
    // the result of the latest call reaches the test through the pointer.
    struct Walker : Component {
        bool* grounded = nullptr;
        void Update() override { *grounded = GetComponent<CharacterController>()->SimpleMove({1, 0, 0}); }
    };
    // The pointer must be set before the first frame, since Update writes through it without a
    // check.
    avatar.AddComponent<Walker>().grounded = &grounded;
    // The limit ends the run if the avatar never lands, so a failure cannot hang the test.
    ASSERT_TRUE(engine.RunUntil([&] { return grounded; }, 300));
    // The ground plane lies at y = 0 and the position marks the avatar's feet, so standing means y
    // = 0.
    EXPECT_NEAR(avatar.transform().position().y, 0.f, 1e-4f);
    EXPECT_GT(avatar.transform().position().x, 0.f);
    engine.Advance(0.5);  // walking on keeps it on the ground
    EXPECT_TRUE(controller.isGrounded());
    EXPECT_NEAR(avatar.transform().position().y, 0.f, 1e-4f);
    // SimpleMove takes a speed: asking for 1 along x shows up as a velocity of 1, not as a
    // distance per call.
    EXPECT_NEAR(controller.velocity().x, 1.f, 1e-3f);
}

TEST_F(ControllerFixture, WallsBlockAndTopsCarry) {
    GameObject& wall = GameObject::Create("Wall");
    auto& box = wall.AddComponent<BoxCollider>();
    box.size = {1, 4, 10};
    wall.transform().SetPosition({3, 2, 0});  // faces at x = 2.5 and 3.5

    CollisionFlags flags = controller.Move({5, 0, 0});
    EXPECT_TRUE(flags.sides);
    // The capsule stops when its side meets the near face, so its centre stays one radius short of
    // x = 2.5 instead of reaching 5.
    EXPECT_NEAR(avatar.transform().position().x, 2.5f - controller.radius, 1e-3f);
    EXPECT_TRUE(controller.isGrounded());  // resting on the plane

    // A trigger volume in the way blocks nothing.
    GameObject& gate = GameObject::Create("Gate");
    auto& gateBox = gate.AddComponent<BoxCollider>();
    gateBox.isTrigger = true;
    gate.transform().SetPosition({0, 1, 3});
    // The avatar still stands against the wall and moves parallel to its face, which runs from z =
    // -5 to 5. Contact at the side does not hold this move back.
    controller.Move({0, 0, 4});
    EXPECT_FLOAT_EQ(avatar.transform().position().z, 4.f);

    // Dropped onto the wall's top it stands on it.
    avatar.transform().SetPosition({3, 4.5f, 0});
    flags = controller.Move({0, -1, 0});
    EXPECT_TRUE(flags.below);
    EXPECT_TRUE(controller.isGrounded());
    // The top is at 2 + 4 / 2 = 4. A free fall of 1 from 4.5 would end at 3.5, so the wall has
    // stopped it.
    EXPECT_NEAR(avatar.transform().position().y, 4.f, 1e-3f);

    // In the air it is not grounded.
    avatar.transform().SetPosition({-5, 3, 0});
    // This ends at y = 2.5, well away from the wall and above the plane. Nothing is touched, so no
    // flag is set and the grounded state left by the landing before is cleared.
    flags = controller.Move({0, -0.5f, 0});
    EXPECT_TRUE(flags.none());
    EXPECT_FALSE(controller.isGrounded());
}
