/*
 * Renders the main camera once into renderTexture on a key press, then encodes the result as PNG
 * and replaces the file on disk. Each step that fails logs a warning and ends the attempt.
 */
#include "media/Screenshotter.h"

#include "platform/files.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/services.h"

using namespace Expo::Platform;

void Screenshotter::Update() {
    if (Services::TheDevice().GetKeyDown('s')) {
        TakeScreenshot();
    }
}

bool Screenshotter::TakeScreenshot() {
    Camera* camera = Camera::main();
    if (camera == nullptr || !renderTexture) {
        Log::Warning("Screenshot not taken: no main camera or render target");
        return false;
    }
    // The camera is only borrowed: its former target is put back before encoding and writing, so a
    // failure there cannot leave it drawing into renderTexture.
    std::shared_ptr<RenderTexture> previous = camera->targetTexture;
    camera->targetTexture = renderTexture;
    camera->Render();
    const Image picture = renderTexture->ToImage();
    camera->targetTexture = std::move(previous);
    Result<Bytes> png = EncodePng(picture);
    if (!png) {
        Log::Warning("Screenshot not written: " + png.Error());
        return false;
    }
    if (Result<void> written = Files::ReplaceFile("screenshot.png", png.Value()); !written) {
        Log::Warning("Screenshot not written: " + written.Error());
        return false;
    }
    Log::Info("Screenshot saved.");
    return true;
}
