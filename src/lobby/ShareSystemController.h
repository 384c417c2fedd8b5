// The lobby's two share actions through the device's share sheet.
#pragma once

#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/world3d/texture.h"

namespace Zelvo::Project::Scripts::Menu_Scene {

class ShareSystemController : public Expo::Platform::Component {
public:
    std::shared_ptr<Expo::Platform::Texture2D> shareableTexture2D;
    std::string shareText;
    std::string textureName;  // file name of the shared picture

    void OnSharePhotoButtonClicked();  // The picture (written to the data folder) with shareText.
    void OnShareLinkButtonClicked();   // The store link alone.
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene
