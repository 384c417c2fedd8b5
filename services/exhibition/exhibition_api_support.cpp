// Responses, form fields, contacts and avatar records, as every route file uses them.
#include "exhibition/exhibition_api_impl.h"

namespace Expo::Services::Exhibition::ApiSupport {

// Builds the responses that routes return and turns raw request fields into checked values.
// Envelope and OtpEnvelope answer with HTTP 200 and put the outcome in the body, whereas
// ErrorMessage states it in the HTTP status; both ways end in JsonResponse. Field and Trimmed feed
// ReadContact, which yields either a normalised contact or an error text. Avatar records are
// checked strictly when uploaded and read leniently when stored, so readers get a complete record
// in either case. No function here keeps state of its own; SeedFrom writes to the user store it is
// given.
ApiResponse JsonResponse(int status, const Json& body) {
    ApiResponse r;
    r.status = status;
    r.body = body.dump();
    return r;
}
// The ordered JSON type sends the fields in the order they are set here. A caller that passes no
// data sends "data": null, so the key is always present.
ApiResponse Envelope(int code, std::string_view message, Json data) {
    Json body = Json::object();
    body["statusCode"] = code;
    body["message"] = message;
    body["data"] = std::move(data);
    return JsonResponse(200, body);
}
ApiResponse OtpEnvelope(int code, std::string_view message, std::string_view errors, Json data) {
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
// The one builder here that sets contentType; JSON responses keep the default of ApiResponse.
ApiResponse Plain(int status, std::string contentType, std::string body) {
    ApiResponse r;
    r.status = status;
    r.contentType = std::move(contentType);
    r.body = std::move(body);
    return r;
}
// A missing field and an empty one both read as "". Where the difference matters, as in LiveCount,
// HasField must be asked.
std::string Field(const std::multimap<std::string, std::string>& fields, const std::string& key) {
    auto it = fields.find(key);
    return it == fields.end() ? std::string() : it->second;
}
bool HasField(const std::multimap<std::string, std::string>& fields, const std::string& key) {
    return fields.find(key) != fields.end();
}
std::string Trimmed(std::string_view s) {
    // isspace is undefined for negative values, so the cast is needed for bytes above 0x7f where
    // char is signed. Text made only of spaces ends up empty.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) {
        s.remove_prefix(1);
    }
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) {
        s.remove_suffix(1);
    }
    return std::string(s);
}
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    // Guards the indexing below. An empty prefix matches any text.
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
// Accepts 1 to 120 lower-case letters, digits and hyphens. The media patterns for artwork,
// brochure and page names use the same alphabet and length, so a change here must be made there
// too.
bool IsSlug(std::string_view s) {
    return !s.empty() && s.size() <= 120 && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}
bool HasControl(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) {
        // Without the cast, bytes of UTF-8 text above 0x7f would be negative where char is signed
        // and would count as control characters.
        auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}
