// The joystick, the orbit camera and the minimap marker, stepped with the virtual clock.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/log.h"
#include "world/CameraController.h"
#include "world/PlayerController.h"
#include "world/PositionAndDirectionInMap.h"
#include "world/ViewModeManager.h"
#include "world/WorldSpaceOverlayUI.h"
#include "world_fixture.h"

namespace {

using namespace Expo::Platform;
using namespace WorldTest;
using Zelvo::Extension_Assets::Controllers::Character_Movement::CharacterMovement::For_Mobile::Scripts::
    PlayerController;
using Zelvo::Extension_Assets::Controllers::Character_Movement::CharacterMovement::For_Mobile::Scripts::YawOf;
using Zelvo::InGameAssets::Character_Movement::CharacterMovement::For_Mobile::Scripts::CameraController;
using Zelvo::Project::Scripts::Multiplayer::MultiplayerReferenceManager;
using Zelvo::Project::Scripts::Multiplayer::PositionAndDirectionInMap;

// Puts the joystick, the orbit panel and the avatar in one small scene. Tests call the drag and
// pointer handlers directly, let virtual time pass so the components act on that input, then read
// the transforms. The avatar is handed only to hub->player.
class Movement : public Fixture {
protected:
    void SetUp() override {
        hub = &GameObject::Create("ReferenceManager").AddComponent<MultiplayerReferenceManager>();
        avatar = &GameObject::Create("Avatar");
        avatar->AddComponent<CharacterController>();
        hub->player = avatar;
        camera = &GameObject::Create("Main Camera");
        camera->SetTag("MainCamera");
        camera->AddComponent<Camera>();
        GameObject& canvas = UI::CreateCanvas("ControllerCanvas").gameObject();
        UI::Image& base = UI::AddImage(canvas, "Joystick");
        base.rectTransform().SetSize({240, 240});
        UI::Image& knob = UI::AddImage(base.gameObject(), "Knob");
        knob.rectTransform().SetSize({60, 60});
        GameObject& panel = UI::CreateUIObject("RotatePanel", &canvas);
        orbit = &panel.AddComponent<CameraController>();
        orbit->cameraTransform = camera;
        panel.SetActive(false);
        panel.SetActive(true);               // now that the camera is set, as the world shows the panel
        base.gameObject().SetActive(false);  // set up first, as a scene builder does
        joystick = &base.gameObject().AddComponent<PlayerController>();
        joystick->background = &base.rectTransform();
        joystick->pointer = &knob.rectTransform();
        joystick->cameraController = orbit;
        base.gameObject().SetActive(true);
        Frames(1);
    }
    float Yaw() const { return YawOf(avatar->transform()); }

