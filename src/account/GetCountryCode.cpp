/*
 * Requests the country list and puts the parsed answer into the CountryCode component found on the
 * same object. Awake looks that component up once, and each request then reports through the
 * callbacks stored just before it.
 */
#include "account/GetCountryCode.h"

#include "account/CountryCode.h"
#include "app/AllUrls.h"

namespace Zelvo::Project::Scripts::Menu_Scene {

using namespace Expo::Platform;
using namespace Zelvo::Project::Scripts::Core;

void GetCountryCode::Awake() {
    _countryCode = GetComponent<CountryCode>();
}

void GetCountryCode::GetCountryCodesFromAPI(Callback onSuccessCallback, Callback onFailCallback) {
    // The pair is stored before the coroutine starts because the task is built from these two
    // fields, not from the arguments.
    _onSuccess = std::move(onSuccessCallback);
    _onFail = std::move(onFailCallback);
    StartCoroutine(GetCountryCodesCo());
}

Task GetCountryCode::GetCountryCodesCo() {
    return RunBackendCall<CountryCodeResponse>({
        .request = BackendRequest::Get(AllUrls::CountryCodesUrl).ServiceToken(),
        .store =
            [this](CountryCodeResponse r) {
                // Without a selector the parsed list is dropped.
                if (_countryCode) {
                    _countryCode->countryCodeResponse = std::move(r);
                }
            },
        .callbacks = Callbacks::Held(_onSuccess, _onFail),
        .onTransportFailure = FailureBookkeeping::ErrorMessageFromBody,
    });
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene
