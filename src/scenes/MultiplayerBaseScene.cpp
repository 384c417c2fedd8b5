/*
 * Builds the shared world scene and the zone scenes from data files. RegisterMultiplayerBaseScene
 * reads the world data once and registers one build function for the base scene and one per zone,
 * each holding its own copies of what it needs. The base build registers the popup and avatar
 * templates, then creates the managers, the hub and the UI, and joins them by pointers, most of
 * them kept in the hub. A zone build reads its own file and makes the floor, walls, spawn points,
 * triggers and stalls, after which the tour is added. Files that fail to load are logged and their
 * content is left out.
 */
#include "scenes/MultiplayerBaseScene.h"

#include <glm/gtc/quaternion.hpp>

#include "app/LoadImage.h"
#include "app/SceneLoadManager.h"
#include "app/SwitchScene.h"
#include "app/UiManagerSceneLoad.h"
#include "avatar/AvatarModel.h"
#include "chat/VoiceGUIManager.h"
#include "media/PlayerSelfie.h"
#include "media/SelfieHandler.h"
#include "platform/log.h"
#include "platform/realtime.h"
#include "platform/ui.h"
#include "platform/voice.h"
#include "platform/world3d.h"
#include "scenes/SceneKit.h"
#include "scenes/StallHall.h"
#include "scenes/WorldDirectory.h"
#include "scenes/WorldZoneChoice.h"
#include "scenes/ZoneBranding.h"
#include "scenes/WorldChat.h"
#include "scenes/WorldShapes.h"
#include "scenes/ZoneData.h"
#include "scenes/ZoneTour.h"
#include "scenes/templates/BasicPopup.h"
#include "world/AvatarAppearanceHandler.h"
#include "world/NetworkTransformSync.h"
#include "world/CameraController.h"
#include "world/ChangeSkybox.h"
#include "world/CharacterTriggerController.h"
#include "world/GetMultiplayerCount.h"
#include "world/MultiplayerCounterInfo.h"
#include "world/MultiplayerCounterManager.h"
#include "world/MultiplayerReferenceManager.h"
#include "world/MultiplayerSceneButtonController.h"
#include "world/MultiplayerSceneHandler.h"
#include "world/PlayerController.h"
#include "world/PositionAndDirectionInMap.h"
#include "world/PrepareMultiPlayer.h"
#include "world/SpawnPointsHolder.h"
#include "world/SwitchAdditiveScenes.h"
#include "world/SwitchCamera.h"
#include "world/UiManagerMultiplayer.h"
#include "world/UserInfoUiController.h"
#include "world/WorldSpaceOverlayUI.h"
#include "world/ZonesLoader.h"

namespace Expo::Scenes {

using namespace Expo::Platform;
namespace MP = Zelvo::Project::Scripts::Multiplayer;
namespace Core = Zelvo::Project::Scripts::Core;
namespace Avatar = Zelvo::Project::Scripts::Character_Customization_Scene;
using Zelvo::Extension_Assets::Controllers::Character_Movement::CharacterMovement::For_Mobile::Scripts::
    PlayerController;
using Zelvo::InGameAssets::Character_Movement::CharacterMovement::For_Mobile::Scripts::CameraController;
using Zelvo::Project::Scripts::Menu_Scene::MultiplayerCounter::MultiplayerCounterManager;
using Zelvo::Project::Scripts::MultiplayerCounter::GetMultiplayerCount;
using Zelvo::Project::Scripts::MultiplayerCounter::MultiplayerCounterInfo;

namespace {

// Turns a list from the data into a vector. A list of the wrong length is dropped whole: {1, 2}
// gives (0, 0, 0), not (1, 2, 0), so a missing position means the origin.
glm::vec3 Vec(const std::vector<float>& v) {
    return v.size() == 3 ? glm::vec3(v[0], v[1], v[2]) : glm::vec3(0);
}

// The data gives headings in degrees about the vertical axis, while glm::angleAxis wants radians.
// A yaw of 180 becomes the quaternion with w = 0 and y = 1, a half turn.
glm::quat Yaw(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0));
}

// One label material for every name plate, as a scene shares one asset.
std::shared_ptr<Material> NamePlateMaterial() {
    // Made on the first call and kept until the program ends, so it outlives the scenes. A change
    // to it shows on every plate.
    static const std::shared_ptr<Material> material = std::make_shared<Material>("Name Plate", "UI/Default");
    return material;
}

