/*
 * Builds the endpoints and local file paths from two configured roots and publishes them in one
 * step. Initialise trims both roots, fills a local table, then moves it into the shared one that
 * the public references read. It has to run before other code uses those references.
 */
#include "app/AllUrls.h"

#include <string_view>

namespace Zelvo::Project::Scripts::Core {
namespace {

// Removes every slash at the end, not just one: "abc//" becomes "abc", and "///" becomes an empty
// string. The empty check must come first, since back() on an empty view is undefined.
std::string WithoutTrailingSlashes(std::string_view text) {
    while (!text.empty() && text.back() == '/') {
        text.remove_suffix(1);
    }
    return std::string(text);
}

}  // namespace

void AllUrls::Initialise(const Expo::Platform::Config& config) {
    // The settings check already refuses a trailing '/', but a doubled slash in every
    // endpoint would be a silent fault, so be lenient here.
    const std::string base = WithoutTrailingSlashes(config.backendBaseUrl);
    const std::string data = WithoutTrailingSlashes(config.dataFolder);
    const auto api = [&](std::string_view path) { return base + std::string(path); };

    Table t;
    t.apiEndPoint = base + "/api/";
    t.ConnectionDataDestination = data + "/ConnectionData.json";
    t.LoginInfoDataDestination = data + "/LoginInfo.dat";
    t.MaleAvatarInfoDestination = data + "/MaleAvatar.json";
    t.FemaleAvatarInfoDestination = data + "/FemaleAvatar.json";
    // Copied unchanged; only the two roots are trimmed.
    t.m_securityKey = config.sessionCipherKey;
    t.VersionUrl = api("/api/current-app-version");
    t.LoginOtpRequestUrl = api("/api/auth/login/otp");
    t.LoginOtpValidateUrl = api("/api/auth/login/validate");
    t.RegistrationOtpValidateUrl = api("/api/auth/register/otp/validate");
    t.JWTTokenUrl = api("/api/token");
    t.RefreshAuthUrl = api("/api/auth/refresh");
    t.InfoUrl = api("/api/auth/me");
    t.RegistrationUrl = api("/api/auth/register/submit");
    t.RegistrationUrlOtp = api("/api/auth/register/otp");
    t.RegistrationResendOtp = api("/api/auth/register/otp/resend");
    t.EventsDataUrl = api("/api/events");
    t.UserImageUrl = api("/api/account/profile/update");
    t.CountryCodesUrl = api("/api/countries");
    t.ExhibitorDataUrl = api("/api/exhibitors");
    t.SetReminderUrl = api("/api/account/events/update");
    t.GetReminderUrl = api("/api/account/events");
    t.UpdateAvatarDataUrl = api("/api/account/updateCharacterData");
    t.EventTimeRemainingUrl = api("/api/upcoming-event");
    t.ExhibitorGalleryApi = api("/api/exhibitor-category/");
    t.CCuCounterUrl = api("/api/live-multiplayer-users");
    t.UpdateAnalyticsUrl = api("/api/analytics/send");
    t.ContactExchangeUrl = api("/api/contact-share");
    t.BrandingAPIUrl = api("/api/branding-assets");
    // The public references are bound to the strings inside s_table, so assigning into it keeps
    // them valid and they read the new values. Replacing the strings can invalidate pointers or
    // views taken into the old text.
    s_table = std::move(t);
    s_initialised = true;
}

}  // namespace Zelvo::Project::Scripts::Core
