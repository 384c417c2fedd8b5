#include "exhibition/exhibition_api.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <unordered_map>

#include "common/secrets.h"
#include "common/store_chat_directory.h"
#include "exhibition/content.h"
#include "exhibition/faults.h"
#include "exhibition/media.h"
#include "exhibition/state.h"
#include "platform/log.h"

namespace Expo::Services::Exhibition {
namespace {

using Json = nlohmann::ordered_json;

// Application status codes inside the body.
constexpr int kOk = 800200;
constexpr int kRejected = 800300;
constexpr int kNotFound = 800404;
constexpr int kInvalid = 800422;

enum class Auth { None, Service, User, Loopback };

ApiResponse JsonResponse(int status, const Json& body) {
    ApiResponse r;
    r.status = status;
    r.body = body.dump();
    return r;
}

ApiResponse Envelope(int code, std::string_view message, Json data = nullptr) {
    Json body = Json::object();
    body["statusCode"] = code;
    body["message"] = message;
    body["data"] = std::move(data);
    return JsonResponse(200, body);
}

// The one-time-password endpoints carry `errors` as well.
ApiResponse OtpEnvelope(int code, std::string_view message, std::string_view errors, Json data = nullptr) {
    Json body = Json::object();
    body["statusCode"] = code;
    body["message"] = message;
    body["errors"] = errors;
    body["data"] = std::move(data);
    return JsonResponse(200, body);
}

ApiResponse ErrorMessage(int status, std::string_view detail, std::string_view message) {
    Json body = Json::object();
    body["detail"] = detail;
    body["message"] = message;
    return JsonResponse(status, body);
}

ApiResponse Unauthorized(std::string_view detail) {
    return ErrorMessage(401, detail, "Unauthenticated.");
}

ApiResponse Plain(int status, std::string contentType, std::string body) {
    ApiResponse r;
    r.status = status;
    r.contentType = std::move(contentType);
    r.body = std::move(body);
    return r;
}

std::string Field(const std::multimap<std::string, std::string>& fields, const std::string& key) {
    auto it = fields.find(key);
    return it == fields.end() ? std::string() : it->second;
}

bool HasField(const std::multimap<std::string, std::string>& fields, const std::string& key) {
    return fields.find(key) != fields.end();
}

std::string Trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) {
        s.remove_prefix(1);
    }
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) {
        s.remove_suffix(1);
    }
    return std::string(s);
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(s[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

bool IsSlug(std::string_view s) {
    return !s.empty() && s.size() <= 120 && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

bool HasControl(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

std::string MaskedReceiver(const Contact& c) {
    if (c.medium == "email") {
        std::size_t at = c.email.find('@');
        return c.email.substr(0, 1) + "***" + c.email.substr(at);
    }
    std::string n = c.number;
    std::string masked =
        n.size() > 5 ? n.substr(0, 2) + std::string(n.size() - 5, '*') + n.substr(n.size() - 3) : n;
    return c.dialCode + " " + masked;
}

Json TicketData(const OtpTicket& t) {
    Json d = Json::object();
    d["token"] = t.token;
    d["receiver"] = MaskedReceiver(t.contact);
    d["medium"] = t.contact.medium;
    d["expires_at"] = IsoTime(t.expiresAt);
    return d;
}

// Wording for a refused one-time password; the client shows `message`.
std::pair<std::string, std::string> OtpRefusal(const OtpResult& r) {
    switch (r.outcome) {
        case OtpOutcome::Expired:
            return {"The OTP has expired. Please request a new one.", "otp_code: expired"};
        case OtpOutcome::Used:
            return {"This OTP is no longer valid. Please request a new one.",
                    "token: already used or replaced"};
        case OtpOutcome::WrongCode:
            if (r.attemptsLeft <= 0) {
                return {"The OTP is incorrect and no tries are left. Please request a new one.",
                        "otp_code: incorrect, no tries left"};
            }
            return {"The OTP is incorrect.", "otp_code: incorrect, " + std::to_string(r.attemptsLeft) +
                                                 (r.attemptsLeft == 1 ? " try left" : " tries left")};
        case OtpOutcome::Exhausted:
            return {"Too many wrong tries. Please request a new OTP.", "otp_code: no tries left"};
        case OtpOutcome::NotValidated:
            return {"Please verify the OTP first.", "token: not verified"};
        case OtpOutcome::NoResendsLeft:
            return {"Too many resends. Please start again.", "token: no resends left"};
        case OtpOutcome::Ok:
        case OtpOutcome::Unknown:
        case OtpOutcome::WrongPurpose:
            break;
    }
    return {"The OTP token is invalid.", "token: unknown"};
}

// Reads a contact from the form: "dial_code" + "phone_number", or "email".
struct ContactInput {
    std::optional<Contact> contact;
    std::string error;  // when the fields are missing or malformed
};

ContactInput ReadContact(const ApiRequest& req) {
    std::string phone = Trimmed(Field(req.form, "phone_number"));
    std::string email = Trimmed(Field(req.form, "email"));
    ContactInput in;
    if (!phone.empty()) {
        auto normal = NormalizePhone(Field(req.form, "dial_code"), phone);
        if (!normal) {
            in.error = "phone_number: give the national number and its dial_code, such as +880";
            return in;
        }
        in.contact = Contact{normal->first + normal->second, "sms", normal->first, normal->second, ""};
        return in;
    }
    if (!email.empty()) {
        auto normal = NormalizeEmail(email);
        if (!normal) {
            in.error = "email: not a valid e-mail address";
            return in;
        }
        in.contact = Contact{*normal, "email", "", "", *normal};
        return in;
    }
    in.error = "phone_number or email is required";
    return in;
}

// The avatar records, keys in the client's order.
constexpr std::array<const char*, 9> kMaleKeys{"hair",  "shirt", "pant",     "shoe",    "beard",
                                               "glass", "hat",   "faceMask", "skinTone"};
constexpr std::array<const char*, 9> kFemaleKeys{"hair", "shirt",    "pant",     "shoe",     "glass",
                                                 "hat",  "faceMask", "skinTone", "ornaments"};

Json ZeroRecord(const std::array<const char*, 9>& keys) {
    Json out = Json::object();
    for (const char* k : keys) {
        out[k] = 0;
    }
    return out;
}

// Normalises an uploaded avatar record: known keys only, in order, missing ones 0.
std::optional<Json> NormalizeAvatar(std::string_view text, const std::array<const char*, 9>& keys,
                                    std::string& error) {
    Json in = Json::parse(text.begin(), text.end(), nullptr, false);
    if (in.is_discarded() || !in.is_object()) {
        error = "must be a JSON object";
        return std::nullopt;
    }
    Json out = Json::object();
    for (const char* k : keys) {
        auto it = in.find(k);
        if (it == in.end()) {
            out[k] = 0;
            continue;
        }
        if (!it->is_number_integer() || it->get<long long>() < std::numeric_limits<std::int32_t>::min() ||
            it->get<long long>() > std::numeric_limits<std::int32_t>::max()) {
            error = std::string("\"") + k + "\" must be a 32-bit integer";
            return std::nullopt;
        }
        out[k] = it->get<std::int64_t>();
    }
    return out;
}

Json StoredAvatar(const std::string& text, const std::array<const char*, 9>& keys) {
    if (text.empty()) {
        return ZeroRecord(keys);
    }
    std::string ignored;
    auto parsed = NormalizeAvatar(text, keys, ignored);
    return parsed ? *parsed : ZeroRecord(keys);
}

std::string ContentTypeFor(std::string_view file) {
    auto dot = file.rfind('.');
    std::string_view ext = dot == std::string_view::npos ? "" : file.substr(dot + 1);
    if (ext == "mp4")
        return "video/mp4";
    if (ext == "mp3")
        return "audio/mpeg";
    if (ext == "png")
        return "image/png";
    if (ext == "jpg" || ext == "jpeg")
        return "image/jpeg";
    if (ext == "pdf")
        return "application/pdf";
    return "application/octet-stream";
}

bool IsSafeFileName(std::string_view name) {
    return !name.empty() && name.size() <= 100 && name.front() != '.' &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
           });
}

const char* kInjectedHtml =
    "<!DOCTYPE html>\n<html><head><title>502 Bad Gateway</title></head>\n"
    "<body><center><h1>502 Bad Gateway</h1></center><hr><center>gateway</center></body></html>\n";
const char* kInjectedInvalidJson =
    "{\"statusCode\":800200,\"message\":\"Events found\",\"data\":{\"events\":[";

void SeedFrom(const ContentStore& content, UserStore& users, std::int64_t now) {
    std::string stamp = IsoTime(now);
    for (const auto& staff : content.Staff()) {
        users.UpsertStaff(staff.userId, staff.name, staff.email, stamp);
    }
    for (const auto& v : content.Visitors()) {
        bool exists = users.FindByPhone(v.dialCode, v.phoneNumber) || users.FindByEmail(v.email);
        if (!exists) {
            users.Create(NewUser{v.name, v.dialCode, v.phoneNumber, v.email, v.gender, v.age, "", "android"},
                         stamp);
        }
    }
}

}  // namespace

void SeedUserAccounts(const std::string& contentDir, UserStore& users, std::int64_t now) {
    ContentStore content(contentDir, StartOfDay(now, 0), 0);
    SeedFrom(content, users, now);
}

bool IsLoopbackPeer(const std::string& address) {
    if (address == "::1") {
        return true;
    }
    std::string v4 = address;
    if (StartsWithNoCase(v4, "::ffff:")) {
        v4 = v4.substr(7);
    }
    static const std::regex re("^127\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$");
    std::smatch m;
    if (!std::regex_match(v4, m, re)) {
        return false;
    }
    for (int i = 1; i <= 3; ++i) {
        if (std::stoi(m[i]) > 255) {
            return false;
        }
    }
    return true;
}

struct ExhibitionApi::Impl {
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

    Impl(ExhibitionSettings s, UserStore& u, Clock c)
        : settings(std::move(s)),
          users(u),
          clock(std::move(c)),
          state(u.Db(), OtpRules{settings.otpTtlSeconds, settings.otpMaxAttempts, settings.otpMaxResends,
                                 settings.registrationTtlSeconds}),
          contentDir(ContentDirectory(settings)) {
        std::int64_t now = clock();
        content =
            std::make_unique<ContentStore>(contentDir, StartOfDay(now, settings.scheduleUtcOffsetMinutes),
                                           settings.scheduleUtcOffsetMinutes);
        SeedFrom(*content, users, now);
        for (const auto& f : settings.faults) {
            faults.Set(f);
        }
    }

    std::string Base() const {
        std::lock_guard lock(baseMutex);
        return baseUrl;
    }

    std::string Resolve(const std::string& address) const {
        if (address.size() > 1 && address[0] == '/' && address[1] != '/') {
            return Base() + address;
        }
        return address;
    }

    // Users keep their picture as "<id>.png" or "<id>.jpg", the file name under which it is served.
    std::string PictureUrl(const std::string& file) const {
        return Base() + "/media/profile-pictures/" + file;
    }

    // Waits for an injected delay unless the server is stopping.
    void Delay(int ms) {
        std::unique_lock lock(stopMutex);
        stopSignal.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping; });
    }

    // --- Authorisation --------------------------------------------------------------------------

    struct Caller {
        std::int64_t userId = 0;
        std::string token;
    };

    std::optional<ApiResponse> Authorize(const ApiRequest& req, Auth auth, Caller& caller) {
        if (auth == Auth::None) {
            return std::nullopt;
        }
        if (auth == Auth::Loopback) {
            if (!settings.devRoutes) {
                return ErrorMessage(404, "No such route.", "Not Found");
            }
            if (!IsLoopbackPeer(req.peer)) {
                return ErrorMessage(403, "Developer routes answer only on loopback.", "Forbidden");
            }
            return std::nullopt;
        }
        const std::string& header = req.authorization;
        if (header.empty()) {
            return Unauthorized("The Authorization header is missing.");
        }
        if (header.size() == 6 && StartsWithNoCase(header, "Bearer")) {
            return Unauthorized("The bearer token is empty.");
        }
        if (!StartsWithNoCase(header, "Bearer ")) {
            return Unauthorized("The Authorization header must use the Bearer scheme.");
        }
        std::string token = Trimmed(std::string_view(header).substr(7));
        if (token.empty()) {
            return Unauthorized("The bearer token is empty.");
        }
        auto info = users.ResolveToken(token, clock());
        if (!info) {
            return Unauthorized("The token is invalid.");
        }
        if (info->expired) {
            return Unauthorized("The token has expired.");
        }
        if (auth == Auth::Service && info->kind != TokenKind::Service) {
            return Unauthorized("This endpoint needs the app's service token.");
        }
        if (auth == Auth::User && info->kind != TokenKind::User) {
            return Unauthorized("This endpoint needs the user's own access token.");
        }
        if (auth == Auth::User && !users.FindById(info->userId)) {
            return Unauthorized("The token's account no longer exists.");
        }
        caller.userId = info->userId;
        caller.token = std::move(token);
        return std::nullopt;
    }

    // --- Tokens and accounts --------------------------------------------------------------------

    ApiResponse ServiceToken(const ApiRequest& req) {
        const std::string& header = req.authorization;
        bool ok = false;
        if (StartsWithNoCase(header, "Basic ")) {
            std::string decoded = Base64Decode(Trimmed(std::string_view(header).substr(6)));
            std::size_t colon = decoded.find(':');
            if (colon != std::string::npos) {
                // Hashes first, so the comparison time says nothing about the lengths.
                bool user = ConstantTimeEquals(Sha256Hex(decoded.substr(0, colon)),
                                               Sha256Hex(settings.tokenUsername));
                bool pass = ConstantTimeEquals(Sha256Hex(decoded.substr(colon + 1)),
                                               Sha256Hex(settings.tokenPassword));
                ok = user && pass;
            }
        }
        if (!ok) {
            return Envelope(kRejected, "Invalid credentials.");
        }
        std::int64_t now = clock();
        std::string token = users.IssueToken(TokenKind::Service, 0, now + settings.serviceTokenTtlSeconds);
        Json data = Json::object();
        data["access_token"] = token;
        data["expires_in"] = settings.serviceTokenTtlSeconds;
        return Envelope(kOk, "Token generated.", std::move(data));
    }

    Json LoginData(std::int64_t userId) {
        std::int64_t now = clock();
        Json data = Json::object();
        data["access_token"] = users.IssueToken(TokenKind::User, userId, now + settings.userTokenTtlSeconds);
        data["token_type"] = "Bearer";
        data["expires_in"] = settings.userTokenTtlSeconds;
        return data;
    }

    ApiResponse AppVersion() {
        const auto& v = settings.appVersion;
        Json d = Json::object();
        d["desktop_version"] = v.desktopVersion;
        d["desktop_url"] = Resolve(v.desktopUrl);
        d["mac_version"] = v.macVersion;
        d["mac_url"] = Resolve(v.macUrl);
        d["android_version"] = v.androidVersion;
        d["android_url"] = Resolve(v.androidUrl);
        d["ios_version"] = v.iosVersion;
        d["ios_url"] = Resolve(v.iosUrl);
        return Envelope(kOk, "Current app version.", std::move(d));
    }

    ApiResponse LoginOtp(const ApiRequest& req) {
        auto in = ReadContact(req);
        if (!in.contact) {
            return OtpEnvelope(kInvalid, "Please enter a phone number or an e-mail address.", in.error);
        }
        const Contact& c = *in.contact;
        auto user =
            c.medium == "email" ? users.FindByEmail(c.email) : users.FindByPhone(c.dialCode, c.number);
        if (!user) {
            return OtpEnvelope(kRejected,
                               c.medium == "email" ? "No account found for this e-mail address."
                                                   : "No account found for this phone number.",
                               "user: not registered");
        }
        auto ticket = state.IssueOtp(OtpPurpose::Login, c, user->id, clock());
        return OtpEnvelope(kOk, "OTP sent.", "", TicketData(ticket));
    }

    ApiResponse LoginValidate(const ApiRequest& req) {
        auto r = state.ValidateOtp(OtpPurpose::Login, Field(req.form, "token"), Field(req.form, "otp_code"),
                                   clock());
        if (r.outcome != OtpOutcome::Ok) {
            auto [message, errors] = OtpRefusal(r);
            return OtpEnvelope(kRejected, message, errors);
        }
        if (!users.FindById(r.ticket.userId)) {
            return OtpEnvelope(kRejected, "The account no longer exists.", "user: not found");
        }
        std::string push = Field(req.form, "fcm_token");
        if (!push.empty()) {
            users.SetPushToken(r.ticket.userId, push);
        }
        return OtpEnvelope(kOk, "Login successful.", "", LoginData(r.ticket.userId));
    }

    ApiResponse RegisterOtp(const ApiRequest& req) {
        auto in = ReadContact(req);
        if (!in.contact) {
            return OtpEnvelope(kInvalid, "Please enter a phone number or an e-mail address.", in.error);
        }
        const Contact& c = *in.contact;
        bool taken = c.medium == "email" ? users.FindByEmail(c.email).has_value()
                                         : users.FindByPhone(c.dialCode, c.number).has_value();
        if (taken) {
            return OtpEnvelope(kRejected,
                               c.medium == "email" ? "An account with this e-mail address already exists."
                                                   : "An account with this phone number already exists.",
                               "user: already registered");
        }
        auto ticket = state.IssueOtp(OtpPurpose::Registration, c, 0, clock());
        return OtpEnvelope(kOk, "OTP sent.", "", TicketData(ticket));
    }

    ApiResponse RegisterResend(const ApiRequest& req) {
        auto r = state.ResendOtp(Field(req.form, "token"), clock());
        if (r.outcome != OtpOutcome::Ok) {
            auto [message, errors] = OtpRefusal(r);
            return OtpEnvelope(kRejected, message, errors);
        }
        return OtpEnvelope(kOk, "OTP sent again.", "", TicketData(r.ticket));
    }

    ApiResponse RegisterValidate(const ApiRequest& req) {
        auto r = state.ValidateOtp(OtpPurpose::Registration, Field(req.form, "token"),
                                   Field(req.form, "otp_code"), clock());
        if (r.outcome != OtpOutcome::Ok) {
            auto [message, errors] = OtpRefusal(r);
            return OtpEnvelope(kRejected, message, errors);
        }
        return OtpEnvelope(kOk, "OTP verified.", "", TicketData(r.ticket));
    }

    ApiResponse RegisterSubmit(const ApiRequest& req) {
        std::string name = Trimmed(Field(req.form, "name"));
        std::string ageText = Trimmed(Field(req.form, "age"));
        std::string gender = Trimmed(Field(req.form, "gender"));
        std::string platform = Trimmed(Field(req.form, "platform"));
        if (name.empty() || name.size() > 100 || HasControl(name)) {
            return OtpEnvelope(kInvalid, "Name field is required.", "name: required, at most 100 characters");
        }
        int age = 0;
        bool ageOk = !ageText.empty() && ageText.size() <= 3 &&
                     std::all_of(ageText.begin(), ageText.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (ageOk) {
            age = std::stoi(ageText);
        }
        if (!ageOk || age < 1 || age > 150) {
            return OtpEnvelope(kInvalid, "Please enter a valid age.", "age: a whole number from 1 to 150");
        }
        if (gender.empty()) {
            gender = "male";
        }
        if (gender != "male" && gender != "female" && gender != "others") {
            return OtpEnvelope(kInvalid, "Please choose a gender.", "gender: male, female or others");
        }
        if (platform.size() > 20 || HasControl(platform)) {
            return OtpEnvelope(kInvalid, "Unknown platform.", "platform: at most 20 characters");
        }

        auto lock = users.Db().Lock();
        Transaction tx(users.Db());
        std::int64_t now = clock();
        auto r = state.ConsumeRegistration(Field(req.form, "token"), Field(req.form, "otp_code"), now);
        if (r.outcome != OtpOutcome::Ok) {
            tx.Commit();  // a wrong code still counts against the tries left
            auto [message, errors] = OtpRefusal(r);
            return OtpEnvelope(kRejected, message, errors);
        }
        const Contact& c = r.ticket.contact;
        NewUser user{name,    c.dialCode, c.number, c.email, gender, age, Field(req.form, "fcm_token"),
                     platform};
        auto id = users.Create(user, IsoTime(now));
        if (!id) {
            // The code stays unused, so nothing is lost when someone else took the contact meanwhile.
            return OtpEnvelope(kRejected, "An account with this contact already exists.",
                               "user: already registered");
        }
        tx.Commit();
        Json data = TicketData(r.ticket);
        Json login = LoginData(*id);
        for (auto& [k, v] : login.items()) {
            data[k] = v;
        }
        return OtpEnvelope(kOk, "Registration successful.", "", std::move(data));
    }

    ApiResponse Refresh(const Caller& caller) {
        users.RevokeToken(caller.token);
        return Envelope(kOk, "Token refreshed.", LoginData(caller.userId));
    }

    ApiResponse Me(const Caller& caller) {
        auto user = users.FindById(caller.userId);
        Json d = Json::object();
        d["id"] = user->id;
        d["name"] = user->name;
        d["phone_number"] = user->dialCode + user->phoneNumber;
        d["email"] = user->email;
        Json legacy = Json::object();
        for (const char* k :
             {"currentHeadIndex", "currentHairIndex", "currentHatIndex", "currentAccessoryIndex",
              "currentShirtIndex", "currentPantIndex", "currentShoeIndex", "currentSkinIndex",
              "currentHeightValue", "currentFatValue", "currentMuscleValue", "currentThinValue",
              "currentBreastValue", "currentSlimnessValue"}) {
            legacy[k] = 0;
        }
        legacy["isMale"] = user->gender != "female";
        d["characterData"] = std::move(legacy);
        d["maleCharacterData"] = StoredAvatar(user->maleCharacterData, kMaleKeys);
        d["femaleCharacterData"] = StoredAvatar(user->femaleCharacterData, kFemaleKeys);
        d["profile_picture"] = user->pictureId.empty() ? std::string() : PictureUrl(user->pictureId);
        d["gender"] = user->gender;
        d["age"] = user->age;
        d["registered_at"] = user->registeredAt;
        return Envelope(kOk, "User found.", std::move(d));
    }

    ApiResponse UpdateCharacterData(const ApiRequest& req, const Caller& caller) {
        std::string male = Field(req.form, "maleCharacterData");
        std::string female = Field(req.form, "femaleCharacterData");
        if (male.empty() && female.empty()) {
            return Envelope(kInvalid, "maleCharacterData or femaleCharacterData is required.");
        }
        auto user = users.FindById(caller.userId);
        Json maleOut = StoredAvatar(user->maleCharacterData, kMaleKeys);
        Json femaleOut = StoredAvatar(user->femaleCharacterData, kFemaleKeys);
        std::string error;
        // Both are checked before either is stored, so a bad one changes nothing.
        if (!male.empty()) {
            auto parsed = NormalizeAvatar(male, kMaleKeys, error);
            if (!parsed) {
                return Envelope(kInvalid, "maleCharacterData " + error + ".");
            }
            maleOut = *parsed;
        }
        if (!female.empty()) {
            auto parsed = NormalizeAvatar(female, kFemaleKeys, error);
            if (!parsed) {
                return Envelope(kInvalid, "femaleCharacterData " + error + ".");
            }
            femaleOut = *parsed;
        }
        users.SetCharacterData(caller.userId, maleOut.dump(), femaleOut.dump());
        Json d = Json::object();
        d["maleCharacterData"] = std::move(maleOut);
        d["femaleCharacterData"] = std::move(femaleOut);
        return Envelope(kOk, "Character data updated.", std::move(d));
    }

    ApiResponse ProfilePicture(const ApiRequest& req, const Caller& caller) {
        // The app sends a file part; a part without a file name arrives as a plain field.
        std::string bytes;
        auto it = std::find_if(req.files.begin(), req.files.end(),
                               [](const ApiRequest::File& f) { return f.name == "profile_picture"; });
        if (it != req.files.end()) {
            bytes = it->content;
        } else if (req.contentType.rfind("multipart/form-data", 0) == 0) {
            bytes = Field(req.form, "profile_picture");
        }
        if (bytes.empty()) {
            return Envelope(kInvalid, "profile_picture is required as a file part.");
        }
        if (bytes.size() > settings.maxUploadBytes) {
            return Envelope(kInvalid, "profile_picture is too large.");
        }
        std::string type;
        if (bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0) {
            type = "image/png";
        } else if (bytes.rfind("\xff\xd8\xff", 0) == 0) {
            type = "image/jpeg";
        } else {
            return Envelope(kInvalid, "profile_picture must be a PNG or JPEG image.");
        }
        std::string file =
            state.StorePicture(caller.userId, type, bytes, clock()) + (type == "image/png" ? ".png" : ".jpg");
        users.SetPicture(caller.userId, file);
        Json d = Json::object();
        d["profile_picture"] = PictureUrl(file);
        return Envelope(kOk, "Profile picture updated.", std::move(d));
    }

    // --- Content --------------------------------------------------------------------------------

    ApiResponse WithAddresses(std::string_view message, Json data) {
        ResolveAddresses(data, Base());
        return Envelope(kOk, message, std::move(data));
    }

    ApiResponse Events(const ApiRequest& req) {
        std::string type = Field(req.query, "type");
        if (!type.empty() && !content->IsEventType(type)) {
            return Envelope(kInvalid, "Unknown event type; use special-events, webinars or concert.");
        }
        bool live = Field(req.query, "live") == "yes";
        return WithAddresses("Events found.", content->EventsData(type, live));
    }

    ApiResponse Upcoming(const ApiRequest& req) {
        std::string type = Field(req.query, "type");
        if (!content->IsEventType(type)) {
            return Envelope(kInvalid, "Unknown event type; use special-events, webinars or concert.");
        }
        auto next = content->UpcomingEvent(type, clock());
        if (!next) {
            return Envelope(kNotFound, "No upcoming event.");
        }
        return WithAddresses("Upcoming event found.", std::move(*next));
    }

    ApiResponse Category(const ApiRequest& req) {
        std::string slug = req.path.substr(std::string_view("/api/exhibitor-category/").size());
        auto list =
            IsSlug(slug) ? content->CategoryExhibitors(slug, Field(req.query, "exhibitor")) : std::nullopt;
        if (!list) {
            return Envelope(kNotFound, "Category not found.", Json::array());
        }
        return WithAddresses("Exhibitors found.", std::move(*list));
    }

    ApiResponse LiveCount(const ApiRequest& req) {
        if (!HasField(req.form, "value")) {
            return Envelope(kOk, "Live visitors.", state.LiveCount());
        }
        std::string value = Trimmed(Field(req.form, "value"));
        int delta = 0;
        if (value == "1" || value == "+1") {
            delta = 1;
        } else if (value == "-1") {
            delta = -1;
        } else {
            return Envelope(kInvalid, "value must be 1 or -1.", state.LiveCount());
        }
        return Envelope(kOk, "Live visitors updated.", state.ChangeLiveCount(delta));
    }

    ApiResponse ContactShareRoute(const ApiRequest& req, const Caller& caller) {
        std::string slug = Trimmed(Field(req.form, "exhibitor"));
        if (slug.empty()) {
            return Envelope(kInvalid, "exhibitor is required.", "");
        }
        auto company = content->ExhibitorCompany(slug);
        if (!company) {
            return Envelope(kNotFound, "Exhibitor not found.", "");
        }
        state.AddContactShare(caller.userId, slug, clock());
        return Envelope(kOk, "Contact shared.", "Your contact was shared with " + *company + ".");
    }

    ApiResponse AnalyticsRoute(const ApiRequest& req, const Caller& caller) {
        Json body = Json::parse(req.body, nullptr, false);
        if (body.is_discarded() || !body.is_object()) {
            return Envelope(kInvalid, "The body must be a JSON object.");
        }
        auto name = body.find("event_name");
        if (name == body.end() || !name->is_string() || name->get_ref<const std::string&>().empty() ||
            name->get_ref<const std::string&>().size() > 100) {
            return Envelope(kInvalid, "event_name must be a non-empty string.");
        }
        auto data = body.find("data");
        if (data == body.end() || !data->is_object()) {
            return Envelope(kInvalid, "data must be an object.");
        }
        state.AddAnalytics(caller.userId, name->get<std::string>(), body.dump(), clock());
        return Envelope(kOk, "Analytics recorded.");
    }

    ApiResponse RemindersGet(const Caller& caller) {
        Json list = Json::array();
        for (const auto& slug : state.Reminders(caller.userId)) {
            if (content->HasEvent(slug)) {
                list.push_back(content->ReminderDatum(slug, caller.userId,
                                                      IsoTime(state.ReminderSince(caller.userId, slug))));
            }
        }
        return WithAddresses("Reminders found.", std::move(list));
    }

    ApiResponse RemindersUpdate(const ApiRequest& req, const Caller& caller) {
        Json body = Json::parse(req.body, nullptr, false);
        if (body.is_discarded() || !body.is_object() || !body.contains("events") ||
            !body["events"].is_array()) {
            return Envelope(kInvalid, "The body must be an object with an events array.");
        }
        std::vector<std::string> slugs;
        std::string unknown;
        for (const auto& e : body["events"]) {
            if (!e.is_string()) {
                return Envelope(kInvalid, "events must hold event slugs as strings.");
            }
            std::string slug = e.get<std::string>();
            if (!content->HasEvent(slug)) {
                unknown += (unknown.empty() ? "" : ", ") + slug.substr(0, 120);
                continue;
            }
            if (std::find(slugs.begin(), slugs.end(), slug) == slugs.end()) {
                slugs.push_back(slug);
            }
        }
        if (!unknown.empty()) {
            return Envelope(kInvalid, "Unknown events: " + unknown + ".");
        }
        // Reminders are only added: the client cannot untick a recorded one, and a list sent
        // from one hall must not drop the reminders of another.
        state.AddReminders(caller.userId, slugs, clock());
        Json d = Json::array();
        for (const auto& s : state.Reminders(caller.userId)) {
            d.push_back(s);
        }
        return Envelope(kOk, "Reminders updated.", std::move(d));
    }

    // --- Media ----------------------------------------------------------------------------------

    std::optional<std::string> Cached(const std::string& key,
                                      const std::function<std::optional<std::string>()>& make) {
        {
            std::lock_guard lock(cacheMutex);
            auto it = imageCache.find(key);
            if (it != imageCache.end()) {
                return it->second;
            }
        }
        auto made = make();
        if (made) {
            std::lock_guard lock(cacheMutex);
            if (imageCache.size() < 4096) {
                imageCache.emplace(key, *made);
            }
        }
        return made;
    }

    std::optional<ApiResponse> Media(const ApiRequest& req) {
        static const std::regex flagRe("^/([A-Za-z]{2})/flat/(16|24|32|48|64)\\.png$");
        static const std::regex artRe("^/media/art/([a-z-]+)/([a-z0-9-]{1,120})\\.png$");
        static const std::regex brochureRe("^/media/brochures/([a-z0-9-]{1,120})\\.pdf$");
        static const std::regex fileRe("^/media/(video|audio)/([^/]+)$");
        static const std::regex pictureRe("^/media/profile-pictures/([A-Za-z0-9_-]{1,64})\\.(png|jpg)$");
        static const std::regex pageRe("^/pages/([a-z-]+)/([a-z0-9-]{1,120})$");
        std::smatch m;
        const std::string& path = req.path;
        if (std::regex_match(path, m, flagRe)) {
            std::string code = m[1];
            std::transform(code.begin(), code.end(), code.begin(),
                           [](unsigned char c) { return std::toupper(c); });
            int size = std::stoi(m[2]);
            bool listed = false;
            for (const auto& c : content->Countries()) {
                listed = listed || c["code"] == code;
            }
            if (!listed) {
                return ErrorMessage(404, "No flag for this country code.", "Not Found");
            }
            auto png =
                Cached("flag/" + code + "/" + std::to_string(size), [&]() -> std::optional<std::string> {
                    const FlagDesign* design = content->Flag(code);
                    return design ? FlagPng(*design, size) : FallbackFlagPng(code, size);
                });
            return Plain(200, "image/png", std::move(*png));
        }
        if (std::regex_match(path, m, artRe)) {
            std::string kind = m[1], name = m[2];
            auto png = Cached("art/" + kind + "/" + name, [&] { return ArtPng(kind, name); });
            if (!png) {
                return ErrorMessage(404, "No such artwork.", "Not Found");
            }
            return Plain(200, "image/png", std::move(*png));
        }
        if (std::regex_match(path, m, brochureRe)) {
            auto info = content->ExhibitorBrochure(m[1].str());
            if (!info) {
                return ErrorMessage(404, "No such brochure.", "Not Found");
            }
            return Plain(200, "application/pdf", BrochurePdf(info->first, info->second));
        }
        if (std::regex_match(path, m, fileRe)) {
            std::string name = m[2];
            if (!IsSafeFileName(name)) {
                return ErrorMessage(404, "No such file.", "Not Found");
            }
            std::ifstream in(contentDir + "/media/" + m[1].str() + "/" + name, std::ios::binary);
            if (!in) {
                return ErrorMessage(404, "No such file.", "Not Found");
            }
            std::stringstream bytes;
            bytes << in.rdbuf();
            return Plain(200, ContentTypeFor(name), bytes.str());
        }
        if (std::regex_match(path, m, pictureRe)) {
            auto picture = state.FindPicture(m[1].str());
            if (!picture || (picture->contentType == "image/png") != (m[2] == "png")) {
                return ErrorMessage(404, "No such picture.", "Not Found");
            }
            return Plain(200, picture->contentType, std::move(picture->bytes));
        }
        if (std::regex_match(path, m, pageRe)) {
            auto company = content->ExhibitorCompany(m[2].str());
            auto html = company ? StallPageHtml(m[1].str(), *company) : std::nullopt;
            if (!html) {
                return ErrorMessage(404, "No such page.", "Not Found");
            }
            return Plain(200, "text/html; charset=utf-8", std::move(*html));
        }
        if (path == "/downloads/android") {
            return Plain(200, "text/html; charset=utf-8",
                         "<!DOCTYPE html>\n<html><head><title>Get the app</title></head><body><h1>Get the app"
                         "</h1><p>Version " +
                             settings.appVersion.androidVersion +
                             " of the exhibition app.</p></body></html>\n");
        }
        return std::nullopt;
    }

    // --- Developer routes -----------------------------------------------------------------------

    ApiResponse Outbox(const ApiRequest& req) {
        std::string key;
        std::string contact = Trimmed(Field(req.query, "contact"));
        std::string email = Trimmed(Field(req.query, "email"));
        if (!email.empty() || contact.find('@') != std::string::npos) {
            auto normal = NormalizeEmail(email.empty() ? contact : email);
            key = normal ? *normal : "";
        } else if (HasField(req.query, "phone_number")) {
            auto normal = NormalizePhone(Field(req.query, "dial_code"), Field(req.query, "phone_number"));
            key = normal ? normal->first + normal->second : "";
        } else if (!contact.empty()) {
            // The international form, "+8801711000000", as the outbox keys it.
            key = "+";
            for (char c : contact) {
                if (c >= '0' && c <= '9') {
                    key += c;
                }
            }
        }
        if (key.empty() || key == "+") {
            return Envelope(kInvalid,
                            "Give contact (\"+8801711000000\" or an e-mail), email, or dial_code and "
                            "phone_number.",
                            Json::array());
        }
        Json list = Json::array();
        for (const auto& m : state.Outbox(key)) {
            Json e = Json::object();
            e["contact"] = m.contact;
            e["medium"] = m.medium;
            e["purpose"] = m.purpose;
            e["code"] = m.code;
            e["sent_at"] = IsoTime(m.sentAt);
            e["expires_at"] = IsoTime(m.expiresAt);
            list.push_back(std::move(e));
        }
        return Envelope(kOk, "Outbox.", std::move(list));
    }

    static std::optional<std::int64_t> UserFilter(const ApiRequest& req) {
        std::string id = Field(req.query, "user_id");
        if (id.empty() || id.size() > 18 ||
            !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return std::nullopt;
        }
        return std::stoll(id);
    }

    ApiResponse AnalyticsDump(const ApiRequest& req) {
        Json list = Json::array();
        for (const auto& a : state.Analytics(UserFilter(req))) {
            Json e = Json::object();
            e["user_id"] = a.userId;
            e["event_name"] = a.eventName;
            e["body"] = Json::parse(a.body, nullptr, false);
            e["received_at"] = IsoTime(a.receivedAt);
            list.push_back(std::move(e));
        }
        return Envelope(kOk, "Analytics events.", std::move(list));
    }

    ApiResponse ContactSharesDump(const ApiRequest& req) {
        Json list = Json::array();
        for (const auto& s : state.ContactShares(UserFilter(req))) {
            Json e = Json::object();
            e["user_id"] = s.userId;
            e["exhibitor"] = s.exhibitor;
            e["shared_at"] = IsoTime(s.sharedAt);
            list.push_back(std::move(e));
        }
        return Envelope(kOk, "Contact shares.", std::move(list));
    }

    static Json FaultJson(const FaultSpec& f) {
        static constexpr std::array kBodies{"normal", "html", "invalid_json", "empty"};
        Json e = Json::object();
        e["route"] = f.route;
        e["method"] = f.method;
        e["delay_ms"] = f.delayMs;
        e["status"] = f.status;
        e["body"] = kBodies[static_cast<std::size_t>(f.body)];
        e["drop"] = f.drop;
        e["times"] = f.times;
        e["hits"] = f.hits;
        return e;
    }

    ApiResponse FaultList() {
        Json list = Json::array();
        for (const auto& f : faults.List()) {
            list.push_back(FaultJson(f));
        }
        return Envelope(kOk, "Faults.", std::move(list));
    }

    // A fault from a JSON body or from form fields of the same names.
    ApiResponse FaultSet(const ApiRequest& req) {
        std::string text = req.body;
        if (!req.form.empty()) {
            Json j = Json::object();
            for (const auto& [k, v] : req.form) {
                if (k == "delay_ms" || k == "status" || k == "times") {
                    bool digits = !v.empty() && v.size() < 10 &&
                                  std::all_of(v.begin() + (v[0] == '-' ? 1 : 0), v.end(),
                                              [](char c) { return c >= '0' && c <= '9'; }) &&
                                  v != "-";
                    if (!digits) {
                        return Envelope(kInvalid, k + " must be a whole number.");
                    }
                    j[k] = std::stoi(v);
                } else if (k == "drop") {
                    j[k] = v == "1" || v == "true" || v == "yes";
                } else {
                    j[k] = v;
                }
            }
            text = j.dump();
        }
        try {
            FaultSpec f = ParseFault(text);
            faults.Set(f);
            return Envelope(kOk, "Fault set.", FaultJson(f));
        } catch (const SettingsError& e) {
            return Envelope(kInvalid, e.what());
        }
    }

    ApiResponse FaultClear(const ApiRequest& req) {
        std::string route = Field(req.form, "route");
        if (route.empty()) {
            route = Field(req.query, "route");
        }
        if (route.empty() && !req.body.empty() && req.form.empty()) {
            Json j = Json::parse(req.body, nullptr, false);
            if (j.is_object() && j.contains("route") && j["route"].is_string()) {
                route = j["route"].get<std::string>();
            }
        }
        faults.Clear(route);
        return Envelope(kOk, route.empty() ? "All faults cleared." : "Fault cleared.");
    }

    // --- Dispatch -------------------------------------------------------------------------------

    struct Route {
        const char* method;
        const char* path;  // a trailing '*' matches a prefix
        Auth auth;
        std::function<ApiResponse(Impl&, const ApiRequest&, const Caller&)> run;
    };

    static const std::vector<Route>& Routes() {
        static const std::vector<Route> routes = {
            {"POST", "/api/token", Auth::None,
             [](Impl& i, const ApiRequest& r, const Caller&) { return i.ServiceToken(r); }},
            {"GET", "/api/current-app-version", Auth::Service,
             [](Impl& i, const ApiRequest&, const Caller&) { return i.AppVersion(); }},
            {"POST", "/api/auth/login/otp", Auth::Service,
             [](Impl& i, const ApiRequest& r, const Caller&) { return i.LoginOtp(r); }},
            {"POST", "/api/auth/login/validate", Auth::Service,
             [](Impl& i, const ApiRequest& r, const Caller&) { return i.LoginValidate(r); }},
            {"POST", "/api/auth/register/otp", Auth::Service,
             [](Impl& i, const ApiRequest& r, const Caller&) { return i.RegisterOtp(r); }},
            {"POST", "/api/auth/register/otp/resend", Auth::Service,
             [](Impl& i, const ApiRequest& r, const Caller&) { return i.RegisterResend(r); }},
            {"POST", "/api/auth/register/otp/validate", Auth::Service,
             [](Impl& i, const ApiRequest& r, const Caller&) { return i.RegisterValidate(r); }},
            {"POST", "/api/auth/register/submit", Auth::Service,
             [](Impl& i, const ApiRequest& r, const Caller&) { return i.RegisterSubmit(r); }},
            {"POST", "/api/auth/refresh", Auth::User,
             [](Impl& i, const ApiRequest&, const Caller& c) { return i.Refresh(c); }},
            {"POST", "/api/auth/me", Auth::User,
             [](Impl& i, const ApiRequest&, const Caller& c) { return i.Me(c); }},
            {"POST", "/api/account/updateCharacterData", Auth::User,
             [](Impl& i, const ApiRequest& r, const Caller& c) { return i.UpdateCharacterData(r, c); }},
            {"POST", "/api/account/profile/update", Auth::User,
             [](Impl& i, const ApiRequest& r, const Caller& c) { return i.ProfilePicture(r, c); }},
            {"GET", "/api/countries", Auth::Service,
             [](Impl& i, const ApiRequest&, const Caller&) {
                 return i.WithAddresses("Countries found.", i.content->Countries());
             }},
            {"GET", "/api/events", Auth::Service,
             [](Impl& i, const ApiRequest& r, const Caller&) { return i.Events(r); }},
            {"GET", "/api/upcoming-event", Auth::Service,
             [](Impl& i, const ApiRequest& r, const Caller&) { return i.Upcoming(r); }},
            {"GET", "/api/exhibitors", Auth::Service,
             [](Impl& i, const ApiRequest&, const Caller&) {
                 return i.WithAddresses("Exhibitors found.", i.content->Exhibitors());
             }},
            {"GET", "/api/exhibitor-category/*", Auth::Service,
             [](Impl& i, const ApiRequest& r, const Caller&) { return i.Category(r); }},
            {"POST", "/api/live-multiplayer-users", Auth::Service,
             [](Impl& i, const ApiRequest& r, const Caller&) { return i.LiveCount(r); }},
            {"GET", "/api/branding-assets", Auth::Service,
             [](Impl& i, const ApiRequest&, const Caller&) {
                 return i.WithAddresses("Branding assets found.", i.content->Branding());
             }},
            {"POST", "/api/contact-share", Auth::User,
             [](Impl& i, const ApiRequest& r, const Caller& c) { return i.ContactShareRoute(r, c); }},
            {"POST", "/api/analytics/send", Auth::User,
             [](Impl& i, const ApiRequest& r, const Caller& c) { return i.AnalyticsRoute(r, c); }},
            {"GET", "/api/account/events", Auth::User,
             [](Impl& i, const ApiRequest&, const Caller& c) { return i.RemindersGet(c); }},
            {"POST", "/api/account/events/update", Auth::User,
             [](Impl& i, const ApiRequest& r, const Caller& c) { return i.RemindersUpdate(r, c); }},
            {"GET", "/dev/outbox", Auth::Loopback,
             [](Impl& i, const ApiRequest& r, const Caller&) { return i.Outbox(r); }},
            {"GET", "/dev/analytics", Auth::Loopback,
             [](Impl& i, const ApiRequest& r, const Caller&) { return i.AnalyticsDump(r); }},
            {"GET", "/dev/contact-shares", Auth::Loopback,
             [](Impl& i, const ApiRequest& r, const Caller&) { return i.ContactSharesDump(r); }},
            {"GET", "/dev/faults", Auth::Loopback,
             [](Impl& i, const ApiRequest&, const Caller&) { return i.FaultList(); }},
            {"POST", "/dev/fault", Auth::Loopback,
             [](Impl& i, const ApiRequest& r, const Caller&) { return i.FaultSet(r); }},
            {"POST", "/dev/fault/clear", Auth::Loopback,
             [](Impl& i, const ApiRequest& r, const Caller&) { return i.FaultClear(r); }},
        };
        return routes;
    }

    static bool PathMatches(const char* pattern, const std::string& path) {
        std::string_view p = pattern;
        if (p.back() == '*') {
            p.remove_suffix(1);
            return path.size() > p.size() && path.compare(0, p.size(), p) == 0;
        }
        return path == p;
    }

    std::optional<ApiResponse> InjectedFault(const ApiRequest& req) {
        auto fault = faults.Take(req.method, req.path);
        if (!fault) {
            return std::nullopt;
        }
        if (fault->delayMs > 0) {
            Delay(fault->delayMs);
        }
        if (fault->drop) {
            ApiResponse r;
            r.drop = true;
            return r;
        }
        int status = fault->status ? fault->status : 200;
        switch (fault->body) {
            case FaultSpec::Body::Html:
                return Plain(status, "text/html", kInjectedHtml);
            case FaultSpec::Body::InvalidJson:
                return Plain(status, "application/json", kInjectedInvalidJson);
            case FaultSpec::Body::Empty:
                return Plain(status, "application/json", "");
            case FaultSpec::Body::Normal:
                break;
        }
        if (fault->status) {
            return ErrorMessage(fault->status, "Injected failure.", "Service Unavailable");
        }
        return std::nullopt;  // a delay alone: the real answer follows
    }

    ApiResponse Dispatch(const ApiRequest& req) {
        bool dev = req.path.rfind("/dev/", 0) == 0;
        // Faults never touch the developer routes, so they can always be cleared.
        if (!dev) {
            if (settings.latencyJitterMs > 0) {
                thread_local std::mt19937 random{std::random_device{}()};
                Delay(std::uniform_int_distribution<int>(0, settings.latencyJitterMs)(random));
            }
            if (auto injected = InjectedFault(req)) {
                return *injected;
            }
        }
        bool pathKnown = false;
        for (const Route& route : Routes()) {
            if (!PathMatches(route.path, req.path)) {
                continue;
            }
            pathKnown = true;
            if (req.method != route.method) {
                continue;
            }
            Caller caller;
            if (auto refused = Authorize(req, route.auth, caller)) {
                return *refused;
            }
            return route.run(*this, req, caller);
        }
        if (pathKnown) {
            if (dev && !settings.devRoutes) {
                return ErrorMessage(404, "No such route.", "Not Found");
            }
            return ErrorMessage(405, "Method not allowed.", "Method Not Allowed");
        }
        if (req.method == "GET") {
            if (auto media = Media(req)) {
                return *media;
            }
        }
        return ErrorMessage(404, "No such route.", "Not Found");
    }
};

