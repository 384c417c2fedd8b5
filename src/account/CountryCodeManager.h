// Fills the country list when "Auth Scene" starts: the service token (the one held,
// else a fresh one), then the list. Failures show nothing; the selector keeps its default.
#pragma once

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Menu_Scene {

class CountryCode;
class GetCountryCode;

class CountryCodeManager : public Expo::Platform::Component {
protected:
    void Start() override;

private:
    void GotJwtToken();

    Expo::Platform::Ref<GetCountryCode> _getCountryCode;
    Expo::Platform::Ref<CountryCode> _countryCode;
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene
