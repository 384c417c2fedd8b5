// Fetches the exhibitor directory when it starts and hands it to the search.
#pragma once

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Menu_Scene {
class SearchInstantiation;
}

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

class ExhibitorInfoHolder;
class GetExhibitorData;

class ExhibitorManager : public Expo::Platform::Component {
public:
    void GotExhibitorData();  // The answer's exhibitors become the directory.
    void FailedRequest();     // The no-data message view.
    void GotJwtToken();       // Starts the request.

protected:
    void Start() override;

private:
    Expo::Platform::Ref<GetExhibitorData> _getExhibitorData;
    Expo::Platform::Ref<SearchInstantiation> _searchInstantiation;
    Expo::Platform::Ref<ExhibitorInfoHolder> _exhibitorInfoHolder;
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
