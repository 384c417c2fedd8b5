// A developer tool: the S key writes the main camera's picture to "screenshot.png".
#pragma once

#include <memory>

#include "platform/engine.h"
#include "platform/world3d.h"

class Screenshotter : public Expo::Platform::Component {
public:
    std::shared_ptr<Expo::Platform::RenderTexture> renderTexture;

    bool TakeScreenshot();  // Renders, copies and writes; false (logged) when it could not.

protected:
    void Update() override;
};
