// Pieces that most scene builders share, so that a scene's builder only says what
// is particular to it. Call these inside a scene builder (SceneManager::Register).
//
//     SceneManager::Register("Menu Scene", [](Scene) {
//         SceneKit::SceneFlow flow = SceneKit::AddSceneFlow();
//         SceneKit::AddConnectivity(flow, /*checkContinuously=*/true);
//         UI::Canvas& canvas = UI::CreateCanvas("Menu Canvas");
//         ... the scene's own objects, wired to flow.switchScene ...
//     });
//
// Controls are wired to components with OnClick, OnToggle and OnEvent, which hold the
// component weakly: a tap after it is gone does nothing.
//
// Object names are fixed so that scripts and tests can find them: "SceneLoad"
// (SceneLoadManager, UiManagerSceneLoad), its views "Loader" and "LoadCircle",
// "SwitchScene", "InternetChecker", and the back key's exit confirmation "ExitPopup"
// (ExitPopupScript) with "ExitMessage", "ExitYesButton" and "ExitNoButton".
#pragma once

#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Core {
class InternetChecker;
class InternetPopupManager;
class SceneLoadManager;
class UiManagerSceneLoad;
}  // namespace Zelvo::Project::Scripts::Core
namespace Zelvo::Project::Scripts::App_Version_Check_Scene {
class SwitchScene;
}

namespace Expo::Scenes::SceneKit {

// The scene flow of one scene: loader view, busy circle, progress texts, scene loader,
// SceneLoadManager and SwitchScene.
struct SceneFlow {
    Platform::GameObject* canvas = nullptr;
    Zelvo::Project::Scripts::Core::SceneLoadManager* sceneLoadManager = nullptr;
    Zelvo::Project::Scripts::Core::UiManagerSceneLoad* uiManagerSceneLoad = nullptr;
    Zelvo::Project::Scripts::App_Version_Check_Scene::SwitchScene* switchScene = nullptr;
};
// What the device's back key does in a scene.
enum class BackKey {
    ExitConfirmation,  // Opens the exit confirmation (ExitPopupScript).
    SceneOwn,          // The scene wires its own back button to it (AddBackKeyButton).
};
SceneFlow AddSceneFlow(BackKey backKey = BackKey::ExitConfirmation);  // The loader views start hidden.

// The back key clicks this button (while it is visible and takes input).
void AddBackKeyButton(Platform::UI::Button& button);

// The scene's connectivity: an InternetChecker (polling every second when continuous)
// and, with a popup, an InternetPopupManager beside it that returns through the
// scene's SwitchScene.
struct Connectivity {
    Zelvo::Project::Scripts::Core::InternetChecker* checker = nullptr;
    Zelvo::Project::Scripts::Core::InternetPopupManager* popupManager = nullptr;  // null without a popup
};
Connectivity AddConnectivity(const SceneFlow& flow, bool checkContinuously, bool withPopup);
// Only the checker, on an object of its own (add an InternetPopupManager to it if needed).
Zelvo::Project::Scripts::Core::InternetChecker& AddInternetChecker(bool checkContinuously);

// A view under parent that starts hidden (0.1 s show and hide), with a button
// "<name>CloseButton" that hides it.
Platform::UI::UIView& ClosablePanel(Platform::GameObject& parent, const std::string& name);

// Runs fn(target) when the button is tapped, while target exists.
template <class T, class Fn>
void OnClick(Platform::UI::Button& button, T& target, Fn fn) {
    button.onClick.AddListener(Platform::WhileAlive(target, [&target, fn] { fn(target); }));
}

// Runs fn(target, isOn) when the toggle changes, while target exists.
template <class T, class Fn>
void OnToggle(Platform::UI::Toggle& toggle, T& target, Fn fn) {
    toggle.onValueChanged.AddListener(
        Platform::WhileAlive(target, [&target, fn](bool isOn) { fn(target, isOn); }));
}

// Calls target's method when the event is raised, while target exists.
template <class E, class T>
void OnEvent(E& event, T& target, void (T::*fn)()) {
    event.AddListener(Platform::WhileAlive(target, [&target, fn] { (target.*fn)(); }));
}

}  // namespace Expo::Scenes::SceneKit
