// Dressing a hall's stall models from the category's exhibitors, page by page.
//
// StallDecorator (one per hall) asks for the category when it starts and, when the
// stall lists are ready, dresses its large, medium and small models in that order with
// the exhibitors the earlier halls of this category have not shown yet (the pager in
// the base scene, StallCounter). Models beyond the remaining exhibitors stay undressed.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"
#include "stalls/SearchByExhibitorResponse.h"

namespace Zelvo::Project::Scripts::Exhibitor_Gallery {

namespace StallCustomization {
class StallScript;
}
class StallExecutiveScript;

class StallAppearanceHandler : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<StallCustomization::StallScript> mStallScript;
    Expo::Platform::Ref<StallExecutiveScript> mStallExecutiveScript;
    std::vector<std::string> brandImages;  // the banners of the dressed exhibitor

    void LoadAppearanceData(const Menu_Scene::SearchStalls::SearchByExhibitorResponseData& stallData);
    void LoadStall(const Menu_Scene::SearchStalls::SearchByExhibitorResponseData& m_singleStallData);
    void LoadExecutive(const Menu_Scene::SearchStalls::SearchByExhibitorResponseData& m_singleStallData);
};

class StallDecorator : public Expo::Platform::Component {
public:
    std::vector<Expo::Platform::Ref<StallAppearanceHandler>> largeStalls;   // scene order
    std::vector<Expo::Platform::Ref<StallAppearanceHandler>> mediumStalls;  // scene order
    std::vector<Expo::Platform::Ref<StallAppearanceHandler>> smallStalls;   // scene order

    void PrepareStallAppearance();  // The next page of the category onto this hall's models.

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    Expo::Platform::Subscription m_gotStallData;
};

// The visit confirmation's text, set whenever its view becomes active.
class SetStallName : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<Expo::Platform::UI::Text> text;  // this object's label when not set

    static std::string ConfirmationText(const std::string& stallName);

protected:
    void OnEnable() override;
};

}  // namespace Zelvo::Project::Scripts::Exhibitor_Gallery
