/*
 * Downloads a picture in a coroutine and puts it on a UI image. m_requests ties the loads to
 * OnDisable: an id enters the set when its download starts and leaves it when the answer arrives,
 * successful or not.
 */
#include "app/LoadImage.h"

#include <memory>

#include "platform/image.h"
#include "platform/log.h"

namespace Zelvo::Project::Scripts::Core {

using namespace Expo::Platform;

void LoadImage::LoadImageInUi(Ref<UI::Image> image, const std::string& url) {
    if (url.empty()) {
        return;
    }
    StartCoroutine(LoadImageCo(std::move(image), url));
}

Task LoadImage::LoadImageCo(Ref<UI::Image> image, std::string url) {
    HttpRequestId id = 0;
    // A named awaitable: GCC 12 mishandles temporaries with destructors inside co_await.
    AwaitCallback<ImageResult> download([this, &id, &url](std::function<void(ImageResult)> done) {
        // The lambda holds id and url by reference, which works because both live in the
        // coroutine's frame across the wait.
        id = DownloadImage(url, std::move(done));
        m_requests.insert(id);
    });
    ImageResult result = co_await download;
    m_requests.erase(id);
    if (!result) {
        Log::Warning("Image download failed: " + result.Error());
        co_return;
    }
    if (UI::Image* target = image.get()) {
        auto texture = std::make_shared<Texture2D>(result->width, result->height, std::move(result->rgba));
        target->sprite = Sprite::Create(std::move(texture), url);
    }
}

void LoadImage::OnDisable() {
    // Stopping the coroutines before the loop keeps a load from resuming and erasing its id while
    // the set is being walked.
    StopAllCoroutines();
    for (HttpRequestId id : m_requests) {
        Http::Transport().Cancel(id);
    }
    m_requests.clear();
}

}  // namespace Zelvo::Project::Scripts::Core
