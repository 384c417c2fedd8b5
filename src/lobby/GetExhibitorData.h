// The exhibitor list request. One pair of callbacks is held: a second call before
// the first answer replaces it. The parsed answer goes to ExhibitorInfoHolder,
// also when its status reports a failure.
#pragma once

#include "app/BackendRequest.h"
#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

class GetExhibitorData : public Expo::Platform::Component {
public:
    void GetExhibitorDataFromAPI(Core::Callback onSuccess, Core::Callback onFail);  // Stores both, then asks.
    void GetExhibitors();  // Asks with the callbacks already stored.

private:
    Expo::Platform::Task GetExhibitorDataCo();

    Core::Callback _onSuccess;
    Core::Callback _onFail;
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
