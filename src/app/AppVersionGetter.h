// Fetches the service token and then the version the backend announces, each time
// the scene's connectivity checker reports that the network became available.
#pragma once

#include "platform/engine.h"

namespace Zelvo::Project::Scripts::Core {
class InternetChecker;
}

namespace Zelvo::Project::Scripts::App_Version_Check_Scene {

class VersionDataHolder;

class AppVersionGetter : public Expo::Platform::Component {
public:
    Expo::Platform::OwnedEvent<AppVersionGetter>
        appVersionResponseFound;  // An answer was parsed into the holder.
    Expo::Platform::OwnedEvent<AppVersionGetter> errorWhileGettingVersionData;  // The version request failed.
    // The token request failed: nothing more happens here, so the gate must go on.
    Expo::Platform::OwnedEvent<AppVersionGetter> errorWhileGettingToken;

    void GetJWTToken();     // Starts the token request; the version request follows on success.
    void GetVersionInfo();  // Starts the version request.

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Failed();
    Expo::Platform::Task GetVersionCo();  // token, then version: the whole fetch as one task
    Expo::Platform::Task GetVersionInfoCo();

    Expo::Platform::Ref<VersionDataHolder> m_versionDataHolder;
    Expo::Platform::Ref<Core::InternetChecker> m_internetChecker;
    Expo::Platform::Subscription m_internetAvailable;
};

}  // namespace Zelvo::Project::Scripts::App_Version_Check_Scene
