// The remote UI image loader: downloads a picture into a UI image.
//
// Each load is a task of this component: a plain GET without headers, decoded as
// PNG or JPEG. On success the image shows a sprite over the whole picture, if the
// image still exists; a failed download or a body that is no picture changes
// nothing. Every download stops when the loader becomes inactive (its requests are
// cancelled and no image is touched afterwards). Nothing is cached.
#pragma once

#include <set>
#include <string>

#include "platform/engine.h"
#include "platform/http.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Core {

class LoadImage : public Expo::Platform::Component {
public:
    // Starts a download of url into image; an empty url does nothing.
    void LoadImageInUi(Expo::Platform::Ref<Expo::Platform::UI::Image> image, const std::string& url);

protected:
    void OnDisable() override;

private:
    Expo::Platform::Task LoadImageCo(Expo::Platform::Ref<Expo::Platform::UI::Image> image, std::string url);

    std::set<Expo::Platform::HttpRequestId> m_requests;
};

}  // namespace Zelvo::Project::Scripts::Core
