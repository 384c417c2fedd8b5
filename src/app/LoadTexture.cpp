#include "app/LoadTexture.h"

#include <utility>

#include "platform/http.h"
#include "platform/image.h"
#include "platform/log.h"

namespace Zelvo::Project::Scripts::Core {

using namespace Expo::Platform;

namespace {

// Drops the request when the load is stopped before its answer came.
struct PendingDownload {
    HttpRequestId id = 0;
    bool answered = false;
    ~PendingDownload() {
        if (id != 0 && !answered) {
            Http::Transport().Cancel(id);
        }
    }
};

}  // namespace

void LoadTexture::LoadTextureInMat(std::shared_ptr<Material> material, std::string url) {
    StartCoroutine(GetTexture(std::move(material), std::move(url)));
}

Task LoadTexture::GetTexture(std::shared_ptr<Material> material, std::string url) {
    if (url.empty()) {
        // Same value one frame later; the request then fails like any bad address.
        co_await NextFrame();
    }
    PendingDownload pending;
    // A named awaitable: GCC 12 mishandles temporaries with captures inside co_await.
    AwaitCallback<ImageResult> download([&pending, url](std::function<void(ImageResult)> done) {
        pending.id = DownloadImage(url, std::move(done));
    });
    ImageResult result = co_await download;
    pending.answered = true;
    if (!result) {
        Log::Error(result.Error());
        co_return;
    }
    Image image = std::move(result).Value();
    auto texture = std::make_shared<Texture2D>(image.width, image.height, std::move(image.rgba));
    texture->SetName(url);
    if (material) {
        material->SetMainTexture(std::move(texture));
    }
}

void LoadTexture::OnDisable() {
    StopAllCoroutines();
}

}  // namespace Zelvo::Project::Scripts::Core
