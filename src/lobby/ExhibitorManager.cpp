/*
 * Chains the service token, the exhibitor request and the search setup, each step started by the
 * success callback of the one before. The request leaves its answer in ExhibitorInfoHolder, from
 * where it is passed on to SearchInstantiation.
 */
#include "lobby/ExhibitorManager.h"

#include "account/JwtTokenData.h"
#include "lobby/ExhibitorInfoHolder.h"
#include "lobby/GetExhibitorData.h"
#include "lobby/ListContainers.h"
#include "lobby/ReferenceManagerMenu.h"
#include "lobby/SearchInstantiation.h"

namespace Zelvo::Project::Scripts::Menu_Scene::Events {

using Expo::Platform::WhileAlive;
using Zelvo::Assets::Project::Scripts::Auth_Scene::JwtTokenData;

void ExhibitorManager::Start() {
    _getExhibitorData = GetComponent<GetExhibitorData>();
    _searchInstantiation = GetComponent<SearchInstantiation>();
    _exhibitorInfoHolder = ExhibitorInfoHolder::Instance();
    JwtTokenData::ReuseOrFetch(WhileAlive(*this, [this] { GotJwtToken(); }),
                               WhileAlive(*this, [this] { FailedRequest(); }));
}

void ExhibitorManager::GotJwtToken() {
    if (GetExhibitorData* request = _getExhibitorData.get()) {
        request->GetExhibitorDataFromAPI(WhileAlive(*this, [this] { GotExhibitorData(); }),
                                         WhileAlive(*this, [this] { FailedRequest(); }));
    }
}

void ExhibitorManager::GotExhibitorData() {
    // The holder is looked up again if the reference from Start is empty, for example because none
    // was registered at that time.
    ExhibitorInfoHolder* holder =
        _exhibitorInfoHolder ? _exhibitorInfoHolder.get() : ExhibitorInfoHolder::Instance();
    SearchInstantiation* search = _searchInstantiation.get();
    if (holder == nullptr || search == nullptr) {
        return;
    }
    // The list is copied, not moved, so the holder keeps its own answer for other users. It is
    // assigned before AssignedList() so that the call finds the new directory.
    search->allExhibitors = holder->exhibitorResponse.data;
    search->AssignedList();
}

// Also serves a failed token, where no exhibitor request has run that could have shown the
// message.
void ExhibitorManager::FailedRequest() {
    if (ReferenceManagerMenu* hub = ReferenceManagerMenu::Instance()) {
        hub->ShowNoData();
    }
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene::Events
