// Every backend endpoint, every local file path and the stored-session cipher key.
//
// The values come from the deployment settings: Initialise(config) fills the table
// once at start-up, before any scene runs; afterwards the fields only change when
// Initialise is called again (tests that point the client at another server do).
// Before the first Initialise every field reads as an empty string.
//
//     HttpRequest::Get(AllUrls::VersionUrl);   // base URL + "/api/current-app-version"
//
// The fields are read-only references into the table, so they read like constants
// and cannot be written by other components.
#pragma once

#include <string>

#include "platform/config.h"

namespace Zelvo::Project::Scripts::Core {

class AllUrls {
    struct Table {
        std::string apiEndPoint;
        std::string ConnectionDataDestination;
        std::string LoginInfoDataDestination;
        std::string MaleAvatarInfoDestination;
        std::string FemaleAvatarInfoDestination;
        std::string m_securityKey;
        std::string VersionUrl;
        std::string LoginOtpRequestUrl;
        std::string LoginOtpValidateUrl;
        std::string RegistrationOtpValidateUrl;
        std::string JWTTokenUrl;
        std::string RefreshAuthUrl;
        std::string InfoUrl;
        std::string RegistrationUrl;
        std::string RegistrationUrlOtp;
        std::string RegistrationResendOtp;
        std::string EventsDataUrl;
        std::string UserImageUrl;
        std::string CountryCodesUrl;
        std::string ExhibitorDataUrl;
        std::string SetReminderUrl;
        std::string GetReminderUrl;
        std::string UpdateAvatarDataUrl;
        std::string EventTimeRemainingUrl;
        std::string ExhibitorGalleryApi;
        std::string CCuCounterUrl;
        std::string UpdateAnalyticsUrl;
        std::string ContactExchangeUrl;
        std::string BrandingAPIUrl;
    };
    static inline Table s_table;
    static inline bool s_initialised = false;
    static inline const std::string& apiEndPoint = s_table.apiEndPoint;

public:
    AllUrls() = delete;

    // Fills the table from the backend base URL and the data folder of the settings.
    static void Initialise(const Expo::Platform::Config& config);
    static bool IsInitialised() { return s_initialised; }  // Initialise has run.

    static inline const std::string& ConnectionDataDestination = s_table.ConnectionDataDestination;
    static inline const std::string& LoginInfoDataDestination = s_table.LoginInfoDataDestination;
    static inline const std::string& MaleAvatarInfoDestination = s_table.MaleAvatarInfoDestination;
    static inline const std::string& FemaleAvatarInfoDestination = s_table.FemaleAvatarInfoDestination;
    // The stored-session cipher key (secret: never log it).
    static inline const std::string& m_securityKey = s_table.m_securityKey;
    static inline const std::string& VersionUrl = s_table.VersionUrl;
    static inline const std::string& LoginOtpRequestUrl = s_table.LoginOtpRequestUrl;
    static inline const std::string& LoginOtpValidateUrl = s_table.LoginOtpValidateUrl;
    static inline const std::string& RegistrationOtpValidateUrl = s_table.RegistrationOtpValidateUrl;
    static inline const std::string& JWTTokenUrl = s_table.JWTTokenUrl;
    static inline const std::string& RefreshAuthUrl = s_table.RefreshAuthUrl;
    static inline const std::string& InfoUrl = s_table.InfoUrl;
    static inline const std::string& RegistrationUrl = s_table.RegistrationUrl;
    static inline const std::string& RegistrationUrlOtp = s_table.RegistrationUrlOtp;
    static inline const std::string& RegistrationResendOtp = s_table.RegistrationResendOtp;
    static inline const std::string& EventsDataUrl = s_table.EventsDataUrl;
    static inline const std::string& UserImageUrl = s_table.UserImageUrl;
    static inline const std::string& CountryCodesUrl = s_table.CountryCodesUrl;
    static inline const std::string& ExhibitorDataUrl = s_table.ExhibitorDataUrl;
    static inline const std::string& SetReminderUrl = s_table.SetReminderUrl;
    static inline const std::string& GetReminderUrl = s_table.GetReminderUrl;
    static inline const std::string& UpdateAvatarDataUrl = s_table.UpdateAvatarDataUrl;
    static inline const std::string& EventTimeRemainingUrl = s_table.EventTimeRemainingUrl;
    // Ends in '/': a category slug is appended directly.
    static inline const std::string& ExhibitorGalleryApi = s_table.ExhibitorGalleryApi;
    static inline const std::string& CCuCounterUrl = s_table.CCuCounterUrl;
    static inline const std::string& UpdateAnalyticsUrl = s_table.UpdateAnalyticsUrl;
    static inline const std::string& ContactExchangeUrl = s_table.ContactExchangeUrl;
    static inline const std::string& BrandingAPIUrl = s_table.BrandingAPIUrl;
};

}  // namespace Zelvo::Project::Scripts::Core