    MultiplayerReferenceManager* hub = nullptr;
    GameObject* avatar = nullptr;
    GameObject* camera = nullptr;
    PlayerController* joystick = nullptr;
    CameraController* orbit = nullptr;
};

// Drag length moves the knob but not the speed. With a base 240 wide the rim is at 120: a drag of
// 60 leaves the knob at 60, one of 300 is cut to 120, and both walk at 4 m/s.
TEST_F(Movement, TheKnobFollowsADragUpToTheRimAndTheSpeedIsTheSameEitherWay) {
    struct Case {
        float drag;
        float knob;
    };
    for (const Case c : {Case{60, 60}, Case{300, 120}}) {
        SCOPED_TRACE(c.drag);
        avatar->transform().SetPosition({0, 0, 0});
        joystick->OnBeginDrag({400, 400});
        joystick->OnDrag({400, 400 + c.drag});
        EXPECT_FLOAT_EQ(joystick->KnobOffset().y, c.knob);
        const double start = Time::time();
        engine.Advance(1.0);
        const double walked = avatar->transform().position().z;
        EXPECT_NEAR(walked, 4.0 * (Time::time() - start), 0.2) << "4 m/s whatever the drag length";
        joystick->OnEndDrag();
        EXPECT_FLOAT_EQ(joystick->KnobOffset().y, 0);
        Frames(2);
    }
}

TEST_F(Movement, InThirdPersonTheHeadingStaysAfterReleaseInFirstPersonItFollowsTheCamera) {
    joystick->OnBeginDrag({400, 400});
    joystick->OnDrag({500, 400});  // right: east
    Frames(5);
    joystick->OnEndDrag();
    EXPECT_NEAR(Yaw(), 90.f, 0.5f);
    orbit->OnPointerDown(1);
    orbit->OnDrag(1, {150, 0});  // turn the view 30 degrees
    orbit->OnPointerUp(1);
    // If third person copied the view, the heading would have left 90 for about 120 during these
    // two seconds.
    engine.Advance(2.0);
    EXPECT_NEAR(Yaw(), 90.f, 0.5f) << "third person: the avatar keeps its heading";
    joystick->isFirstPersonView = true;
    Frames(3);
    // The last joystick heading is kept as an offset to the view: 90 plus a view turned by 30
    // gives 120, although the drag has ended. fmod brings a sum past 360 back into one turn.
    EXPECT_NEAR(Yaw(), std::fmod(90.f + orbit->yaw(), 360.f), 0.5f) << "first person: turns with the camera";
}

// The speed is constant: 0.2 seconds at 10 units a second is 2 units, where acceleration from rest
// at 10 would give about 0.2. Starting at 5 keeps the avatar above height 0, so landing cannot cut
// the fall short.
TEST_F(Movement, AnAvatarOffTheGroundFallsAtTenUnitsASecond) {
    avatar->transform().SetPosition({0, 5, 0});
    Frames(1);
    const float before = avatar->transform().position().y;
    engine.Advance(0.2);
    EXPECT_NEAR(before - avatar->transform().position().y, 2.0f, 0.25f);
}

TEST_F(Movement, TheRotationPanelTurnsOnlyWhileAFingerIsTrackedAndClampsThePitch) {
    orbit->OnDrag(3, {100, 100});
    EXPECT_FLOAT_EQ(orbit->targetYaw(), 0);
    orbit->OnPointerDown(3);
    orbit->OnPointerDown(4);    // a second finger is not tracked
    orbit->OnDrag(4, {10, 0});  // but any drag counts while one is
    EXPECT_FLOAT_EQ(orbit->targetYaw(), 10 * orbit->xSpeed);
    // Dragging down raises the pitch, here far enough to meet the upper limit. The yaw stays at 10
    // * xSpeed because the x part is 0.
    orbit->OnDrag(3, {0, -10000});
    EXPECT_FLOAT_EQ(orbit->targetPitch(), orbit->yMaxLimit);
    orbit->OnPointerUp(4);
    orbit->OnDrag(3, {10, 0});
    EXPECT_FLOAT_EQ(orbit->targetYaw(), 20 * orbit->xSpeed) << "the other finger's release changes nothing";
    orbit->OnPointerUp(3);
    orbit->OnDrag(3, {10, 0});
    EXPECT_FLOAT_EQ(orbit->targetYaw(), 20 * orbit->xSpeed);
}

// One full turn at most is added or removed before the limits apply, so 725 becomes 365 and not 5.
// The wide limits of the first three rows keep the clamp from hiding the wrap.
TEST_F(Movement, ClampAngleWrapsOnceThenClamps) {
    struct Case {
        float angle, min, max, expected;
    };
    for (const Case c : {Case{-370, -400, 400, -10}, Case{370, -400, 400, 10}, Case{725, -400, 400, 365},
                         Case{30, -20, 60, 30}, Case{90, -20, 60, 60}, Case{-50, -20, 60, -20}}) {
        EXPECT_FLOAT_EQ(CameraController::ClampAngle(c.angle, c.min, c.max), c.expected) << c.angle;
    }
}

// The map scales ground units by 3 and shows world z as y: (2, 0, 5) becomes (6, 15). Heading
// grows clockwise but a turn about z counterclockwise, so 45 becomes -45, read as 315 after adding
// 360.
TEST_F(Movement, TheMinimapMarkerFollowsTheAvatarsGroundPositionAndHeading) {
    GameObject& marker = GameObject::Create("PlayerMarker");
    marker.AddComponent<PositionAndDirectionInMap>();
    avatar->transform().SetPosition({2, 0, 5});
    avatar->transform().SetEulerAngles({0, 45, 0});
    Frames(2);
    const glm::vec3 p = marker.transform().localPosition();
    EXPECT_NEAR(p.x, 6, 1e-3);
    EXPECT_NEAR(p.y, 15, 1e-3);
    EXPECT_NEAR(std::fmod(marker.transform().localEulerAngles().z + 360.f, 360.f), 315.f, 0.1f);
}

// With the avatar at the origin, facing +z, and the view unturned, behind means z = -distance and
// a level camera sits at the pivot's height.
TEST_F(Movement, TheCameraOrbitsBehindTheAvatarAtItsDistance) {
    avatar->transform().SetPosition({0, 0, 0});
    engine.Advance(2.0);
    const glm::vec3 cam = camera->transform().position();
    EXPECT_NEAR(cam.y, orbit->piovtY, 0.05);
    EXPECT_NEAR(cam.z, -orbit->distance, 0.05);
}

}  // namespace

