// The reference hub of "Character Customization Scene". The first hub becomes
// Instance while no live hub is set.
#pragma once

#include "platform/engine.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Core {
class InternetChecker;
}
namespace Zelvo::Project::Scripts::App_Version_Check_Scene {
class SwitchScene;
}

namespace Zelvo::Project::Scripts::Character_Customization_Scene {

// Forward declarations are enough while the hub only stores refs; a source file that reaches
// through one includes that component's own header.
class CustomizerOptionsManager;
class UiManagerCustomizationScene;
class CharacterSetupManager;
class StoreAvatarInfoLocal;
class CameraViewManager;
class UiManagerCharacterCustomizer;

// Serves as a lookup table plus one event. Callers need to check both Instance() and the single
// ref for null, since either can be unset.
class ReferenceManagerCustomization : public Expo::Platform::Component,
                                      public Expo::Platform::Holder<ReferenceManagerCustomization> {
public:
    // SetupCharacter activates this component's object after it has handled both models.
    Expo::Platform::Ref<CustomizerOptionsManager> customizationUiController;
    Expo::Platform::Ref<UiManagerCustomizationScene> uiManagerCustomizationScene;
    Expo::Platform::Ref<CharacterSetupManager> characterSetupManager;
    Expo::Platform::Ref<StoreAvatarInfoLocal> storeAvatarInfoLocal;
    Expo::Platform::Ref<Core::InternetChecker> internetChecker;
    Expo::Platform::Ref<App_Version_Check_Scene::SwitchScene> switchScene;
    Expo::Platform::Ref<CameraViewManager> cameraViewManager;
    // CustomizerOptionsManager takes this one over in Awake when its own reference is unset.
    Expo::Platform::Ref<UiManagerCharacterCustomizer> uiManagerCharacterCustomizer;
    Expo::Platform::Ref<Expo::Platform::UI::UIView> customizationPanel;
    Expo::Platform::Ref<Expo::Platform::UI::UIView> userInfoPanel;
    Expo::Platform::Ref<Expo::Platform::UI::Toggle> customizationButton;  // the male toggle
    Expo::Platform::Ref<Expo::Platform::UI::Toggle> infoButton;           // the female toggle
    Expo::Platform::Ref<Expo::Platform::GameObject> internetPopup;
    // Hidden at the end of SetupCharacter, just before the options panel is opened.
    Expo::Platform::Ref<Expo::Platform::GameObject> selectionPanel;
    // The camera target for the male choice, used for its transform. When it is unset, the gender
    // still changes but the camera stays put.
    Expo::Platform::Ref<Expo::Platform::GameObject> maleViewPos;
    Expo::Platform::Ref<Expo::Platform::GameObject> femaleViewPos;
    // The gender or the dressed records changed; raised through AvatarInfoUpdated().
    Expo::Platform::OwnedEvent<ReferenceManagerCustomization> avatarInfoUpdated;
    // Set AppManager::isMaleAvatar before calling this: CustomizerOptionsManager reads the flag
    // while it handles the event, then picks that gender's variant lists. CameraViewManager calls
    // it after a gender choice, CharacterSetupManager after dressing the models.
    void AvatarInfoUpdated() { avatarInfoUpdated.Raise(); }  // Tells the listeners of avatarInfoUpdated.

    // The profile-photo controls.
    Expo::Platform::Ref<Expo::Platform::UI::RawImage> previewRawImage;
    Expo::Platform::Ref<Expo::Platform::UI::RawImage> avatarRawImage;
    Expo::Platform::Ref<Expo::Platform::UI::Button> uploadOptionButton;
    Expo::Platform::Ref<Expo::Platform::UI::Button> fromGalleryButton;
    Expo::Platform::Ref<Expo::Platform::UI::Button> selfieCameraButton;
    Expo::Platform::Ref<Expo::Platform::UI::Button> retakeButton;
    Expo::Platform::Ref<Expo::Platform::UI::Button> captureButton;
    Expo::Platform::Ref<Expo::Platform::UI::Button> doneButton;
    Expo::Platform::Ref<Expo::Platform::GameObject> uploadOptionPanel;
    Expo::Platform::Ref<Expo::Platform::GameObject> capturePanel;
    Expo::Platform::Ref<Expo::Platform::UI::Text> cameraStatus;

protected:
    void Awake() override;
};

}  // namespace Zelvo::Project::Scripts::Character_Customization_Scene