// The avatar as every template builds it: the dressed model, its capsule, the trigger
// handling, the appearance and, for networked ones, the network identity, the voice (the
// local copy records, the others play their owner) and a name plate.
void BuildAvatar(GameObject& root, Avatar::AvatarGender gender, bool networked) {
    // The network view goes on first, so it is already there while the components below are being
    // added. Avatars without a network get neither view.
    if (networked) {
        root.AddComponent<NetworkView>();
        root.AddComponent<VoiceView>();
    }
    WorldShapes::Avatar(
        Avatar::AvatarModel::Build(&root, "Model", Avatar::AvatarModel::VariantsFor(gender)).gameObject());
    CharacterController& capsule = root.AddComponent<CharacterController>();
    // The centre is half the height, so the capsule runs from 0 to 1.8 and the root's origin lies
    // at the feet. Change height and centre together, or the avatar floats or sinks. The name
    // plate at 2.1 then hangs 0.3 above the top.
    capsule.radius = 0.3f;
    capsule.height = 1.8f;
    capsule.center = {0, 0.9f, 0};
    root.AddComponent<MP::CharacterTriggerController>();
    GameObject& plate = UI::CreateUIObject("NamePlate", &root);
    plate.transform().SetLocalPosition({0, 2.1f, 0});
    plate.AddComponent<UI::Canvas>().renderMode = UI::RenderMode::WorldSpace;
    auto& info = plate.AddComponent<MP::UserInfoUiController>();
    GameObject& panel = UI::CreateUIObject("UserInfoPanel", &plate);
    info.userInfoPanel = &panel;
    info.name = &UI::AddText(panel, "PlayerName", "");
    // The plate is drawn over walls and stalls.
    info.name->gameObject().AddComponent<Renderer>().SetSharedMaterial(NamePlateMaterial());
    plate.AddComponent<Core::WorldSpaceOverlayUI>();
    GameObject& frame = UI::CreateUIObject("ImageFrame", &panel);
    // Off at the start, so the plate shows the name without an empty picture frame until something
    // activates it.
    frame.SetActive(false);
    info.imageParent = &frame;
    info.userImageUi = &UI::AddImage(frame, "UserImage");
    // Takes the panel and the info script, so it has to follow the lines that create them.
    AddAvatarChatParts(root, panel, info, networked);
    root.AddComponent<MP::AvatarAppearanceHandler>();
    // A local avatar has no network view to carry its movement, so it gets no sync either.
    if (networked) {
        root.AddComponent<MP::NetworkTransformSync>();
    }
    // The selfie: the avatar's own camera, off until a selfie, and the phone prop.
    GameObject& selfieCamera = GameObject::Create("SelfieCamera", &root);
    selfieCamera.transform().SetLocalPosition({0, 1.6f, 0.8f});
    selfieCamera.transform().SetLocalEulerAngles(
        {8.f, 180.f, 0.f});  // held out in front, looking back at the face
    auto& camera = selfieCamera.AddComponent<Camera>();
    // Every avatar carries such a camera; left enabled, it would render along with the main one.
    camera.SetEnabled(false);
    GameObject& mobile = GameObject::Create("Mobile", &root);
    mobile.SetActive(false);
    auto& selfie = root.AddComponent<MP::PlayerSelfie>();
    selfie.selfieCamera = &camera;
    selfie.mobile = &mobile;
    // The animator comes with the model built above, so this must stay after that step; passing
    // true includes inactive children. The two parameters are added before SelfiePose receives the
    // animator. A model without an animator gets no SelfiePose, and the rest of the avatar still
    // works.
    if (Animator* animator = root.GetComponentInChildren<Animator>(true)) {
        animator->AddParameter("selfie", AnimatorParameterType::Bool);
        animator->AddParameter("hi", AnimatorParameterType::Bool);
        root.AddComponent<MP::SelfiePose>().animator = animator;
    }
}

// Lets a click call a controller method named by a member pointer. The pointer is copied into the
// handler, and the controller comes back as the handler's argument, so nothing local is kept by
// reference. It fits methods that take no arguments and return nothing.
void Bind(UI::Button& button, MP::MultiplayerSceneButtonController& controller,
          void (MP::MultiplayerSceneButtonController::*operation)()) {
    SceneKit::OnClick(button, controller,
                      [operation](MP::MultiplayerSceneButtonController& c) { (c.*operation)(); });
}

