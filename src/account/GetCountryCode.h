// The country list request, with the service token and no other header; the answer
// goes to the selector on the same object. One pair of callbacks is held.
#pragma once

#include "app/BackendRequest.h"
#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Menu_Scene {

class CountryCode;

class GetCountryCode : public Expo::Platform::Component {
public:
    void GetCountryCodesFromAPI(Zelvo::Project::Scripts::Core::Callback onSuccessCallback,
                                Zelvo::Project::Scripts::Core::Callback onFailCallback);

protected:
    void Awake() override;

private:
    Expo::Platform::Task GetCountryCodesCo();

    Zelvo::Project::Scripts::Core::Callback _onSuccess;
    Zelvo::Project::Scripts::Core::Callback _onFail;
    Expo::Platform::Ref<CountryCode> _countryCode;
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene
