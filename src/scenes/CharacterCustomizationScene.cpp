/*
 * Builds the avatar scene in code: two models side by side, a camera that starts at the male view,
 * an options panel that steps through variants, photo controls and a connectivity popup. A hub
 * created first collects the finished parts, and the managers and handlers share them through it.
 * Models come before camera and managers, and the label manager before the canvas, since each
 * later step takes references from the earlier ones. Clicks and toggles are routed to the managers
 * at the end, once the objects they act on exist. The starting toggle, panel and camera pose all
 * describe the male side and must stay in agreement.
 */
#include "scenes/CharacterCustomizationScene.h"

#include <functional>
#include <string>

#include "account/DataSecurity.h"
#include "account/LogoutManager.h"
#include "app/InternetChecker.h"
#include "app/SwitchScene.h"
#include "avatar/AvatarModel.h"
#include "avatar/ButtonManagerCustomization.h"
#include "avatar/CameraTransition.h"
#include "avatar/CameraViewManager.h"
#include "avatar/CharacterCustomizer.h"
#include "avatar/CharacterSetupManager.h"
#include "avatar/CustomizerOptionsManager.h"
#include "avatar/LoadAvatarInfoLocal.h"
#include "avatar/ReferenceManagerCustomization.h"
#include "avatar/StoreAvatarInfoLocal.h"
#include "avatar/SwipeRotate.h"
#include "avatar/UiManagerCharacterCustomizer.h"
#include "avatar/UiManagerCustomizationScene.h"
#include "media/PhotoSystemController.h"
#include "platform/ui.h"
#include "platform/world3d/camera.h"
#include "scenes/SceneKit.h"
#include "scenes/WorldShapes.h"
#include "scenes/templates/BasicPopup.h"

namespace Expo::Scenes {

using namespace Expo::Platform;
namespace Custom = Zelvo::Project::Scripts::Character_Customization_Scene;
using Custom::AvatarGender;
using Custom::UiManagerCharacterCustomizer;
using SceneKit::OnClick;
using SceneKit::OnEvent;
using SceneKit::OnToggle;
using Zelvo::Project::Scripts::Core::CameraTransition;

namespace {

using Stepper = void (UiManagerCharacterCustomizer::*)(std::int32_t);

// One category of the options panel: previous, the variant's name, next.
GameObject& Section(GameObject& panel, const std::string& category, UiManagerCharacterCustomizer& ui,
                    Stepper step, Ref<UI::Text>& label) {
    // The category name prefixes the object names: "Hat" gives HatSection, HatPrevious, HatLabel
    // and HatNext. Renaming a category therefore renames its controls as well.
    GameObject& section = UI::CreateUIObject(category + "Section", &panel);
    UI::Button& previous = UI::AddButton(section, category + "Previous", "<");
    // Written through the reference parameter, so the caller's label field points at this text as
    // soon as the section exists.
    label = &UI::AddText(section, category + "Label", "");
    UI::Button& next = UI::AddButton(section, category + "Next", ">");
    // The step is a pointer to a member function, captured by value and called on the label
    // manager: -1 for previous, 1 for next. Limits and wrap-around are not handled here.
    OnClick(previous, ui, [step](UiManagerCharacterCustomizer& u) { (u.*step)(-1); });
    OnClick(next, ui, [step](UiManagerCharacterCustomizer& u) { (u.*step)(1); });
    return section;
}

// The options panel's categories in order: name, stepper, label, and the section slot.
struct Category {
    // The last two fields are pointers to members, not to objects. They name a slot that is
    // combined with a real manager only inside BuildUi, which is what lets the table be constant.
    const char* name;
    Stepper step;
    Ref<UI::Text> UiManagerCharacterCustomizer::*label;
    Ref<GameObject> Custom::CustomizerOptionsManager::*section;
};
using U = UiManagerCharacterCustomizer;
using O = Custom::CustomizerOptionsManager;
// Row order is the order in which the sections are created. The stepper, label and section of a
// row must belong to the same category, or the arrows would change one part while another label or
// section goes with them. A new category needs a row here and a matching member in both managers.
constexpr Category kCategories[] = {
    {"Hair", &U::NextPreviousHairs, &U::activeHairIndexText, &O::hairCustomizerSection},
    {"Shirt", &U::NextPreviousShirt, &U::activeShirtIndexText, &O::shirtCustomizerSection},
    {"Pant", &U::NextPreviousPants, &U::activePantIndexText, &O::pantPartCustomizerSection},
    {"Shoe", &U::NextPreviousShoes, &U::activeShoeIndexText, &O::shoeCustomizerSection},
    {"Beard", &U::NextPreviousBeard, &U::activeBeardIndexText, &O::beardCustomizerSection},
    {"Glass", &U::NextPreviousGlasses, &U::activeGlassIndexText, &O::glassCustomizerSection},
    {"Hat", &U::NextPreviousHats, &U::activeHatIndexText, &O::hatCustomizerSection},
    {"SkinTone", &U::NextPreviousSkinTone, &U::activeSkinToneIndexText, &O::skinToneCustomizerSection},
    {"FaceMask", &U::NextPreviousFaskMask, &U::activeFaceMaskIndexText, &O::faceMaskCustomizerSection},
    {"Ornaments", &U::NextPreviousOrnaments, &U::activeOrnamentsIndexText, &O::ornamentsCustomizerSection},
};

// Makes an empty object that serves only as a camera pose: its position and rotation are what
// count.
GameObject& ViewPosition(const char* name, glm::vec3 position) {
    GameObject& view = GameObject::Create(name);
    view.transform().SetPosition(position);
    view.transform().SetLocalEulerAngles({10.f, 180.f, 0.f});  // looking back at the model
    return view;
}

// The two models side by side, each turned by a swipe, and the camera's two views.
struct Models {
    // Plain pointers used to hand the results back to the scene builder, which dereferences all
    // four without a test.
    Custom::CharacterCustomizer* male = nullptr;
    Custom::CharacterCustomizer* female = nullptr;
    GameObject* maleView = nullptr;
    GameObject* femaleView = nullptr;
};

// Builds both avatars up front, so changing gender is a matter of moving between two existing
// models and not of loading one.
Models BuildModels() {
    Models models;
    Custom::CharacterCustomizer& male = Custom::AvatarModel::Build(
        nullptr, "MaleAvatar", Custom::AvatarModel::VariantsFor(AvatarGender::Male));
    Custom::CharacterCustomizer& female = Custom::AvatarModel::Build(
        nullptr, "FemaleAvatar", Custom::AvatarModel::VariantsFor(AvatarGender::Female));
    WorldShapes::Avatar(male.gameObject());
    WorldShapes::Avatar(female.gameObject());
    // The models stand 4 units apart, at x = -2 and x = 2. The views below use the same x values,
    // so each looks straight at its own model from 3.5 units along z and 1.6 up; move a model and
    // its view together.
    male.transform().SetPosition({-2.f, 0.f, 0.f});
    female.transform().SetPosition({2.f, 0.f, 0.f});
    // One component per model, so each avatar keeps a rotation of its own.
    male.gameObject().AddComponent<Custom::SwipeRotate>();
    female.gameObject().AddComponent<Custom::SwipeRotate>();
    GameObject& maleView = ViewPosition("MaleViewPos", {-2.f, 1.6f, 3.5f});
    GameObject& femaleView = ViewPosition("FemaleViewPos", {2.f, 1.6f, 3.5f});
    models.male = &male;
    models.female = &female;
    models.maleView = &maleView;
    models.femaleView = &femaleView;
    return models;
}

// The camera starts at the male view; the transition finds it as the main camera.
Custom::CameraViewManager& BuildCamera(const GameObject& maleView) {
    // The tag, not the object's name, marks this as the main camera that the transition looks for.
    GameObject& cameraObject = GameObject::Create("Main Camera");
    cameraObject.SetTag("MainCamera");
    // A light studio behind the models, so the option labels read as on the other screens.
    cameraObject.AddComponent<Camera>().backgroundColor = {0.91f, 0.93f, 0.95f, 1.f};
    // The pose is copied once. Moving the view object later does not move the camera, and the male
    // view is used because the male toggle starts on.
    cameraObject.transform().SetPosition(maleView.transform().position());
    cameraObject.transform().SetRotation(maleView.transform().rotation());
    cameraObject.AddComponent<CameraTransition>().transitionDuration = 0.75f;
    return cameraObject.AddComponent<Custom::CameraViewManager>();
}

// The canvas: gender toggles, the two panels, the option sections, the buttons and the
// connectivity popup.
struct CustomizationUi {
    // The pointers are null until BuildUi assigns them. The scene builder dereferences them
    // directly, so a new field must be set there too.
    GameObject* selection = nullptr;
    UI::Toggle* maleToggle = nullptr;
    UI::Toggle* femaleToggle = nullptr;
    UI::UIView* customizationPanel = nullptr;
    UI::UIView* userInfoPanel = nullptr;
    Custom::CustomizerOptionsManager* sections = nullptr;
    UI::Toggle* walk = nullptr;
    UI::Button* play = nullptr;
    UI::Button* back = nullptr;
    UI::Button* logoutButton = nullptr;
    GameObject* internetPopup = nullptr;
    UI::Button* quit = nullptr;
};

// Needs the label manager and both models to exist already, because the option sections and their
// handlers are bound to them while the canvas is being built.
CustomizationUi BuildUi(UiManagerCharacterCustomizer& labels, Custom::CharacterCustomizer& male,
                        Custom::CharacterCustomizer& female) {
    UI::Canvas& canvas = UI::CreateCanvas("CustomizationCanvas");
    GameObject& root = canvas.gameObject();

    GameObject& selection = UI::CreateUIObject("SelectionPanel", &root);
    UI::AddText(selection, "SelectionText", "Choose your avatar");

    UI::ToggleGroup& genderGroup = UI::CreateUIObject("GenderToggles", &root).AddComponent<UI::ToggleGroup>();
    UI::Toggle& maleToggle =
        UI::AddToggle(genderGroup.gameObject(), "MaleToggle", "Male", true, &genderGroup);
    UI::Toggle& femaleToggle =
        UI::AddToggle(genderGroup.gameObject(), "FemaleToggle", "Female", false, &genderGroup);
    // The two views follow the gender toggles: this one carries the male heading and starts shown,
    // the next carries the female heading and starts hidden.
    UI::UIView& customizationPanel = UI::AddView(root, "CustomizationPanel");
    UI::AddText(customizationPanel.gameObject(), "MaleHeading", "Male avatar");
    UI::UIView& userInfoPanel = UI::AddView(root, "UserInfoPanel", /*startHidden=*/true);
    UI::AddText(userInfoPanel.gameObject(), "FemaleHeading", "Female avatar");

    // The options hang under the canvas root and not under either gender view, so hiding one of
    // those views leaves the sections in place.
    GameObject& options = UI::CreateUIObject("OptionsPanel", &root);
    Custom::CustomizerOptionsManager& sections = options.AddComponent<Custom::CustomizerOptionsManager>();
    sections.maleAvatarCustomizer = &male;
    sections.femaleAvatarCustomizer = &female;
    sections.uiManagerCharacterCustomizer = &labels;
    // Each row fills two managers at once. For "Hat", Section writes the new text into
    // labels.activeHatIndexText, and the section it returns is stored in
    // sections.hatCustomizerSection.
    for (const Category& category : kCategories) {
        sections.*category.section =
            &Section(options, category.name, labels, category.step, labels.*category.label);
    }

    // Given no group, so walking can be switched on and off independently of the gender choice.
    UI::Toggle& walk = UI::AddToggle(root, "WalkToggle", "Walk", false);
    UI::Button& play = UI::AddButton(root, "PlayButton", "Play");
    UI::Button& back = UI::AddButton(root, "BackButton", "Back");
    UI::Button& logoutButton = UI::AddButton(root, "LogoutButton", "Logout");

    GameObject& internetPopup = UI::CreateUIObject("InternetPopup", &root);
    UI::AddText(internetPopup, "InternetMessage", "No Internet Connection. Please try again later.");
    UI::Button& quit = UI::AddButton(internetPopup, "QuitButton", "Quit");
    // Hidden from the start together with its Quit button; the connectivity events wired by the
    // scene builder show and hide it.
    internetPopup.SetActive(false);

    CustomizationUi ui;
    ui.selection = &selection;
    ui.maleToggle = &maleToggle;
    ui.femaleToggle = &femaleToggle;
    ui.customizationPanel = &customizationPanel;
    ui.userInfoPanel = &userInfoPanel;
    ui.sections = &sections;
    ui.walk = &walk;
    ui.play = &play;
    ui.back = &back;
    ui.logoutButton = &logoutButton;
    ui.internetPopup = &internetPopup;
    ui.quit = &quit;
    return ui;
}

// The profile picture: its frame in the info panel, the upload options and the capture panel.
void BuildPhotoControls(Custom::ReferenceManagerCustomization& hub, GameObject& managers,
                        GameObject& infoPanel) {
    // The photo controls use a canvas of their own. Only the picture frame goes into the info
    // panel, so it appears and disappears with that panel while the upload button does not.
    GameObject& canvas = UI::CreateCanvas("PhotoCanvas").gameObject();
    hub.avatarRawImage = &UI::CreateUIObject("AvatarRawImage", &infoPanel).AddComponent<UI::RawImage>();
    hub.uploadOptionButton = &UI::AddButton(canvas, "UploadOptionButton", "Change picture");
    UI::UIView& options = UI::AddView(canvas, "UploadOptionPanel", /*startHidden=*/true);
    hub.uploadOptionPanel = &options.gameObject();
    OnClick(*hub.uploadOptionButton, options, [](UI::UIView& v) { v.Show(); });
    hub.fromGalleryButton = &UI::AddButton(options.gameObject(), "FromGalleryButton", "From gallery");
    hub.selfieCameraButton = &UI::AddButton(options.gameObject(), "SelfieCameraButton", "Take a picture");
    GameObject& capture = UI::CreateUIObject("CapturePanel", &canvas);
    hub.capturePanel = &capture;
    // This handler only opens the panel; it does not start a camera itself.
    OnClick(*hub.selfieCameraButton, capture, [](GameObject& panel) { panel.SetActive(true); });
    auto& preview = UI::CreateUIObject("PreviewRawImage", &capture).AddComponent<UI::RawImage>();
    // Gives the preview a 512 by 512 texture at once, so it has one before any picture is taken.
    preview.texture = std::make_shared<Texture2D>(512, 512);
    hub.previewRawImage = &preview;
    // Wraps each button in a parent named after it, for example CaptureButtonRow. The explicit
    // return type matters: without it the lambda would return a button by value, and the hub would
    // need the address of the real one.
    auto row = [&capture](const std::string& name, const std::string& label) -> UI::Button& {
        return UI::AddButton(UI::CreateUIObject(name + "Row", &capture), name, label);
    };
    hub.captureButton = &row("CaptureButton", "Capture");
    hub.retakeButton = &row("RetakeButton", "Retake");
    hub.doneButton = &row("DoneButton", "Done");
    // Retake and Done are hidden through their rows, leaving Capture alone at first. Code that
    // shows them must activate the row, since activating only the button has no visible effect
    // under an inactive parent.
    hub.retakeButton->gameObject().parent()->SetActive(false);
    hub.doneButton->gameObject().parent()->SetActive(false);
    hub.cameraStatus = &UI::AddText(capture, "CameraStatus", "No camera can be used");
    hub.cameraStatus->gameObject().SetActive(false);
    // Added after the hub's photo fields are filled, so they are already there if the controller
    // reads them when it is added.
    auto& photos = managers.AddComponent<Zelvo::Project::Scripts::Scripts::PhotoSystemController>();
    OnClick(UI::AddButton(capture, "CloseCaptureButton", "Close"), photos,
            [](Zelvo::Project::Scripts::Scripts::PhotoSystemController& p) {
                // The controller is told first, while the capture panel is still active, and only
                // then is the panel hidden. The hub is looked up at click time instead of being
                // captured, and the panel is left alone if either the hub or its panel reference
                // is empty.
                p.OnHideSelfieButtonClicked();
                if (auto* hubNow = Custom::ReferenceManagerCustomization::Instance();
                    hubNow && hubNow->capturePanel) {
                    hubNow->capturePanel->SetActive(false);
                }
            });
    // Done last, once the panel's children and handlers are complete; the selfie button activates
    // it again.
    capture.SetActive(false);
}

// Assembles the scene in dependency order: hub, models, camera, managers, canvas, hub entries,
// photo controls, handlers. Moving a step up would use references that do not exist yet.
void BuildCharacterCustomizationScene() {
    RegisterBasicPopupTemplate();
    SceneKit::SceneFlow flow = SceneKit::AddSceneFlow();
    auto& checker = SceneKit::AddInternetChecker(/*checkContinuously=*/true);

    // The hub first, so that every other component finds it when it wakes.
    GameObject& managers = GameObject::Create("CustomizationManagers");
    Custom::ReferenceManagerCustomization& hub =
        managers.AddComponent<Custom::ReferenceManagerCustomization>();

    // The camera needs the male view from here, and the setup and label managers need both models.
    Models models = BuildModels();
    Custom::CharacterCustomizer& male = *models.male;
    Custom::CharacterCustomizer& female = *models.female;
    GameObject& maleView = *models.maleView;
    GameObject& femaleView = *models.femaleView;

    Custom::CameraViewManager& views = BuildCamera(maleView);

    Custom::CharacterSetupManager& setup = managers.AddComponent<Custom::CharacterSetupManager>();
    setup.m_maleAvatar = &male.gameObject();
    setup.m_femaleAvatar = &female.gameObject();
    Custom::StoreAvatarInfoLocal& store = managers.AddComponent<Custom::StoreAvatarInfoLocal>();
    managers.AddComponent<Custom::LoadAvatarInfoLocal>();
    Custom::ButtonManagerCustomization& buttons = managers.AddComponent<Custom::ButtonManagerCustomization>();
    Custom::UiManagerCustomizationScene& sceneUi =
        managers.AddComponent<Custom::UiManagerCustomizationScene>();
    Custom::LogoutManager& logout = managers.AddComponent<Custom::LogoutManager>();
    // Must exist before BuildUi, which binds the arrows to it and stores the section labels in it.
    UiManagerCharacterCustomizer& labels = managers.AddComponent<UiManagerCharacterCustomizer>();
    labels.characterSetupManager = &setup;
    labels.maleCharacterCustomizer = &male;
    labels.femaleCharacterCustomizer = &female;

    CustomizationUi ui = BuildUi(labels, male, female);
    Custom::CustomizerOptionsManager& sections = *ui.sections;
    UI::Toggle& maleToggle = *ui.maleToggle;
    UI::Toggle& femaleToggle = *ui.femaleToggle;

    // These hub fields are set only now, when their targets exist. Components added above can find
    // the hub when they wake, but must not count on these entries until this block has run.
    hub.customizationUiController = &sections;
    hub.uiManagerCustomizationScene = &sceneUi;
    hub.characterSetupManager = &setup;
    hub.storeAvatarInfoLocal = &store;
    hub.internetChecker = &checker;
    hub.switchScene = flow.switchScene;
    hub.cameraViewManager = &views;
    hub.uiManagerCharacterCustomizer = &labels;
    hub.customizationPanel = ui.customizationPanel;
    hub.userInfoPanel = ui.userInfoPanel;
    // The names differ from the roles: the customization button is the male toggle and the info
    // button is the female one, in line with the panels assigned just above.
    hub.customizationButton = &maleToggle;
    hub.infoButton = &femaleToggle;
    hub.internetPopup = ui.internetPopup;
    hub.selectionPanel = ui.selection;
    hub.maleViewPos = &maleView;
    hub.femaleViewPos = &femaleView;
    BuildPhotoControls(hub, managers, ui.userInfoPanel->gameObject());

    // Both directions are forwarded. Going from male to female therefore reports false to
    // OnCustomizationButtonClicked and true to OnInfoButtonClicked, and the manager must handle
    // each.
    OnToggle(maleToggle, buttons,
             [](Custom::ButtonManagerCustomization& b, bool isOn) { b.OnCustomizationButtonClicked(isOn); });
    OnToggle(femaleToggle, buttons,
             [](Custom::ButtonManagerCustomization& b, bool isOn) { b.OnInfoButtonClicked(isOn); });
    OnToggle(*ui.walk, buttons,
             [](Custom::ButtonManagerCustomization& b, bool isOn) { b.ToggleAnimationButton(isOn); });
    OnClick(*ui.play, buttons, [](Custom::ButtonManagerCustomization& b) { b.OnPlayButtonClicked(); });
    OnClick(*ui.back, buttons, [](Custom::ButtonManagerCustomization& b) { b.OnBackButtonClicked(); });
    OnClick(*ui.logoutButton, logout, [](Custom::LogoutManager& l) { l.OnLogoutButtonClicked(); });
    OnClick(*ui.quit, sceneUi, [](Custom::UiManagerCustomizationScene& u) { u.QuitApp(); });
    // The checker runs continuously, so losing the connection opens the popup and regaining it
    // closes the popup without any action by the user.
    OnEvent(checker.internetUnavailable, sceneUi, &Custom::UiManagerCustomizationScene::ShowInternetPopup);
    OnEvent(checker.internetAvailable, sceneUi, &Custom::UiManagerCustomizationScene::HideInternetPopup);
}

}  // namespace

// Sets the same cipher vector as the sign-in scene's registration, so with one shared config the
// order of the two calls makes no difference. The builder captures nothing and does not need the
// config later.
void RegisterCharacterCustomizationScene(const Platform::Config& config) {
    Zelvo::Project::Scripts::Auth_Scene::DataSecurity::SetInitialisationVector(config.sessionCipherIv);
    SceneManager::Register(kCharacterCustomizationScene, [](Scene) { BuildCharacterCustomizationScene(); });
}

}  // namespace Expo::Scenes
