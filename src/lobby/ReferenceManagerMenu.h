// The lobby's reference hub: every scene object the lobby's components share,
// set by the scene configuration. One per lobby scene; Instance reads null once
// the lobby is gone.
#pragma once

#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Core {
class InternetChecker;
class LoadImage;
}  // namespace Zelvo::Project::Scripts::Core

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

class ClearItems;

class ReferenceManagerMenu : public Expo::Platform::Component,
                             public Expo::Platform::Holder<ReferenceManagerMenu> {
public:
    Expo::Platform::Template webinarTemplate;
    Expo::Platform::Ref<Expo::Platform::GameObject> webinarParent;
    Expo::Platform::Ref<Core::LoadImage> loadImage;
    Expo::Platform::Ref<Expo::Platform::GameObject> speakerThumbParent;  // carries the thumbnails' group
    Expo::Platform::Template speakerThumb;
    Expo::Platform::Ref<Expo::Platform::UI::Text> speakerBioText;
    Expo::Platform::Ref<Expo::Platform::UI::UIView> reminderPopup;
    Expo::Platform::Ref<Expo::Platform::UI::UIView> loadingCircle;
    Expo::Platform::Ref<Expo::Platform::UI::UIView> exhibitorSelectionConfirmation;
    Expo::Platform::Ref<Expo::Platform::UI::UIView> joinEventMessagePanel;
    Expo::Platform::Ref<Expo::Platform::UI::UIView> noDataMessagePanel;
    Expo::Platform::Ref<Core::InternetChecker> internetChecker;
    Expo::Platform::Ref<Expo::Platform::UI::Text> liveWebinarsDetailsText;
    Expo::Platform::Ref<Expo::Platform::UI::Text> liveWebinarsTileText;
    std::shared_ptr<Expo::Platform::Sprite> recordedImage;
    std::shared_ptr<Expo::Platform::Sprite> liveImage;
    std::shared_ptr<Expo::Platform::Sprite> upcomingImage;
    Expo::Platform::Ref<Expo::Platform::UI::Image> zoneImage;
    std::shared_ptr<Expo::Platform::Sprite> mibSprite;
    std::shared_ptr<Expo::Platform::Sprite> eGovernanceSprite;
    std::shared_ptr<Expo::Platform::Sprite> softwareSprite;
    std::shared_ptr<Expo::Platform::Sprite> specialSprite;
    std::shared_ptr<Expo::Platform::Sprite> bpoSprite;
    std::shared_ptr<Expo::Platform::Sprite> startUpSprite;
    std::shared_ptr<Expo::Platform::Sprite> eCommerceSprite;
    Expo::Platform::Ref<Expo::Platform::UI::Toggle> musicOnToggle;
    Expo::Platform::Ref<Expo::Platform::UI::Toggle> musicOffToggle;
    Expo::Platform::Ref<Expo::Platform::UI::Button> attendButton;
    Expo::Platform::Ref<Expo::Platform::UI::Button> listenButton;
    Expo::Platform::Ref<Expo::Platform::UI::Button> specialSeminarButton;
    Expo::Platform::Ref<Expo::Platform::UI::Button> remindMeSeminarButton;
    Expo::Platform::Ref<ClearItems> specialEventsClearItems;
    Expo::Platform::Ref<ClearItems> SeminarEventsClearItems;
    Expo::Platform::Ref<ClearItems> ConcertEventsClearItems;
    Expo::Platform::Ref<ClearItems> ExhibitorentsEventClearItems;
    Expo::Platform::Template notiTemplate;
    Expo::Platform::Ref<Expo::Platform::GameObject> notiTemplateParent;
    Expo::Platform::Ref<Expo::Platform::GameObject> notiTicker;
    Expo::Platform::Template concertEventItem;
    Expo::Platform::Ref<Expo::Platform::GameObject> convertEventParent;
    Expo::Platform::Ref<Expo::Platform::UI::ToggleGroup> convertEventParentToggleGroup;

    // Downloads url into image through loadImage; nothing without a loader or a url.
    void LoadImageInUi(Expo::Platform::Ref<Expo::Platform::UI::Image> image, const std::string& url);
    void ShowLoading();  // The loading indicator, when configured.
    void HideLoading();  // Hides it, when configured.
    void ShowNoData();   // The no-data message view, when configured.
    // The status picture of an event: live, recorded or upcoming.
    std::shared_ptr<Expo::Platform::Sprite> StatusSprite(bool live, bool recorded) const;

protected:
    void Awake() override;
};

// Enables or disables a button that may be missing.
void SetInteractable(const Expo::Platform::Ref<Expo::Platform::UI::Button>& button, bool on);

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