std::string MaskedReceiver(const Contact& c) {
    if (c.medium == "email") {
        std::size_t at = c.email.find('@');
        // Keeps the first character and everything from the '@' on, so "visitor" before the '@'
        // shows as "v***". The three stars are fixed and do not betray the length. The address
        // must contain an '@', or substr throws.
        return c.email.substr(0, 1) + "***" + c.email.substr(at);
    }
    std::string n = c.number;
    // Keeps the first two and last three digits: "1711000000" becomes "17*****000", at its full
    // length. With five digits or fewer nothing lies between the two ends, so the number is shown
    // whole.
    std::string masked =
        n.size() > 5 ? n.substr(0, 2) + std::string(n.size() - 5, '*') + n.substr(n.size() - 3) : n;
    return c.dialCode + " " + masked;
}
Json TicketData(const OtpTicket& t) {
    Json d = Json::object();
    // The token names this ticket in later requests, while the contact goes out only in masked
    // form.
    d["token"] = t.token;
    d["receiver"] = MaskedReceiver(t.contact);
    d["medium"] = t.contact.medium;
    d["expires_at"] = IsoTime(t.expiresAt);
    return d;
}
// The first string is the sentence for the visitor; the second names the field at fault and the
// reason, and goes into errors.
std::pair<std::string, std::string> OtpRefusal(const OtpResult& r) {
    switch (r.outcome) {
        case OtpOutcome::Expired:
            return {"The OTP has expired. Please request a new one.", "otp_code: expired"};
        case OtpOutcome::Used:
            return {"This OTP is no longer valid. Please request a new one.",
                    "token: already used or replaced"};
        case OtpOutcome::WrongCode:
            // The count picks the wording: 0 says that no tries are left, 1 gives "1 try left" and
            // 3 gives "3 tries left".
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
        // These share the general text below, so a token issued for another purpose looks the same
        // as an unknown one. Naming them instead of using a default lets the compiler warn when an
        // outcome is added and not handled.
        case OtpOutcome::Ok:
        case OtpOutcome::Unknown:
        case OtpOutcome::WrongPurpose:
            break;
    }
    return {"The OTP token is invalid.", "token: unknown"};
}
// Returns either a contact or an error text, never both. A phone number takes precedence, and a
// malformed one is refused even if a usable email was sent with it.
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
        // The first member is the key: "+880" and "1711000000" give "+8801711000000", the form
        // that Outbox looks up. Members are set by position, so their order must follow Contact.
        in.contact = Contact{normal->first + normal->second, "sms", normal->first, normal->second, ""};
        return in;
    }
    if (!email.empty()) {
        auto normal = NormalizeEmail(email);
        if (!normal) {
            in.error = "email: not a valid e-mail address";
            return in;
        }
        // The normalised address serves as both key and e-mail, while the two phone parts stay
        // empty.
        in.contact = Contact{*normal, "email", "", "", *normal};
        return in;
    }
    in.error = "phone_number or email is required";
    return in;
}
Json ZeroRecord(const std::array<const char*, 9>& keys) {
    Json out = Json::object();
    for (const char* k : keys) {
        out[k] = 0;
    }
    return out;
}
std::optional<Json> NormalizeAvatar(std::string_view text, const std::array<const char*, 9>& keys,
                                    std::string& error) {
    Json in = Json::parse(text.begin(), text.end(), nullptr, false);
    if (in.is_discarded() || !in.is_object()) {
        error = "must be a JSON object";
        return std::nullopt;
    }
    Json out = Json::object();
    // Walking the expected keys and not the input fixes the order and drops unknown keys without
    // an error.
    for (const char* k : keys) {
        auto it = in.find(k);
        // Only an absent key is filled in. A key that is present with null, text or a fraction is
        // refused below, so 1.5 is not cut down to 1.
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
    // The reason is dropped because a reader cannot correct stored text; an unreadable record
    // simply becomes all zeros.
    std::string ignored;
    auto parsed = NormalizeAvatar(text, keys, ignored);
    return parsed ? *parsed : ZeroRecord(keys);
}
std::string ContentTypeFor(std::string_view file) {
    // The last dot counts, so "clip.final.mp4" is a video. The comparison is case-sensitive:
    // "clip.MP4", like a name without a dot, gets the general binary type.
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
    // Slashes and backslashes are outside the allowed set, and refusing a leading dot rules out
    // ".." and hidden files. The empty test must come before front().
    return !name.empty() && name.size() <= 100 && name.front() != '.' &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
           });
}
// The header declares both texts extern; without that, constants at namespace scope would be
// private to this file and the other route files could not link to them.
const char* const kInjectedHtml =
    "<!DOCTYPE html>\n<html><head><title>502 Bad Gateway</title></head>\n"
    "<body><center><h1>502 Bad Gateway</h1></center><hr><center>gateway</center></body></html>\n";
// Breaks off inside an open array, so a JSON parser must fail although the start reads like a
// success. Closing the brackets would defeat its use.
const char* const kInjectedInvalidJson =
    "{\"statusCode\":800200,\"message\":\"Events found\",\"data\":{\"events\":[";
void SeedFrom(const ContentStore& content, UserStore& users, std::int64_t now) {
    // Taken once, so all records of one seeding carry the same time.
    std::string stamp = IsoTime(now);
    for (const auto& staff : content.Staff()) {
        // Staff are written on each call, so changed names or e-mails in the content reach the
        // user store.
        users.UpsertStaff(staff.userId, staff.name, staff.email, stamp);
    }
    for (const auto& v : content.Visitors()) {
        // A match on either phone or e-mail is enough to skip a visitor, so seeding again creates
        // no second account and leaves an existing one untouched.
        bool exists = users.FindByPhone(v.dialCode, v.phoneNumber) || users.FindByEmail(v.email);
        if (!exists) {
            users.Create(NewUser{v.name, v.dialCode, v.phoneNumber, v.email, v.gender, v.age, "", "android"},
                         stamp);
        }
    }
}

}  // namespace Expo::Services::Exhibition::ApiSupport
