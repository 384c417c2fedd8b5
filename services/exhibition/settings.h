// Deployment settings of the exhibition backend. Credentials have no built-in
// value: they come from the command line or a settings file.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Expo::Services::Exhibition {

// One injected failure, matched on the request path (exact, or a prefix when it ends in '*').
struct FaultSpec {
    enum class Body { Normal, Html, InvalidJson, Empty };
    std::string route;
    std::string method;  // empty: any method
    int delayMs = 0;     // added before answering
    int status = 0;      // HTTP status to answer with; 0 keeps the real one
    Body body = Body::Normal;
    bool drop = false;  // close the connection before the body is sent
    int times = -1;     // requests it applies to; -1 until cleared
    int hits = 0;       // requests it has applied to so far (reported, never read from settings)
};

// The answer of the app-version endpoint, verbatim.
struct AppVersionAnswer {
    std::string desktopVersion = "1.0";
    std::string desktopUrl;
    std::string macVersion = "1.0";
    std::string macUrl;
    std::string androidVersion = "1.0";
    std::string androidUrl = "/downloads/android";  // relative: resolved against the server's base URL
    std::string iosVersion = "1.0";
    std::string iosUrl;
};

struct ExhibitionSettings {
    std::string tokenUsername;  // HTTP Basic credentials of the app for "/api/token"
    std::string tokenPassword;
    int serviceTokenTtlSeconds = 3600;
    int userTokenTtlSeconds = 7 * 24 * 3600;
    int otpTtlSeconds = 300;
    int otpMaxAttempts = 5;            // wrong codes before a one-time password is void
    int otpMaxResends = 5;             // registration resends per sign-up
    int registrationTtlSeconds = 900;  // time to finish the form after the code was validated
    AppVersionAnswer appVersion;
    std::string publicBaseUrl;           // e.g. "http://192.0.2.1:8080"; empty: the bound address
    bool devRoutes = true;               // "/dev/..." routes (loopback peers only)
    int scheduleUtcOffsetMinutes = 360;  // the exhibition's time zone (Dhaka)
    std::string contentDir;              // seed folder; empty: the repository's data/exhibition
    std::size_t maxUploadBytes = 5 * 1024 * 1024;
    // Each answer waits a random 0..N ms, so answers overtake each other as on a real
    // network; the developer routes never wait.
    int latencyJitterMs = 0;
    std::vector<FaultSpec> faults;
    // Both set: served over https with this PEM certificate chain and private key.
    std::string tlsCertificateFile;
    std::string tlsKeyFile;
};

class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Applies the keys of a JSON object (the "exhibition" object of a settings file) over `base`.
// Unknown keys and wrong types are errors naming the key.
ExhibitionSettings ParseExhibitionSettings(std::string_view jsonObjectText, ExhibitionSettings base = {});
// Reads a settings file; its "exhibition" object, if any, is applied over `base`.
ExhibitionSettings LoadExhibitionSettingsFile(const std::string& path, ExhibitionSettings base = {});
// Reads one fault from a JSON object text (also used by the fault route).
FaultSpec ParseFault(std::string_view jsonObjectText);
// A start-up check: empty when the settings can run, otherwise what is wrong.
std::string CheckSettings(const ExhibitionSettings& settings);
// The seed folder actually used.
std::string ContentDirectory(const ExhibitionSettings& settings);

}  // namespace Expo::Services::Exhibition