namespace {

using Zelvo::Project::Scripts::Core::View;
using Zelvo::Project::Scripts::Core::ViewChanger;
using Zelvo::Project::Scripts::Core::ViewModeManager;

// The first announcement comes between 0.5 and 0.7 seconds after creation, without any switch; the
// two toggles add one each, which makes 3.
TEST_F(Movement, TheViewModeIsAnnouncedOnceAfterCreationAndOnEverySwitch) {
    GameObject& o = GameObject::Create("ViewMode");
    auto& manager = o.AddComponent<ViewModeManager>();
    auto& changer = o.AddComponent<ViewChanger>();
    // Shorter than the 0.6 seconds stepped after each toggle, so value() is read once the
    // transition is over: 0.5 in first person, 2 in third.
    changer.switchDuration = 0.5f;
    int raised = 0;
    Subscription counted = manager.viewChanged.Subscribe([&] { ++raised; });
    engine.Advance(0.5);
    EXPECT_EQ(raised, 0);
    engine.Advance(0.2);
    EXPECT_EQ(raised, 1);
    manager.SwitchViewFromToggle(true);
    EXPECT_EQ(manager.currentView, View::FirstPerson);
    engine.Advance(0.6);
    EXPECT_FLOAT_EQ(changer.value(), 0.5f);
    manager.SwitchViewFromToggle(false);
    EXPECT_EQ(manager.currentView, View::ThirdPerson);
    engine.Advance(0.6);
    EXPECT_FLOAT_EQ(changer.value(), 2.f);
    EXPECT_EQ(raised, 3);
}

}  // namespace

namespace {

using Zelvo::Project::Scripts::Core::WorldSpaceOverlayUI;

// Both labels start with the same source material and must end up on one shared copy, so the
// mapping holds an entry per material and not per label. The test mode is written to the copy
// only, which leaves the source unchanged.
TEST_F(Movement, OverlayLabelsShareOneDepthTestCopyPerMaterialAndSkipThoseWithout) {
    LogCapture log;
    GameObject& plate = UI::CreateCanvas("Plate").gameObject();
    auto source = std::make_shared<Material>("Label", "UI/Default");
    UI::Text& first = UI::AddText(plate, "First", "a");
    UI::Text& second = UI::AddText(plate, "Second", "b");
    // Gets no Renderer, so the overlay must log its name and pass over it without adding one.
    UI::Text& bare = UI::AddText(plate, "Bare", "c");
    first.gameObject().AddComponent<Renderer>().SetSharedMaterial(source);
    second.gameObject().AddComponent<Renderer>().SetSharedMaterial(source);
    auto& overlay = plate.AddComponent<WorldSpaceOverlayUI>();
    Frames(2);
    const auto copy = first.GetComponent<Renderer>()->sharedMaterial();
    ASSERT_NE(copy, source);
    EXPECT_EQ(copy, second.GetComponent<Renderer>()->sharedMaterial());
    EXPECT_FLOAT_EQ(copy->GetFloat(WorldSpaceOverlayUI::kShaderTestMode), 8.f);
    EXPECT_FALSE(source->HasProperty(WorldSpaceOverlayUI::kShaderTestMode));
    EXPECT_EQ(overlay.materialMappings.size(), 1u);
    EXPECT_TRUE(log.Contains("WorldSpaceOverlayUI: skipping target without material Bare.Text"));
    EXPECT_EQ(bare.GetComponent<Renderer>(), nullptr);
}

}  // namespace
