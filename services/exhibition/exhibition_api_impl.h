// Inside the exhibition backend's routes: the helpers the route files share and the
// state behind ExhibitionApi. Only the exhibition_api*.cpp files include this.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "common/secrets.h"
#include "common/store_chat_directory.h"
#include "exhibition/content.h"
#include "exhibition/exhibition_api.h"
#include "exhibition/faults.h"
#include "exhibition/media.h"
#include "exhibition/state.h"
#include "platform/log.h"

namespace Expo::Services::Exhibition {

namespace ApiSupport {

using Json = nlohmann::ordered_json;

// Application status codes inside the body.
constexpr int kOk = 800200;
constexpr int kRejected = 800300;
constexpr int kNotFound = 800404;
constexpr int kInvalid = 800422;

enum class Auth { None, Service, User, Loopback };

ApiResponse JsonResponse(int status, const Json& body);

ApiResponse Envelope(int code, std::string_view message, Json data = nullptr);

// The one-time-password endpoints carry `errors` as well.
ApiResponse OtpEnvelope(int code, std::string_view message, std::string_view errors, Json data = nullptr);

ApiResponse ErrorMessage(int status, std::string_view detail, std::string_view message);

ApiResponse Unauthorized(std::string_view detail);

ApiResponse Plain(int status, std::string contentType, std::string body);

std::string Field(const std::multimap<std::string, std::string>& fields, const std::string& key);

bool HasField(const std::multimap<std::string, std::string>& fields, const std::string& key);

std::string Trimmed(std::string_view s);

bool StartsWithNoCase(std::string_view s, std::string_view prefix);

bool IsSlug(std::string_view s);

bool HasControl(std::string_view s);

std::string MaskedReceiver(const Contact& c);

Json TicketData(const OtpTicket& t);

// Wording for a refused one-time password; the client shows `message`.
std::pair<std::string, std::string> OtpRefusal(const OtpResult& r);

// Reads a contact from the form: "dial_code" + "phone_number", or "email".
struct ContactInput {
    std::optional<Contact> contact;
    std::string error;  // when the fields are missing or malformed
};

ContactInput ReadContact(const ApiRequest& req);

// The avatar records, keys in the client's order.
constexpr std::array<const char*, 9> kMaleKeys{"hair",  "shirt", "pant",     "shoe",    "beard",
                                               "glass", "hat",   "faceMask", "skinTone"};
constexpr std::array<const char*, 9> kFemaleKeys{"hair", "shirt",    "pant",     "shoe",     "glass",
                                                 "hat",  "faceMask", "skinTone", "ornaments"};

Json ZeroRecord(const std::array<const char*, 9>& keys);

// Normalises an uploaded avatar record: known keys only, in order, missing ones 0.
std::optional<Json> NormalizeAvatar(std::string_view text, const std::array<const char*, 9>& keys,
                                    std::string& error);

Json StoredAvatar(const std::string& text, const std::array<const char*, 9>& keys);

std::string ContentTypeFor(std::string_view file);

bool IsSafeFileName(std::string_view name);

extern const char* const kInjectedHtml;
extern const char* const kInjectedInvalidJson;

void SeedFrom(const ContentStore& content, UserStore& users, std::int64_t now);

}  // namespace ApiSupport

struct ExhibitionApi::Impl {
    using Json = ApiSupport::Json;
    using Auth = ApiSupport::Auth;

    ExhibitionSettings settings;
    UserStore& users;
    Clock clock;
    ExhibitionState state;
    std::unique_ptr<ContentStore> content;
    FaultRegistry faults;
    std::string contentDir;

    mutable std::mutex baseMutex;
    std::string baseUrl = "http://127.0.0.1";

    std::mutex stopMutex;
    std::condition_variable stopSignal;
    bool stopping = false;

    std::mutex cacheMutex;
    std::unordered_map<std::string, std::string> imageCache;

    Impl(ExhibitionSettings s, UserStore& u, Clock c);
    std::string Base() const;
    std::string Resolve(const std::string& address) const;
    // Users keep their picture as "<id>.png" or "<id>.jpg", the file name under which it is served.
    std::string PictureUrl(const std::string& file) const;
    // Waits for an injected delay unless the server is stopping.
    void Delay(int ms);

    // --- Authorisation --------------------------------------------------------------------------

    struct Caller {
        std::int64_t userId = 0;
        std::string token;
    };

    std::optional<ApiResponse> Authorize(const ApiRequest& req, Auth auth, Caller& caller);

    // --- Tokens and accounts --------------------------------------------------------------------

    ApiResponse ServiceToken(const ApiRequest& req);
    Json LoginData(std::int64_t userId);
    ApiResponse AppVersion();
    ApiResponse LoginOtp(const ApiRequest& req);
    ApiResponse LoginValidate(const ApiRequest& req);
    ApiResponse RegisterOtp(const ApiRequest& req);
    ApiResponse RegisterResend(const ApiRequest& req);
    ApiResponse RegisterValidate(const ApiRequest& req);
    ApiResponse RegisterSubmit(const ApiRequest& req);
    ApiResponse Refresh(const Caller& caller);
    ApiResponse Me(const Caller& caller);
    ApiResponse UpdateCharacterData(const ApiRequest& req, const Caller& caller);
    ApiResponse ProfilePicture(const ApiRequest& req, const Caller& caller);

    // --- Content --------------------------------------------------------------------------------

    ApiResponse WithAddresses(std::string_view message, Json data);
    ApiResponse Events(const ApiRequest& req);
    ApiResponse Upcoming(const ApiRequest& req);
    ApiResponse Category(const ApiRequest& req);
    ApiResponse LiveCount(const ApiRequest& req);
    ApiResponse ContactShareRoute(const ApiRequest& req, const Caller& caller);
    ApiResponse AnalyticsRoute(const ApiRequest& req, const Caller& caller);
    ApiResponse RemindersGet(const Caller& caller);
    ApiResponse RemindersUpdate(const ApiRequest& req, const Caller& caller);

    // --- Media ----------------------------------------------------------------------------------

    std::optional<std::string> Cached(const std::string& key,
                                      const std::function<std::optional<std::string>()>& make);
    std::optional<ApiResponse> Media(const ApiRequest& req);

    // --- Developer routes -----------------------------------------------------------------------

    ApiResponse Outbox(const ApiRequest& req);
    static std::optional<std::int64_t> UserFilter(const ApiRequest& req);
    ApiResponse AnalyticsDump(const ApiRequest& req);
    ApiResponse ContactSharesDump(const ApiRequest& req);
    static Json FaultJson(const FaultSpec& f);
    ApiResponse FaultList();
    // A fault from a JSON body or from form fields of the same names.
    ApiResponse FaultSet(const ApiRequest& req);
    ApiResponse FaultClear(const ApiRequest& req);

    // --- Dispatch -------------------------------------------------------------------------------

    struct Route {
        const char* method;
        const char* path;  // a trailing '*' matches a prefix
        Auth auth;
        std::function<ApiResponse(Impl&, const ApiRequest&, const Caller&)> run;
    };

    static const std::vector<Route>& Routes();
    static bool PathMatches(const char* pattern, const std::string& path);
    std::optional<ApiResponse> InjectedFault(const ApiRequest& req);
    ApiResponse Dispatch(const ApiRequest& req);
};

}  // namespace Expo::Services::Exhibition
