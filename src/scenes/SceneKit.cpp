/*
 * Assembles the objects that scenes have in common and wires their components by pointer.
 * AddSceneFlow comes first: it builds the loading display and the scene switcher and hands them
 * back in a SceneFlow, whose switchScene AddConnectivity then passes to the connection popup. The
 * results are plain pointers into the scene's objects, so they are of use only while those objects
 * exist.
 */
#include "scenes/SceneKit.h"

#include "app/BackKeyButton.h"
#include "app/ExitPopupScript.h"
#include "app/InternetChecker.h"
#include "app/InternetPopupManager.h"
#include "app/SceneLoadManager.h"
#include "app/SwitchScene.h"
#include "app/UiManagerSceneLoad.h"

namespace Expo::Scenes::SceneKit {

using namespace Expo::Platform;
using Zelvo::Project::Scripts::App_Version_Check_Scene::SwitchScene;
using Zelvo::Project::Scripts::Core::BackKeyButton;
using Zelvo::Project::Scripts::Core::ExitPopupScript;
using Zelvo::Project::Scripts::Core::InternetChecker;
using Zelvo::Project::Scripts::Core::InternetPopupManager;
using Zelvo::Project::Scripts::Core::SceneLoadManager;
using Zelvo::Project::Scripts::Core::UiManagerSceneLoad;

namespace {

// The quit confirmation over everything but popups; Yes quits 0.5 s later.
void AddExitPopup() {
    UI::Canvas& canvas = UI::CreateCanvas("ExitPopupCanvas");
    canvas.sortingOrder = 60;  // above the loader
    UI::UIView& view = UI::AddView(canvas.gameObject(), "ExitPopup", /*startHidden=*/true);
    // On the canvas, not on the view: a hidden view's object is inactive and would not
    // see the back key.
    ExitPopupScript& exit = canvas.gameObject().AddComponent<ExitPopupScript>();
    exit.exitPopUp = &view;
    UI::AddText(view.gameObject(), "ExitMessage", "Do you want to quit the app?");
    OnClick(UI::AddButton(view.gameObject(), "ExitYesButton", "Yes"), exit,
            [](ExitPopupScript& e) { e.OnYesButtonClick(); });
    OnClick(UI::AddButton(view.gameObject(), "ExitNoButton", "No"), exit,
            [](ExitPopupScript& e) { e.OnNoButtonClick(); });
}

}  // namespace

void AddBackKeyButton(UI::Button& button) {
    // The component gets an object of its own, apart from the button, so it stays active when the
    // view holding the button is hidden.
    GameObject::Create("BackKey").AddComponent<BackKeyButton>().button = &button;
}

SceneFlow AddSceneFlow(BackKey backKey) {
    // With SceneOwn no confirmation is built, and the back key has no handler from here until the
    // scene calls AddBackKeyButton.
    if (backKey == BackKey::ExitConfirmation) {
        AddExitPopup();
    }
    SceneFlow flow;
    UI::Canvas& canvas = UI::CreateCanvas("SceneLoadCanvas");
    canvas.sortingOrder = 50;  // above the scene's own UI, below popups
    flow.canvas = &canvas.gameObject();

    // The managers sit on this holder and not inside the Loader view, which starts hidden; on a
    // hidden view's object they would be inactive just when a load has to be started.
    GameObject& holder = UI::CreateUIObject("SceneLoad", flow.canvas);
    UiManagerSceneLoad& ui = holder.AddComponent<UiManagerSceneLoad>();
    SceneLoadManager& manager = holder.AddComponent<SceneLoadManager>();

    UI::UIView& loader = UI::AddView(holder, "Loader", /*startHidden=*/true);
    UI::Image& bar = UI::AddImage(loader.gameObject(), "Progress");
    bar.type = UI::ImageType::Filled;
    ui.loaderUi = &loader;
    ui.progressbar = &bar;
    ui.currentMbText = &UI::AddText(loader.gameObject(), "CurrentMb", "0");
    ui.totalMbText = &UI::AddText(loader.gameObject(), "TotalMb", "calculating");
    ui.percentageText = &UI::AddText(loader.gameObject(), "Percentage", "0%");
    ui.messageText = &UI::AddText(loader.gameObject(), "Message", "loading");
    ui.loadCircle = &UI::AddView(holder, "LoadCircle", /*startHidden=*/true);
    UI::SceneLoader& sceneLoader = holder.AddComponent<UI::SceneLoader>();
    // The scene loader writes to the same bar and percentage text that UiManagerSceneLoad holds,
    // so both components act on one set of controls.
    sceneLoader.progressImage = &bar;
    sceneLoader.progressText = ui.percentageText;
    ui.sceneLoader = &sceneLoader;

    flow.sceneLoadManager = &manager;
    flow.uiManagerSceneLoad = &ui;
    flow.switchScene = &GameObject::Create("SwitchScene").AddComponent<SwitchScene>();
    return flow;
}

InternetChecker& AddInternetChecker(bool checkContinuously) {
    InternetChecker& checker = GameObject::Create("InternetChecker").AddComponent<InternetChecker>();
    checker.checkContinuously = checkContinuously;
    return checker;
}

Connectivity AddConnectivity(const SceneFlow& flow, bool checkContinuously, bool withPopup) {
    Connectivity out;
    out.checker = &AddInternetChecker(checkContinuously);
    if (withPopup) {
        // Placed on the checker's own object. This branch reads flow.switchScene, so the flow must
        // come from AddSceneFlow; a default SceneFlow would pass on null.
        out.popupManager = &out.checker->gameObject().AddComponent<InternetPopupManager>();
        out.popupManager->switchScene = flow.switchScene;
    }
    return out;
}

UI::UIView& ClosablePanel(GameObject& parent, const std::string& name) {
    UI::UIView& view = UI::AddView(parent, name, /*startHidden=*/true);
    view.showDuration = 0.1f;
    view.hideDuration = 0.1f;
    // The lambda captures the view by reference, which is valid only because WhileAlive drops the
    // call once the view is gone.
    UI::AddButton(view.gameObject(), name + "CloseButton", "Close")
        .onClick.AddListener(WhileAlive(view, [&view] { view.Hide(); }));
    return view;
}

}  // namespace Expo::Scenes::SceneKit
