/*
 * Turns each connectivity signal into a fetch of the announced version. The signal starts one
 * coroutine that asks for the service token and, once that succeeds, awaits the version request.
 * Parsed data goes to the scene's VersionDataHolder and the store link to AppManager, and an event
 * then tells listeners how the fetch ended. Awake has to find the scene objects before OnEnable
 * subscribes, because OnEnable uses the checker found there.
 */
#include "app/AppVersionGetter.h"

#include "account/GetJwtToken.h"
#include "account/JwtTokenData.h"
#include "app/AllUrls.h"
#include "app/AppManager.h"
#include "app/BackendRequest.h"
#include "app/InternetChecker.h"
#include "app/SceneSearch.h"
#include "app/VersionDataHolder.h"
#include "platform/log.h"

namespace Zelvo::Project::Scripts::App_Version_Check_Scene {

using namespace Expo::Platform;
using Core::AllUrls;
using Core::BackendRequest;
using Zelvo::Assets::Project::Scripts::Auth_Scene::JwtTokenData;

void AppVersionGetter::Awake() {
    m_versionDataHolder = Core::FindInScene<VersionDataHolder>(*this);
    m_internetChecker = Core::FindInScene<Core::InternetChecker>(*this);
}

void AppVersionGetter::OnEnable() {
    if (Core::InternetChecker* checker = m_internetChecker.get()) {
        // The subscription lives in a field so that OnDisable can drop it; a signal that comes
        // while the component is disabled starts no fetch.
        m_internetAvailable = checker->internetAvailable.Subscribe([this] { GetJWTToken(); });
    } else {
        Log::Warning("AppVersionGetter: no InternetChecker in the scene; the version is never fetched");
    }
}

void AppVersionGetter::OnDisable() {
    m_internetAvailable.Reset();
}

void AppVersionGetter::GetJWTToken() {
    StartCoroutine(GetVersionCo());
}

Task AppVersionGetter::GetVersionCo() {
    JwtTokenData* holder = JwtTokenData::Instance();
    // A missing holder and an empty request reference both end up as nullptr, so the one check
    // below covers both.
    Auth_Scene::Jwt::GetJwtToken* request = holder != nullptr ? holder->_getJwtToken.get() : nullptr;
    if (request == nullptr) {
        Log::Error("AppVersionGetter: no service token holder");
        Failed();
        co_return;
    }
    Core::Outcome token = Core::Ask([request](Core::Callback ok, Core::Callback fail) {
        request->GetToken(std::move(ok), std::move(fail));
    });
    if (!co_await token) {
        Failed();
        co_return;
    }
    co_await GetVersionInfoCo();
}

void AppVersionGetter::Failed() {
    Log::Error("Couldn't get jwt token");
    errorWhileGettingToken.Raise();
}

void AppVersionGetter::GetVersionInfo() {
    StartCoroutine(GetVersionInfoCo());
}

Task AppVersionGetter::GetVersionInfoCo() {
    // With StatusTest::None any body that parses raises appVersionResponseFound, even one whose
    // statusCode is 800300.
    return Core::RunBackendCall<AppVersionResponse>({
        .request = BackendRequest::Get(AllUrls::VersionUrl).ServiceToken().XRequestedWith(),
        .store =
            [this](AppVersionResponse response) {
                // The link is copied before the response is moved into the holder; in the other
                // order it would be read from a moved-from record.
                if (auto* appManager = Core::AppManager::Instance()) {
                    appManager->androidLink = response.data.android_url;
                }
                if (VersionDataHolder* holder = m_versionDataHolder.get()) {
                    holder->version = std::move(response);
                }
            },
        .callbacks = Core::Callbacks::PerCall([this] { appVersionResponseFound.Raise(); },
                                              [this] { errorWhileGettingVersionData.Raise(); }),
        .onTransportFailure =
            [this](const Core::BackendReply& reply) {
                // Only the message changes, so version data from an earlier answer stays. This
                // runs before errorWhileGettingVersionData is raised, so its listeners can already
                // read the text.
                if (VersionDataHolder* holder = m_versionDataHolder.get()) {
                    holder->version.message = reply.ErrorText();
                }
            },
        .statusTest = Core::StatusTest::None,
    });
}

}  // namespace Zelvo::Project::Scripts::App_Version_Check_Scene