// Translates the operation named in the world data into a click handler. The first three names are
// methods of the controller, ShowZonesPanel goes through the hub, and LoadZone goes straight to
// the scene handler with the scene from the binding. A new operation needs its own branch here
// before the data can use it.
void BindView(const Zones::ViewBinding& binding, UI::Button& button,
              MP::MultiplayerSceneButtonController& controller, MP::MultiplayerSceneHandler& handler,
              MP::MultiplayerReferenceManager& hub) {
    using C = MP::MultiplayerSceneButtonController;
    if (binding.operation == "LoadExtendedExhibitor") {
        Bind(button, controller, &C::LoadExtendedExhibitor);
    } else if (binding.operation == "LoadRandomZone") {
        Bind(button, controller, &C::LoadRandomZone);
    } else if (binding.operation == "LoadExhibitorZone") {
        Bind(button, controller, &C::LoadExhibitorZone);
    } else if (binding.operation == "ShowZonesPanel") {
        // The panel is looked up in the hub at the moment of the click, so it may be set or
        // replaced after binding; while it is null a click does nothing.
        SceneKit::OnClick(button, hub, [](MP::MultiplayerReferenceManager& h) {
            if (h.zonesPanel) {
                h.zonesPanel->Show();
            }
        });
    } else if (binding.operation == "LoadZone" && !binding.scene.empty()) {
        // The scene name is copied into the handler, so the click does not depend on how long the
        // binding lives.
        SceneKit::OnClick(button, handler, [scene = binding.scene](MP::MultiplayerSceneHandler& h) {
            h.LoadZone(scene, true);
        });
    } else {
        // Reached by an unknown operation and also by LoadZone with an empty scene. The button
        // stays in its panel without a click handler.
        Log::Error("world.json: the button " + binding.button + " names no known operation \"" +
                   binding.operation + "\"");
    }
}

// Fills one zone scene from its file, which is read anew on each build. The floor, walls and
// triggers come from the same box helper; the stall hall is built last among the stalls' parts
// because it works on the slots made just before.
void BuildZone(const std::string& file) {
    Result<Zones::ZoneFile> loaded = Zones::LoadZone(file);
    if (!loaded) {
        // The zone still loads, empty: the world reports that it has nowhere to put the visitor.
        Log::Error(loaded.Error());
        return;
    }
    const Zones::ZoneFile& zone = loaded.Value();
    // Makes a placed box with a collider but nothing visible; the floor and walls get their shape
    // afterwards. An unnamed box takes the fallback name, and a box without a tag keeps the
    // default one.
    auto box = [](const Zones::Box& b, std::string fallbackName, bool trigger) -> GameObject& {
        GameObject& o = GameObject::Create(b.name.empty() ? std::move(fallbackName) : b.name);
        o.transform().SetPosition(Vec(b.center));
        BoxCollider& collider = o.AddComponent<BoxCollider>();
        // A size that is not three numbers becomes a unit cube. Vec's own fallback would give a
        // collider of zero extent here.
        collider.size = b.size.size() == 3 ? Vec(b.size) : glm::vec3(1);
        collider.isTrigger = trigger;
        if (!b.tag.empty()) {
            o.SetTag(b.tag);
        }
        return o;
    };
    Color floorColor{0.78f, 0.76f, 0.72f, 1};
    Color wallColor{0.9f, 0.88f, 0.85f, 1};
    // The result is not checked: the colours set above are the defaults, and this relies on a
    // failed parse leaving its output alone.
    Color::TryParseHtml(zone.floorColor, floorColor);
    Color::TryParseHtml(zone.wallColor, wallColor);
    GameObject& floor = box(zone.floor, "Floor", false);
    // The size is taken from the collider, not from the data, so the drawn box matches the solid
    // one even when the fallback size was used.
    WorldShapes::Box(floor, floor.GetComponent<BoxCollider>()->size, floorColor);
    GameObject& walls = GameObject::Create("Walls");
    for (const Zones::Box& wall : zone.walls) {
        GameObject& o = box(wall, "Wall", false);
        WorldShapes::Box(o, o.GetComponent<BoxCollider>()->size, wallColor);
        o.SetParent(&walls);
    }
    auto& spawns = GameObject::Create("SpawnPoints").AddComponent<Core::SpawnPointsHolder>();
    for (const Zones::Placement& p : zone.spawnPoints) {
        // Points keep the order of the file, and each carries a heading as well as a place, so a
        // visitor arrives facing the way the data says.
        spawns.spawnPosList.push_back({Vec(p.position), Yaw(p.yaw)});
    }
    for (const Zones::Box& trigger : zone.triggers) {
        // Triggers get no shape, so they stay unseen, and as trigger colliders they report a
        // visitor without blocking the way. The tag from the data is what tells one kind from
        // another.
        box(trigger, "Trigger", true);
    }
    for (const Zones::Placement& mark : zone.landmarks) {
        // A landmark is an empty object known by its name and position; a yaw given in the data
        // has no effect here.
        GameObject::Create(mark.name).transform().SetPosition(Vec(mark.position));
    }
    GameObject& slots = GameObject::Create("StallSlots");
    for (const Zones::Placement& slot : zone.stallSlots) {
        GameObject& o = GameObject::Create(slot.name, &slots);
        o.transform().SetPosition(Vec(slot.position));
        o.transform().SetRotation(Yaw(slot.yaw));
        // The slot's size travels as the name of its material: a size of "Large" gives a material
        // called "Large stall". Code that reads the size from the slot object depends on this
        // wording.
        o.AddComponent<Renderer>().SetSharedMaterial(std::make_shared<Material>(slot.size + " stall"));
    }
    // A zone without stalls still gets the empty StallSlots object, but no hall is built on it.
    if (!zone.stallSlots.empty()) {
        BuildStallHall(slots, zone.stallSlots);
    }
    BuildZoneBranding(zone.branding);
    auto& sky = GameObject::Create("Sky").AddComponent<MP::ChangeSkybox>();
    sky.skyBox = std::make_shared<Material>(zone.skyBox.name, "Skybox");
    Color tint;
    // Here the result is checked, because tint has no default of its own: with an unreadable
    // colour the sky material keeps the colour it was created with.
    if (Color::TryParseHtml(zone.skyBox.color, tint)) {
        sky.skyBox->SetColor(Material::kColor, tint);
    }
}

