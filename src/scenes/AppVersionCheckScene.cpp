#include "scenes/AppVersionCheckScene.h"

#include "app/AppUpdater.h"
#include "app/AppVersionChecker.h"
#include "app/AppVersionGetter.h"
#include "app/UiManagerAppVersion.h"
#include "app/UniversalLoadingCircleController.h"
#include "app/VersionDataHolder.h"
#include "platform/ui.h"
#include "scenes/SceneKit.h"
#include "scenes/templates/BasicPopup.h"

namespace Expo::Scenes {

using namespace Expo::Platform;
namespace Gate = Zelvo::Project::Scripts::App_Version_Check_Scene;

void RegisterAppVersionCheckScene() {
    SceneManager::Register(kAppVersionCheckScene, [](Scene) {
        RegisterBasicPopupTemplate();
        const SceneKit::SceneFlow flow = SceneKit::AddSceneFlow();
        SceneKit::AddConnectivity(flow, /*checkContinuously=*/true, /*withPopup=*/true);

        UI::Canvas& canvas = UI::CreateCanvas("VersionCanvas");
        UI::UIView& circle = UI::AddView(canvas.gameObject(), "LoadingCircle");  // shown from the start
        auto& loading = canvas.gameObject()
                            .AddComponent<Zelvo::Project::Scripts::Core::UniversalLoadingCircleController>();
        loading.loadingUiView = &circle;

        // The checker subscribes before the UI manager, so on a failed version request the
        // way on is taken before the failure popup opens.
        GameObject& gate = GameObject::Create("VersionCheck");
        gate.AddComponent<Gate::VersionDataHolder>();
        gate.AddComponent<Gate::AppVersionGetter>();
        gate.AddComponent<Gate::AppVersionChecker>();
        gate.AddComponent<Gate::UiManagerAppVersion>();
        gate.AddComponent<Gate::AppUpdater>();
    });
}

}  // namespace Expo::Scenes
