// Turning the avatar by dragging a finger.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "avatar/SwipeRotate.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/ui.h"

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Character_Customization_Scene::SwipeRotate;

namespace {

// The constructor runs one frame before the test body, so each drag arrives at a component that
// has already been through a frame.
struct SwipeFixture : ::testing::Test {
    Engine engine;
    GameObject& avatar = GameObject::Create("Avatar");
    SwipeRotate& swipe = avatar.AddComponent<SwipeRotate>();

    SwipeFixture() { engine.RunFrame(1.0 / 60); }
    ~SwipeFixture() override {
        Input::ClearTouches();
        UI::EventSystem::SetSelectedGameObject(nullptr);
    }
    void Drag(float dx, TouchPhase phase = TouchPhase::Moved) {
        // The touch is there for exactly one frame. The vertical part of 3 is not zero, so a turn
        // that also used it would miss the expected rotation.
        Input::SetTouches({Touch{0, {500, 800}, {dx, 3}, phase}});
        engine.RunFrame(1.0 / 60);
        Input::ClearTouches();
    }
};

}  // namespace

TEST_F(SwipeFixture, HorizontalDragTurnsAboutTheWorldAxis) {
    EXPECT_FLOAT_EQ(swipe.rotationSpeedMultiplier, 0.7f);
    // A tilted object shows whether the turn is about the world axis or its own.
    avatar.transform().SetRotation(glm::angleAxis(glm::radians(30.f), glm::vec3(1, 0, 0)));
    const glm::quat before = avatar.transform().rotation();
    Drag(-100);  // 70 degrees to the left of the finger's movement
    // With the multiplier of 0.7, a delta of -100 gives +70 degrees. Multiplying on the left turns
    // about the world's Y axis; `before * turn` would use the tilted axis of the avatar.
    const glm::quat expected = glm::angleAxis(glm::radians(70.f), glm::vec3(0, 1, 0)) * before;
    // A quaternion and its negative are the same rotation, hence the absolute value.
    EXPECT_NEAR(std::abs(glm::dot(avatar.transform().rotation(), expected)), 1.f, 1e-5f);
}

TEST_F(SwipeFixture, OnlyAMovingFingerTurns) {
    // Each phase carries the same delta of 50, so only the phase can hold the turn back.
    for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Stationary, TouchPhase::Ended}) {
        Drag(50, phase);
    }
    engine.RunFrame(1.0 / 60);  // no finger at all
    EXPECT_NEAR(std::abs(glm::dot(avatar.transform().rotation(), glm::quat(1, 0, 0, 0))), 1.f, 1e-6f);
}

TEST_F(SwipeFixture, SelectedUiElementBlocksTheTurn) {
    GameObject& input = GameObject::Create("NameInput");
    UI::EventSystem::SetSelectedGameObject(&input);
    Drag(120);
    EXPECT_NEAR(std::abs(glm::dot(avatar.transform().rotation(), glm::quat(1, 0, 0, 0))), 1.f, 1e-6f);
}
