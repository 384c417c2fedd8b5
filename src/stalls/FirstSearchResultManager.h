// The exhibitor-category request of the halls and the lists it fills.
//
// FirstSearchResultManager (base scene) fetches the category named by
// ExhibitorInfoHolder.categorySlug (with "?exhibitor=" and exhibitorSlug when a searched
// exhibitor leads into the hall), sorts the answer by stall size into
// LoadExhibitorStallsByCategory's lists and, 2 s later, raises GotStallData for the
// hall's stall decorators. When the answer arrives, success or not, both slugs of the
// holder are emptied. A failure only logs "Downloading Data Failed".
#pragma once

#include <vector>

#include "app/BackendRequest.h"
#include "platform/engine.h"
#include "platform/engine/holder.h"
#include "stalls/SearchByExhibitorResponse.h"

namespace Zelvo::Project::Scripts::Menu_Scene::SearchStalls {

// The last exhibitor-category answer.
class FirstSearchResultInfo : public Expo::Platform::Component {
public:
    SearchByExhibitorResponse searchByExhibitorResponse;
};

// The request (per call: every call reports to its own caller).
class GetFirstSearchStalls : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<FirstSearchResultInfo> _firstSearchResultInfo;  // this object's, when Start finds it

    void GetStallBySearchItem(Core::Callback onSuccess, Core::Callback onFail);  // Starts the request.
    Expo::Platform::Task GetStallsByCategory(Core::Callback onSuccess, Core::Callback onFail);

    // The request as it goes out for the holder's current slugs (both percent-encoded).
    static Core::BackendRequest CategoryRequest();

protected:
    void Start() override;
};

// The category's exhibitors by stall size, in server order; unknown sizes are dropped.
class LoadExhibitorStallsByCategory : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<FirstSearchResultInfo> _firstSearchResultInfo;
    Expo::Platform::Ref<GetFirstSearchStalls> _getFirstSearchStalls;
    std::vector<SearchByExhibitorResponseData> bigStallList;
    std::vector<SearchByExhibitorResponseData> mediumStallList;
    std::vector<SearchByExhibitorResponseData> smallStallList;

    static LoadExhibitorStallsByCategory* Instance() { return s_instance.get(); }  // The last one created.

    // Refills the three lists from the last answer and sets the pager's totals.
    void SortStallsWithinCategory();

protected:
    void Awake() override;
    void Start() override;

private:
    static inline Expo::Platform::Ref<LoadExhibitorStallsByCategory> s_instance;
};

class FirstSearchResultManager : public Expo::Platform::Component {
public:
    Expo::Platform::OwnedEvent<FirstSearchResultManager> GotStallData;  // the hall's lists are ready
    Expo::Platform::Ref<GetFirstSearchStalls> _getFirstSearchStalls;

    void StartGettingFirstStallByCategory();  // Token first when none is held, then the request.
    void GetExhibitors();
    void GotJwtToken();
    void FailedToGetData();
    void GotExhibitorsBySearch();
    void InvokeNow();  // Raises GotStallData.

    static constexpr double kStallDataDelay = 2.0;  // from the answer to GotStallData
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene::SearchStalls
