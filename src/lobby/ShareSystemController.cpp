/*
 * Hands a picture or a link to the device's share sheet. The picture is encoded as PNG and written
 * under "share/" first, because the sheet is given a file path; a failure in either step is logged
 * and ends the action.
 */
#include "lobby/ShareSystemController.h"

#include <filesystem>

#include "app/AppManager.h"
#include "platform/files.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/services.h"

namespace Zelvo::Project::Scripts::Menu_Scene {

using namespace Expo::Platform;

void ShareSystemController::OnSharePhotoButtonClicked() {
    if (!shareableTexture2D) {
        Log::Warning("Nothing to share: no picture configured");
        return;
    }
    // Only the file name is taken, so a configured name cannot point elsewhere.
    std::string name = std::filesystem::path(textureName).filename().string();
    // "a/b.png" was reduced to "b.png" above; an empty name or one ending in a slash leaves
    // nothing, hence the default.
    if (name.empty()) {
        name = "share.png";
    }
    const std::string file = "share/" + name;
    Result<Bytes> png = EncodePng(shareableTexture2D->ToImage());
    if (!png) {
        Log::Error("Cannot encode the picture to share");
        return;
    }
    if (!Files::WriteAllBytes(file, *png)) {
        Log::Error("Cannot write the picture to share");
        return;
    }
    Result<std::filesystem::path> path = Files::Resolve(file);
    // If the path cannot be resolved, the relative name is passed instead.
    Services::TheDevice().ShareFile(path ? path->string() : file, shareText);
}

void ShareSystemController::OnShareLinkButtonClicked() {
    const Core::AppManager* app = Core::AppManager::Instance();
    Services::TheDevice().ShareText(app != nullptr ? app->androidLink : std::string());
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene
