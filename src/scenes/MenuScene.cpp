/*
 * Connects the lobby's controls to the handler that carries out their actions. The registered
 * builder first makes the scene objects, then creates the handler, gives it the scene switcher
 * from those objects, and binds one handler method to each button. Several buttons may share a
 * method.
 */
#include "scenes/MenuScene.h"

#include "app/SwitchScene.h"
#include "lobby/MenuSceneButtonManager.h"
#include "platform/ui.h"
#include "scenes/MenuSceneObjects.h"
#include "scenes/templates/BasicPopup.h"

namespace Expo::Scenes {

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Menu_Scene::MenuSceneButtonManager;

namespace {

// A tap calls the handler's operation while the handler exists.
void Bind(UI::Button* button, MenuSceneButtonManager& handler, void (MenuSceneButtonManager::*operation)()) {
    // A control left null in the objects is skipped, so its button simply has no action.
    if (button == nullptr) {
        return;
    }
    // The listener keeps a Ref to the handler and a copy of the method pointer, so nothing in it
    // refers to this call's arguments.
    button->onClick.AddListener([ref = Ref<MenuSceneButtonManager>(handler), operation] {
        if (MenuSceneButtonManager* h = ref.get()) {
            (h->*operation)();
        }
    });
}

}  // namespace

void RegisterMenuScene() {
    SceneManager::Register(kMenuScene, [](Scene) {
        RegisterBasicPopupTemplate();
        MenuSceneObjects objects = BuildMenuSceneObjects();
        auto& handler = GameObject::Create("MenuSceneButtonManager").AddComponent<MenuSceneButtonManager>();
        handler.switchScene = objects.switchScene;
        Bind(objects.exteriorButton, handler, &MenuSceneButtonManager::OnExteriorButtonClick);
        Bind(objects.tovanZoneButton, handler, &MenuSceneButtonManager::OnTovanZoneButtonClick);
        Bind(objects.startTourButton, handler, &MenuSceneButtonManager::OnStartTourButtonClick);
        Bind(objects.logoutButton, handler, &MenuSceneButtonManager::OnLogoutButtonClicked);
        Bind(objects.attendSpecialEventButton, handler, &MenuSceneButtonManager::OnClickAttendSpecialEvent);
        Bind(objects.joinWebinarButton, handler, &MenuSceneButtonManager::OnSeminarButtonClick);
        Bind(objects.listenConcertButton, handler, &MenuSceneButtonManager::OnListenConcertButtonClick);
        // A chosen zone or exhibitor leads into a hall, as the tour does.
        Bind(objects.enterZoneButton, handler, &MenuSceneButtonManager::OnStartTourButtonClick);
        Bind(objects.visitExhibitorButton, handler, &MenuSceneButtonManager::OnStartTourButtonClick);
        // Listening to this toggle alone is enough: it shares a group with Music Off, so choosing
        // either one changes its value, and the flag tells which.
        if (objects.musicOnToggle != nullptr) {
            objects.musicOnToggle->onValueChanged.AddListener(
                [ref = Ref<MenuSceneButtonManager>(handler)](bool on) {
                    if (MenuSceneButtonManager* h = ref.get()) {
                        h->OnClickSoundOn(on);
                    }
                });
        }
    });
}

}  // namespace Expo::Scenes