// Builds the base scene in dependency order: templates, scene flow, managers, hub, world UI, then
// the movement and voice controls. The hub is filled step by step, and the helpers called on the
// way receive it half filled, so moving a call upwards can hand it pointers that are still null.
void BuildBaseScene(const Config& config, const Zones::WorldFile& world) {
    RegisterBasicPopupTemplate();
    RegisterWorldAvatarTemplates();
    SceneKit::SceneFlow flow = SceneKit::AddSceneFlow();
    flow.uiManagerSceneLoad->loaderUi->InstantShow();  // the world opens behind its loader

    GameObject& cameraObject = GameObject::Create("Main Camera");
    cameraObject.SetTag("MainCamera");
    cameraObject.AddComponent<Camera>();

    GameObject& manager = GameObject::Create("MultiplayerManager");
    auto& prepare = manager.AddComponent<MP::PrepareMultiPlayer>();
    // The braces fill the settings by position, so this order must match the order of the fields
    // in the settings type.
    prepare.realtimeSettings = {config.realtimeAppId, config.realtimeRegion, config.realtimeServer,
                                config.realtimeProtocol};
    prepare.SwitchScene = flow.switchScene;
    auto& handler = manager.AddComponent<MP::MultiplayerSceneHandler>();
    auto& zones = manager.AddComponent<MP::SwitchAdditiveScenes>();
    // The zone switcher and the scene handler share the flow's one load manager, so both work with
    // the same loading state.
    zones.sceneLoadManager = flow.sceneLoadManager;
    handler.sceneLoadManager = flow.sceneLoadManager;
    handler.switchAdditiveScenes = &zones;
    // These four names come from the same world data that RegisterWorldAvatarTemplates uses. They
    // must match the registered names, or an avatar asked for by name has no template.
    handler.maleNetworkPlayerName = world.avatars.maleNetworkPlayerName;
    handler.femaleNetworkPlayerName = world.avatars.femaleNetworkPlayerName;
    handler.maleNonNetworkPlayer = world.avatars.maleNonNetworkPlayer;
    handler.femaleNonNetworkPlayer = world.avatars.femaleNonNetworkPlayer;
    handler.mainCamera = &cameraObject;
    auto& ui = manager.AddComponent<MP::UiManagerMultiplayer>();
    auto& buttons = manager.AddComponent<MP::MultiplayerSceneButtonController>();
    buttons.multiplayerSceneHandler = &handler;
    auto& counterInfo = manager.AddComponent<MultiplayerCounterInfo>();
    manager.AddComponent<GetMultiplayerCount>();
    auto& counter = manager.AddComponent<MultiplayerCounterManager>();
    auto& switchCamera = manager.AddComponent<Core::SwitchCamera>();
    auto& loadImage = manager.AddComponent<Core::LoadImage>();

    auto& hub = GameObject::Create("ReferenceManager").AddComponent<MP::MultiplayerReferenceManager>();
    hub.multiplayerSceneHandler = &handler;
    hub.prepareMultiPlayer = &prepare;
    hub.uiManagerMultiplayer = &ui;
    hub.multiplayerCounterManager = &counter;
    hub.multiplayerCounterInfo = &counterInfo;
    hub.switchCamera = &switchCamera;
    hub.loadImage = &loadImage;
    hub.loadingCircle = flow.uiManagerSceneLoad->loadCircle;
    AddStallServices(manager, hub);
    AddBrandingServices(manager, hub);

    // The world UI.
    UI::Canvas& canvas = UI::CreateCanvas("WorldCanvas");
    UI::UIView& worldUi = UI::AddView(canvas.gameObject(), "MultiplayerUi", /*startHidden=*/true);
    hub.multiplayerUi = &worldUi;
    // Lives inside the world UI, which starts hidden, so a status written before that view is
    // shown stays out of sight.
    prepare.statusText = &UI::AddText(worldUi.gameObject(), "StatusText", "");
    UI::Button& lobby = UI::AddButton(worldUi.gameObject(), "LobbyButton", "Lobby");
    SceneKit::OnClick(lobby, *flow.switchScene,
                      [](Zelvo::Project::Scripts::App_Version_Check_Scene::SwitchScene& s) {
                          s.SwitchToScene("Menu Scene");
                      });
    auto& group = worldUi.gameObject().AddComponent<UI::ToggleGroup>();
    UI::Toggle& musicOn = UI::AddToggle(worldUi.gameObject(), "MusicOnToggle", "Music on", true, &group);
    UI::Toggle& musicOff = UI::AddToggle(worldUi.gameObject(), "MusicOffToggle", "Music off", false, &group);
    hub.musicOnToggle = &musicOn;
    hub.musicOffToggle = &musicOff;
    // Listening to one toggle is enough: choosing "Music off" makes the group switch this one off,
    // which arrives here as on = false.
    SceneKit::OnToggle(musicOn, buttons,
                       [](MP::MultiplayerSceneButtonController& c, bool on) { c.OnClickSoundOn(on); });

    UI::UIView& zonesPanel = SceneKit::ClosablePanel(canvas.gameObject(), "ZonesPanel");
    hub.zonesPanel = &zonesPanel;
    UI::Button& zonesButton = UI::AddButton(worldUi.gameObject(), "ZonesButton", "Zones");
    SceneKit::OnClick(zonesButton, zonesPanel, [](UI::UIView& v) { v.Show(); });
    for (const Zones::ZoneButton& zb : world.zoneButtons) {
        UI::Button& b = UI::AddButton(zonesPanel.gameObject(), zb.button, zb.label);
        // No click is bound here. The loader sits on the button's own object and carries the
        // target scene, the network choice and the handler it needs.
        auto& loader = b.gameObject().AddComponent<MP::ZonesLoader>();
        loader.sceneName = zb.scene;
        loader.connectToNetwork = zb.connectToNetwork;
        loader.multiplayerSceneHandler = &handler;
    }
    Bind(UI::AddButton(zonesPanel.gameObject(), "ExhibitorZoneButton", "Exhibitor Halls"), buttons,
         &MP::MultiplayerSceneButtonController::LoadExhibitorZone);
    hub.sameZoneMessagePanel = &SceneKit::ClosablePanel(canvas.gameObject(), "SameZoneMessagePanel");

    // The selfie: its view with save, share and close, and the save message.
    auto& selfie = manager.AddComponent<SelfieHandler>();
    hub.selfieHandler = &selfie;
    UI::UIView& selfieView = UI::AddView(canvas.gameObject(), "SelfieView", /*startHidden=*/true);
    selfie._selfieView = &selfieView;
    selfie._selfieImage =
        &UI::CreateUIObject("SelfieImage", &selfieView.gameObject()).AddComponent<UI::RawImage>();
    SceneKit::OnClick(UI::AddButton(selfieView.gameObject(), "SaveSelfieButton", "Save"), selfie,
                      [](SelfieHandler& h) { h.SaveImageButton(); });
    SceneKit::OnClick(UI::AddButton(selfieView.gameObject(), "ShareSelfieButton", "Share"), selfie,
                      [](SelfieHandler& h) { h.ShareImageButton(); });
    // The handler finishes its own closing first; the view is hidden afterwards, and a view that
    // was never set is skipped.
    SceneKit::OnClick(UI::AddButton(selfieView.gameObject(), "CloseSelfieButton", "Close"), selfie,
                      [](SelfieHandler& h) {
                          h.CloseSelfieViewButton();
                          if (h._selfieView) {
                              h._selfieView->Hide();
                          }
                      });
    SceneKit::OnClick(UI::AddButton(worldUi.gameObject(), "SelfieButton", "Selfie"), selfie,
                      [](SelfieHandler& h) { h.SelfieButton(); });
    SceneKit::OnClick(UI::AddButton(worldUi.gameObject(), "HiButton", "Hi"), selfie,
                      [](SelfieHandler& h) { h.HiButton(); });
    hub.saveMessageUiView = &SceneKit::ClosablePanel(canvas.gameObject(), "SaveMessageView");
    hub.saveMessageText = &UI::AddText(hub.saveMessageUiView->gameObject(), "SaveMessageText", "");
    UI::AddText(hub.sameZoneMessagePanel->gameObject(), "SameZoneMessage", "You are already in this zone.");
    BuildWorldChat(config, manager, canvas, worldUi.gameObject(), hub, buttons);

    // Each entry of the data gets a panel with one action button. Four view names are also stored
    // in the hub, for example ZoneExitView in hub.zoneExit. A view with another name is still
    // built, but the hub does not know it, so renaming one of the four in the data leaves its hub
    // pointer unset.
    for (const Zones::ViewBinding& binding : world.views) {
        UI::UIView& view = SceneKit::ClosablePanel(canvas.gameObject(), binding.view);
        BindView(binding, UI::AddButton(view.gameObject(), binding.button, binding.label), buttons, handler,
                 hub);
        if (binding.view == "ShowNextGalleryView") {
            hub.showNextGalleryView = &view;
        } else if (binding.view == "RandomGalleryView") {
            hub.randomGalleryView = &view;
        } else if (binding.view == "ExitGalleryView") {
            hub.exitGalleryView = &view;
        } else if (binding.view == "ZoneExitView") {
            hub.zoneExit = &view;
        }
    }

    // Hangs on the canvas and not on the world UI view, so hiding that view does not hide the map.
    GameObject& minimap = UI::CreateUIObject("Minimap", &canvas.gameObject());
    UI::AddImage(minimap, "MinimapImage");
    UI::CreateUIObject("PlayerMarker", &minimap).AddComponent<MP::PositionAndDirectionInMap>();
    AddWorldZoneChoice(manager, zonesPanel.gameObject(), minimap, hub);
    AddWorldDirectory(canvas.gameObject(), worldUi.gameObject(), hub, buttons);

    // The movement controls, shown once an avatar stands in the zone.
    UI::Canvas& controls = UI::CreateCanvas("ControllerCanvas");
    UI::Image& base = UI::AddImage(controls.gameObject(), "Joystick");
    // The radius comes from the world data; the base is as wide as the full circle and the knob a
    // quarter of that. With a radius of 100 the base is 200 by 200 and the knob 50 by 50.
    base.rectTransform().SetSize({world.joystickRadius * 2, world.joystickRadius * 2});
    UI::Image& knob = UI::AddImage(base.gameObject(), "Knob");
    knob.rectTransform().SetSize({world.joystickRadius / 2, world.joystickRadius / 2});
    // The stick sits at the lower left, where a thumb rests, light enough to see the world through.
    base.rectTransform().SetAnchors({0, 0}, {0, 0});
    // Adding the radius keeps the gap to the screen corner the same for any stick size. A radius
    // of 100 gives (180, 260), so with a centred pivot the edges lie 80 from the left and 160 from
    // the bottom.
    base.rectTransform().anchoredPosition = {world.joystickRadius + 80, world.joystickRadius + 160};
    base.color = {1, 1, 1, 0.35f};
    knob.color = {1, 1, 1, 0.85f};
    auto& joystick = base.gameObject().AddComponent<PlayerController>();
    joystick.background = &base.rectTransform();
    joystick.pointer = &knob.rectTransform();
    joystick.moveSpeed = world.moveSpeed;
    // Belongs to the world canvas, unlike the joystick, so it has to be switched on and off
    // separately.
    GameObject& rotate = UI::CreateUIObject("RotatePanel", &canvas.gameObject());
    auto& orbit = rotate.AddComponent<CameraController>();
    // This is the same object the scene handler holds as mainCamera, so both act on one camera.
    orbit.cameraTransform = &cameraObject;
    orbit.piovtY = world.camera.piovtY;
    orbit.distance = world.camera.distance;
    orbit.xSpeed = world.camera.xSpeed;
    orbit.ySpeed = world.camera.ySpeed;
    orbit.yMinLimit = world.camera.yMinLimit;
    orbit.yMaxLimit = world.camera.yMaxLimit;
    joystick.cameraController = &orbit;
    hub.controllerCanvas = &controls.gameObject();
    hub.rotatePanel = &rotate;
    hub.playerController = &joystick;
    hub.camController = &orbit;
    // The voice controls, shown once the visitor is in a room.
    GameObject& voice = UI::CreateCanvas("VoiceCanvas").gameObject();
    hub.voiceCanvas = &voice;
    // The leading colons pick the global Voice namespace; without them the search would start
    // inside Expo::Scenes and a nearer Voice would win.
    auto& voiceControls = voice.AddComponent<::Voice::VoiceGUIManager>();
    voiceControls.multiplayerSceneHandler = &handler;
    // The two toggles have no group, so they change independently. Both start off: not
    // transmitting and not muted.
    voiceControls._toggleTransmit = &UI::AddToggle(voice, "TransmitToggle", "Talk", false);
    voiceControls._toggleMute = &UI::AddToggle(voice, "MuteToggle", "Mute", false);
    // Switched off last, once everything on them is wired. The hub keeps a pointer to all three,
    // which is how they can be activated later, since a search by name may pass over inactive
    // objects.
    controls.gameObject().SetActive(false);
    rotate.SetActive(false);
    voice.SetActive(false);
}

}  // namespace