ExhibitionApi::ExhibitionApi(ExhibitionSettings settings, UserStore& users, Clock clock) {
    if (std::string problem = CheckSettings(settings); !problem.empty()) {
        throw SettingsError(problem);
    }
    if (!clock) {
        clock = [] {
            return std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
    }
    m_impl = std::make_unique<Impl>(std::move(settings), users, std::move(clock));
}

ExhibitionApi::~ExhibitionApi() = default;

ApiResponse ExhibitionApi::Handle(const ApiRequest& request) {
    try {
        return m_impl->Dispatch(request);
    } catch (const std::exception& e) {
        // The message names the failing step (SQLite, content); it never carries request data.
        Platform::Log::Error(std::string("exhibition: request failed: ") + e.what());
        return ErrorMessage(500, "The server failed to answer.", "Server Error");
    }
}

void ExhibitionApi::SetBaseUrl(std::string baseUrl) {
    std::lock_guard lock(m_impl->baseMutex);
    m_impl->baseUrl = std::move(baseUrl);
}

std::string ExhibitionApi::BaseUrl() const {
    return m_impl->Base();
}

void ExhibitionApi::Interrupt() {
    {
        std::lock_guard lock(m_impl->stopMutex);
        m_impl->stopping = true;
    }
    m_impl->stopSignal.notify_all();
}

ChatDirectory ExhibitionApi::Directory() {
    Impl* impl = m_impl.get();
    return MakeStoreChatDirectory(
        impl->users, [impl] { return impl->clock(); },
        [impl](const std::string& pictureId) { return impl->PictureUrl(pictureId); });
}

std::int64_t ExhibitionApi::Now() const {
    return m_impl->clock();
}

}  // namespace Expo::Services::Exhibition
