/*
 * Fetches one category's exhibitors and hands them on in three lists. FirstSearchResultManager
 * sees to the token, lets GetFirstSearchStalls run the request, then has
 * LoadExhibitorStallsByCategory sort the answer before it schedules GotStallData. Request and
 * sorting meet only in FirstSearchResultInfo, which one writes and the other reads, so both must
 * refer to the same component. The slugs travel through ExhibitorInfoHolder: read when the request
 * is built, emptied when it has ended.
 */
#include "stalls/FirstSearchResultManager.h"

#include <utility>

#include "account/JwtTokenData.h"
#include "app/AllUrls.h"
#include "lobby/ExhibitorInfoHolder.h"
#include "platform/engine/guard.h"
#include "platform/log.h"
#include "stalls/StallCounter.h"

namespace Zelvo::Project::Scripts::Menu_Scene::SearchStalls {

using namespace Expo::Platform;
using Core::BackendRequest;
using Core::Callback;
using Events::ExhibitorInfoHolder;

namespace {

// Both slugs are spent once the answer is in, whatever it says.
void ClearSlugs() {
    // An exhibitorSlug left behind would narrow the next category request to the exhibitor of an
    // earlier search.
    if (ExhibitorInfoHolder* holder = ExhibitorInfoHolder::Instance()) {
        holder->categorySlug.clear();
        holder->exhibitorSlug.clear();
    }
}

}  // namespace

// Builds the request from the holder's slugs; a missing holder counts as two empty ones. With
// category "food" and exhibitor "acme" the path gains the segment "food" and the query
// exhibitor=acme; with no exhibitor the query is left off.
BackendRequest GetFirstSearchStalls::CategoryRequest() {
    ExhibitorInfoHolder* holder = ExhibitorInfoHolder::Instance();
    const std::string category = holder != nullptr ? holder->categorySlug : std::string();
    const std::string exhibitor = holder != nullptr ? holder->exhibitorSlug : std::string();
    BackendRequest request = BackendRequest::Get(Core::AllUrls::ExhibitorGalleryApi);
    // Slugs come from the lobby and from search: encoded so none can change the path.
    request.PathSegment(category).ServiceToken();
    if (!exhibitor.empty()) {
        request.QueryParameter("exhibitor", exhibitor);
    }
    return request;
}

void GetFirstSearchStalls::Start() {
    if (!_firstSearchResultInfo) {
        _firstSearchResultInfo = GetComponent<FirstSearchResultInfo>();
    }
}

void GetFirstSearchStalls::GetStallBySearchItem(Callback onSuccess, Callback onFail) {
    StartCoroutine(GetStallsByCategory(std::move(onSuccess), std::move(onFail)));
}

Task GetFirstSearchStalls::GetStallsByCategory(Callback onSuccess, Callback onFail) {
    // The slugs are cleared before the caller's callback runs, so slugs which that callback sets
    // for a next request are kept. The failure wrapper keeps the same order.
    Callback succeeded = [onSuccess = std::move(onSuccess)] {
        ClearSlugs();
        if (onSuccess) {
            onSuccess();
        }
    };
    Callback failed = [onFail = std::move(onFail)] {
        ClearSlugs();
        if (onFail) {
            onFail();
        }
    };
    // This function is not a coroutine itself; it returns the task of RunBackendCall.
    // CategoryRequest thus runs during the call, and later changes to the holder's slugs do not
    // alter this request.
    return Core::RunBackendCall<SearchByExhibitorResponse>({
        .request = CategoryRequest(),
        .store =
            [this](SearchByExhibitorResponse r) {
                // Looked up again in case Start has not run yet or found nothing; if it is still
                // missing, the answer is dropped.
                if (!_firstSearchResultInfo) {
                    _firstSearchResultInfo = GetComponent<FirstSearchResultInfo>();
                }
                if (_firstSearchResultInfo) {
                    _firstSearchResultInfo->searchByExhibitorResponse = std::move(r);
                }
            },
        .callbacks = Core::Callbacks::PerCall(std::move(succeeded), std::move(failed)),
    });
}

void LoadExhibitorStallsByCategory::Awake() {
    s_instance = this;
}

void LoadExhibitorStallsByCategory::Start() {
    if (!_firstSearchResultInfo) {
        _firstSearchResultInfo = GetComponent<FirstSearchResultInfo>();
    }
    if (!_getFirstSearchStalls) {
        _getFirstSearchStalls = GetComponent<GetFirstSearchStalls>();
    }
}

void LoadExhibitorStallsByCategory::SortStallsWithinCategory() {
    // Emptied before the lookup, so even without an info component no entries of an earlier
    // category remain.
    bigStallList.clear();
    mediumStallList.clear();
    smallStallList.clear();
    if (!_firstSearchResultInfo) {
        _firstSearchResultInfo = GetComponent<FirstSearchResultInfo>();
    }
    if (_firstSearchResultInfo) {
        for (const SearchByExhibitorResponseData& e :
             _firstSearchResultInfo->searchByExhibitorResponse.data) {
            // The match is exact and case-sensitive: "large" goes to bigStallList, while "Large"
            // would land in no list. Entries are copied, so the stored answer stays whole.
            if (e.stall.stall_size == "large") {
                bigStallList.push_back(e);
            } else if (e.stall.stall_size == "medium") {
                mediumStallList.push_back(e);
            } else if (e.stall.stall_size == "small") {
                smallStallList.push_back(e);
            }
        }
    }
    // Comes last, once the lists hold the new category.
    if (auto* counter = Exhibitor_Gallery::StallCounter::instance()) {
        counter->SetTotalNumber();
    }
}

void FirstSearchResultManager::StartGettingFirstStallByCategory() {
    auto* token = Zelvo::Assets::Project::Scripts::Auth_Scene::JwtTokenData::Instance();
    // With a token in hand the request starts at once; otherwise it waits for GotJwtToken, and a
    // failed fetch ends in FailedToGetData.
    if (token != nullptr && token->HasToken()) {
        GetExhibitors();
        return;
    }
    Zelvo::Assets::Project::Scripts::Auth_Scene::JwtTokenData::ReuseOrFetch(
        WhileAlive(*this, [this] { GotJwtToken(); }), WhileAlive(*this, [this] { FailedToGetData(); }));
}

void FirstSearchResultManager::GetExhibitors() {
    if (!_getFirstSearchStalls) {
        _getFirstSearchStalls = GetComponent<GetFirstSearchStalls>();
    }
    // Ends like a failed download, but before any request is made, so the slugs stay in the holder
    // and GotStallData is not raised.
    if (!_getFirstSearchStalls) {
        FailedToGetData();
        return;
    }
    _getFirstSearchStalls->GetStallBySearchItem(WhileAlive(*this, [this] { GotExhibitorsBySearch(); }),
                                                WhileAlive(*this, [this] { FailedToGetData(); }));
}

void FirstSearchResultManager::GotJwtToken() {
    GetExhibitors();
}

void FirstSearchResultManager::FailedToGetData() {
    Log::Warning("Downloading Data Failed");
}

void FirstSearchResultManager::GotExhibitorsBySearch() {
    // Sorted before the event is scheduled, so listeners to GotStallData find the lists filled.
    if (LoadExhibitorStallsByCategory* lists = LoadExhibitorStallsByCategory::Instance()) {
        lists->SortStallsWithinCategory();
    }
    Invoke(
        "InvokeNow", [this] { InvokeNow(); }, kStallDataDelay);
}

void FirstSearchResultManager::InvokeNow() {
    GotStallData.Raise();
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene::SearchStalls