// Registers the four avatars, male and female, with and without the network. It reads the world
// data itself, so it can be used without the base scene. If that fails, the error is logged and no
// avatar template is registered. The base build calls it every time, so the same names may be
// registered again.
void RegisterWorldAvatarTemplates() {
    Result<Zones::WorldFile> world = Zones::LoadWorld();
    if (!world) {
        Log::Error(world.Error());
        return;
    }
    const Zones::AvatarTemplates& names = world.Value().avatars;
    using G = Avatar::AvatarGender;
    Templates::Register(names.maleNetworkPlayerName,
                        [](GameObject& root) { BuildAvatar(root, G::Male, true); });
    Templates::Register(names.femaleNetworkPlayerName,
                        [](GameObject& root) { BuildAvatar(root, G::Female, true); });
    Templates::Register(names.maleNonNetworkPlayer,
                        [](GameObject& root) { BuildAvatar(root, G::Male, false); });
    Templates::Register(names.femaleNonNetworkPlayer,
                        [](GameObject& root) { BuildAvatar(root, G::Female, false); });
}

// Must run before the base scene or a zone is loaded by name. If the world data cannot be read,
// neither the base scene nor any zone is registered here.
void RegisterMultiplayerBaseScene(const Config& config) {
    Result<Zones::WorldFile> world = Zones::LoadWorld();
    if (!world) {
        Log::Error(world.Error() + "; the shared world is not available");
        return;
    }
    // Config and world data are copied into the function, because the local result is gone by the
    // time the scene is built.
    SceneManager::Register(kMultiplayerBaseScene,
                           [config, w = world.Value()](Scene) { BuildBaseScene(config, w); });
    for (const Zones::ZoneEntry& zone : world.Value().zones) {
        // Just the file name is kept, so a broken zone file shows up when its zone is built, not
        // at registration, and the other zones are unaffected.
        SceneManager::Register(zone.scene, [config, file = zone.file](Scene) {
            BuildZone(file);
            // Comes second so that the zone's objects already exist. It gets the file name and not
            // the loaded data, and it is called even when BuildZone returned early.
            Tour::BuildZoneTour(config, file);
        });
    }
}

}  // namespace Expo::Scenes
