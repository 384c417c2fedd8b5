// One stall model of a hall: its surfaces, screens and the exhibitor's links, dressed
// from the exhibitor-category answer (StallAppearanceHandler), and its reactions to the
// visitor walking in and out. A stall without a slug (undressed) ignores visitors.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/world3d.h"

namespace Zelvo::Project::Scripts::Core {
class LoadTexture;
}

namespace Zelvo::Project::Scripts::Exhibitor_Gallery {

class StallExecutiveScript;

// One screen of a stall: plays its video through the hall's web view when clicked.
class TVButtonClickHandler : public Expo::Platform::Component {
public:
    std::string videoURL;  // set when the stall is dressed; empty: the click does nothing

    void OnClick();  // Music off, stall audio off, the video in the web view; analytics 1.5 s later.
};

// Downloads url onto the renderer's own material's "_MainTex"; a failed download is
// logged and leaves the surface as it was.
void LoadSurfaceTexture(Core::LoadTexture& loader, Expo::Platform::Renderer& surface, const std::string& url);

namespace StallCustomization {

class StallScript : public Expo::Platform::Component {
public:
    static constexpr std::string_view wallColor = "_WallColor";
    static constexpr std::string_view floorColor = "_BaseColor";
    static constexpr std::string_view borderColor = "_BrandColor";
    static constexpr std::string_view mainTexture = "_MainTex";

    Expo::Platform::Ref<Expo::Platform::Renderer> stallMesh;  // the body: the three colour properties
    Expo::Platform::Ref<Expo::Platform::Renderer> brandLogo256;
    Expo::Platform::Ref<Expo::Platform::Renderer> brandLogo128;
    std::vector<Expo::Platform::Ref<Expo::Platform::Renderer>> brandingBannereMeshes;  // scene order
    std::vector<Expo::Platform::Ref<TVButtonClickHandler>> TvButton;                   // the screens
    Expo::Platform::Ref<StallExecutiveScript> executive;  // the stall's figure (its animator talks)
    Expo::Platform::Ref<Core::LoadTexture> loadTexture;   // downloads this stall's pictures

    std::string pdf_link;
    std::string webView_link;
    std::string zoomMeeting_link;
    std::string productLive_link;
    std::string audioLink;
    int exhibitorID = 0;
    std::string stall_slug;
    bool _isTriggerEntered = false;  // state: the local avatar is inside the trigger volume

    void SetWallColor(const std::string& hexColor);
    void SetFloorColor(const std::string& hexColor);
    void SetBorderColor(const std::string& hexColor);
    void SetBrandLogo256(const std::string& ImageURLs);
    void SetBrandLogo128(const std::string& ImageURLs);
    void SetBannerImage(const std::vector<std::string>& links);  // surface i gets links[i]
    void SetVideo1(const std::string& link);
    void SetVideo2(const std::string& link);
    void SetVideo3(const std::string& link);
    void SetAudioUrl(const std::string& url) { audioLink = url; }
    void SetPDFurl(const std::string& url) { pdf_link = url; }
    void SetWebUrl(const std::string& url) { webView_link = url; }
    void SetProductLiveLink(const std::string& url) { productLive_link = url; }
    void SetZoomLink(const std::string& url) { zoomMeeting_link = url; }
    void SetExhibitorID(int id) { exhibitorID = id; }
    void SetStallSlug(const std::string& slug) { stall_slug = slug; }

    void TriggerEnter();  // The visitor is at the stall (also callable without a trigger).
    void TriggerExit();   // The visitor left it.

    static constexpr double kAudioDelay = 1.0;      // walking in to the stall's audio
    static constexpr double kStallViewDelay = 1.0;  // the audio to the "stall_view" step

protected:
    void Awake() override;
    void OnTriggerEnter(Expo::Platform::Collider& other) override;
    void OnTriggerExit(Expo::Platform::Collider& other) override;

private:
    void SetScreens(bool active);
    void SetColor(std::string_view property, const std::string& hexColor);
    void SetVideo(std::size_t screen, const std::string& link);
};

}  // namespace StallCustomization

}  // namespace Zelvo::Project::Scripts::Exhibitor_Gallery
