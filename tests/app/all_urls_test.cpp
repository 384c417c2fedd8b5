/*
 * Checks the table of endpoint addresses and data file locations that AllUrls::Initialise builds
 * from a Config. The base URL is joined with fixed API paths, the data folder with fixed file
 * names, and the cipher key is taken over as it is. The results sit in static members that outlive
 * a test, so each test calls Initialise with its own settings before reading them. The cases cover
 * the full table, settings that end in a slash, and a second initialisation.
 */
#include "app/AllUrls.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Expo::Platform::Config;
using Zelvo::Project::Scripts::Core::AllUrls;

// Sets just the three settings these tests look at; the remaining Config members keep their
// defaults.
Config MakeConfig(std::string base, std::string data) {
    Config c;
    c.backendBaseUrl = std::move(base);
    c.dataFolder = std::move(data);
    c.sessionCipherKey = "0123456789abcdef0123456789abcdef";
    return c;
}

TEST(AllUrls, EveryEndpointIsTheBaseUrlFollowedByItsPath) {
    AllUrls::Initialise(MakeConfig("https://expo.test", "/var/expo"));
    // Pairs the address of each static string with its path, so the loop reads the live values. A
    // new endpoint needs a row here to be covered.
    const std::vector<std::pair<const std::string*, std::string>> expected = {
        {&AllUrls::VersionUrl, "/api/current-app-version"},
        {&AllUrls::LoginOtpRequestUrl, "/api/auth/login/otp"},
        {&AllUrls::LoginOtpValidateUrl, "/api/auth/login/validate"},
        {&AllUrls::RegistrationOtpValidateUrl, "/api/auth/register/otp/validate"},
        {&AllUrls::JWTTokenUrl, "/api/token"},
        {&AllUrls::RefreshAuthUrl, "/api/auth/refresh"},
        {&AllUrls::InfoUrl, "/api/auth/me"},
        {&AllUrls::RegistrationUrl, "/api/auth/register/submit"},
        {&AllUrls::RegistrationUrlOtp, "/api/auth/register/otp"},
        {&AllUrls::RegistrationResendOtp, "/api/auth/register/otp/resend"},
        {&AllUrls::EventsDataUrl, "/api/events"},
        {&AllUrls::UserImageUrl, "/api/account/profile/update"},
        {&AllUrls::CountryCodesUrl, "/api/countries"},
        {&AllUrls::ExhibitorDataUrl, "/api/exhibitors"},
        {&AllUrls::SetReminderUrl, "/api/account/events/update"},
        {&AllUrls::GetReminderUrl, "/api/account/events"},
        {&AllUrls::UpdateAvatarDataUrl, "/api/account/updateCharacterData"},
        {&AllUrls::EventTimeRemainingUrl, "/api/upcoming-event"},
        {&AllUrls::ExhibitorGalleryApi, "/api/exhibitor-category/"},
        {&AllUrls::CCuCounterUrl, "/api/live-multiplayer-users"},
        {&AllUrls::UpdateAnalyticsUrl, "/api/analytics/send"},
        {&AllUrls::ContactExchangeUrl, "/api/contact-share"},
        {&AllUrls::BrandingAPIUrl, "/api/branding-assets"},
    };
    // Every path starts with a slash and the base has none at its end, so plain joining gives the
    // expected address.
    for (const auto& [field, path] : expected) {
        EXPECT_EQ(*field, "https://expo.test" + path);
    }
    EXPECT_EQ(AllUrls::ConnectionDataDestination, "/var/expo/ConnectionData.json");
    EXPECT_EQ(AllUrls::LoginInfoDataDestination, "/var/expo/LoginInfo.dat");
    EXPECT_EQ(AllUrls::MaleAvatarInfoDestination, "/var/expo/MaleAvatar.json");
    EXPECT_EQ(AllUrls::FemaleAvatarInfoDestination, "/var/expo/FemaleAvatar.json");
    EXPECT_EQ(AllUrls::m_securityKey, "0123456789abcdef0123456789abcdef");
}

TEST(AllUrls, CategorySlugFollowsTheTrailingSlashWithoutASecondOne) {
    // Trailing slashes on the settings must not double the separators either.
    AllUrls::Initialise(MakeConfig("http://127.0.0.1:8080/", "/tmp/data/"));
    // This endpoint is the one that keeps a slash at its end, because a category slug is appended
    // directly. The base used here ends in a slash too, yet a single one may stand before "api".
    EXPECT_EQ(AllUrls::ExhibitorGalleryApi + "e-governance",
              "http://127.0.0.1:8080/api/exhibitor-category/e-governance");
    EXPECT_EQ(AllUrls::JWTTokenUrl, "http://127.0.0.1:8080/api/token");
    EXPECT_EQ(AllUrls::LoginInfoDataDestination, "/tmp/data/LoginInfo.dat");
}

// The second call has to overwrite values rather than keep the first ones, for endpoints and file
// locations alike.
TEST(AllUrls, ReinitialisingReplacesEveryValue) {
    AllUrls::Initialise(MakeConfig("http://a.test", "/a"));
    const std::string& version = AllUrls::VersionUrl;  // references stay valid across re-initialisation
    AllUrls::Initialise(MakeConfig("http://b.test", "/b"));
    EXPECT_TRUE(AllUrls::IsInitialised());
    // Read through the reference taken before the second call, so the string must be assigned in
    // place and not replaced by another object.
    EXPECT_EQ(version, "http://b.test/api/current-app-version");
    EXPECT_EQ(AllUrls::MaleAvatarInfoDestination, "/b/MaleAvatar.json");
}

}  // namespace
