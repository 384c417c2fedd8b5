// Camera moves between the two view positions.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "avatar/CameraTransition.h"
#include "platform/engine.h"

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Core::CameraTransition;

namespace {

// Frames of 1/8 s keep engine time exact.
struct CameraFixture : ::testing::Test {
    Engine engine{nullptr, EngineOptions{.frameStep = 0.125}};
    // Members are built in order of declaration. The tagged camera has to exist before the
    // CameraTransition below, which looks it up when it is added.
    GameObject& cameraObject = []() -> GameObject& {
        GameObject& o = GameObject::Create("Main Camera");
        o.SetTag("MainCamera");
        o.AddComponent<Camera>();
        return o;
    }();
    GameObject& rig = GameObject::Create("CameraRig");
    CameraTransition& transition = rig.AddComponent<CameraTransition>();
    GameObject& view = GameObject::Create("MaleViewPos");

    CameraFixture() {
        // One second is exactly eight frames of the step chosen above.
        transition.transitionDuration = 1.f;
        view.transform().SetPosition({4, 2, -6});
        view.transform().SetLocalEulerAngles({10, 90, 0});
    }
};

bool Near(glm::vec3 a, glm::vec3 b) {
    return glm::all(glm::epsilonEqual(a, b, 1e-4f));
}

}  // namespace

TEST_F(CameraFixture, CameraReachesTheViewAfterTheDuration) {
    // No frame has run yet, so the camera was found during AddComponent.
    ASSERT_TRUE(transition.camera);
    transition.ChangeCameraPosition(view.transform());
    engine.Advance(0.5);
    // After four of eight frames the camera is midway between the origin and (4, 2, -6), that is
    // at (2, 1, -3).
    const glm::vec3 halfway = cameraObject.transform().position();
    EXPECT_TRUE(Near(halfway, {2, 1, -3})) << halfway.x << "," << halfway.y << "," << halfway.z;
    // Five more frames make 1.125 s in all, one frame past the end of the move.
    engine.Advance(0.625);
    EXPECT_TRUE(Near(cameraObject.transform().position(), {4, 2, -6}));
    const glm::quat expected = view.transform().localRotation();
    // A quaternion and its negative describe the same rotation, so the dot product may be 1 or -1.
    EXPECT_NEAR(std::abs(glm::dot(cameraObject.transform().rotation(), expected)), 1.f, 1e-4f);
    EXPECT_FALSE(transition.isMoving());
    // lastTransform keeps the pose the camera left, here the origin, and not the one it reached.
    EXPECT_TRUE(Near(transition.lastTransform().position, {0, 0, 0}));
}

TEST_F(CameraFixture, CameraDestroyedMidMoveIsLeftAlone) {
    transition.ChangeCameraPosition(view.transform());
    engine.Advance(0.25);
    Destroy(cameraObject);
    engine.Advance(1.0);  // the tweens must not touch the destroyed camera
    // The move also has to end; a transition stuck in the moving state would fail here.
    EXPECT_FALSE(transition.isMoving());
}
