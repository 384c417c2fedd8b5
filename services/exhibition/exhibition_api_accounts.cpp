// Routes of tokens and accounts: service token, app version, sign-in and registration
// with one-time passwords, token refresh, the profile and its avatar records and picture.
#include "exhibition/exhibition_api_impl.h"

namespace Expo::Services::Exhibition {

using namespace ApiSupport;

// Exchanges Basic credentials for a service token. A missing header, another scheme, text without
// a colon and a wrong name or password all leave `ok` false and get the same answer.
ApiResponse ExhibitionApi::Impl::ServiceToken(const ApiRequest& req) {
    const std::string& header = req.authorization;
    bool ok = false;
    if (StartsWithNoCase(header, "Basic ")) {
        std::string decoded = Base64Decode(Trimmed(std::string_view(header).substr(6)));
        // Splits at the first colon, so the password may contain colons but the name may not:
        // "app:a:b" gives the name "app" and the password "a:b".
        std::size_t colon = decoded.find(':');
        if (colon != std::string::npos) {
            // Hashes first, so the comparison time says nothing about the lengths.
            bool user =
                ConstantTimeEquals(Sha256Hex(decoded.substr(0, colon)), Sha256Hex(settings.tokenUsername));
            bool pass =
                ConstantTimeEquals(Sha256Hex(decoded.substr(colon + 1)), Sha256Hex(settings.tokenPassword));
            // Both comparisons have already run by now, so a wrong name takes no shortcut past the
            // password check.
            ok = user && pass;
        }
    }
    if (!ok) {
        return Envelope(kRejected, "Invalid credentials.");
    }
    std::int64_t now = clock();
    // Service tokens belong to no account, hence user id 0. The store receives the absolute expiry
    // time, while the client is told the lifetime in seconds and needs no matching clock.
    std::string token = users.IssueToken(TokenKind::Service, 0, now + settings.serviceTokenTtlSeconds);
    Json data = Json::object();
    data["access_token"] = token;
    data["expires_in"] = settings.serviceTokenTtlSeconds;
    return Envelope(kOk, "Token generated.", std::move(data));
}

// Issues a new user token on each call and wraps it for the client. Login, registration and
// refresh share it, so their token fields stay alike. It doesn't check the account; callers must
// do that first.
Json ExhibitionApi::Impl::LoginData(std::int64_t userId) {
    std::int64_t now = clock();
    Json data = Json::object();
    data["access_token"] = users.IssueToken(TokenKind::User, userId, now + settings.userTokenTtlSeconds);
    data["token_type"] = "Bearer";
    data["expires_in"] = settings.userTokenTtlSeconds;
    return data;
}

ApiResponse ExhibitionApi::Impl::AppVersion() {
    const auto& v = settings.appVersion;
    Json d = Json::object();
    d["desktop_version"] = v.desktopVersion;
    // Download addresses may be configured as paths on this server or as full addresses; Resolve
    // completes only the former.
    d["desktop_url"] = Resolve(v.desktopUrl);
    d["mac_version"] = v.macVersion;
    d["mac_url"] = Resolve(v.macUrl);
    d["android_version"] = v.androidVersion;
    d["android_url"] = Resolve(v.androidUrl);
    d["ios_version"] = v.iosVersion;
    d["ios_url"] = Resolve(v.iosUrl);
    return Envelope(kOk, "Current app version.", std::move(d));
}

// First step of signing in: finds the account by the contact given and issues a code for it. No
// code is issued for an unknown contact.
ApiResponse ExhibitionApi::Impl::LoginOtp(const ApiRequest& req) {
    auto in = ReadContact(req);
    if (!in.contact) {
        return OtpEnvelope(kInvalid, "Please enter a phone number or an e-mail address.", in.error);
    }
    const Contact& c = *in.contact;
    auto user = c.medium == "email" ? users.FindByEmail(c.email) : users.FindByPhone(c.dialCode, c.number);
    if (!user) {
        return OtpEnvelope(kRejected,
                           c.medium == "email" ? "No account found for this e-mail address."
                                               : "No account found for this phone number.",
                           "user: not registered");
    }
    // The user id is stored with the ticket, so LoginValidate takes the account from there and not
    // from anything the client sends.
    auto ticket = state.IssueOtp(OtpPurpose::Login, c, user->id, clock());
    return OtpEnvelope(kOk, "OTP sent.", "", TicketData(ticket));
}

// Second step of signing in: checks the code against its ticket and returns a user token. The
// purpose is passed along to tell login codes from registration codes.
ApiResponse ExhibitionApi::Impl::LoginValidate(const ApiRequest& req) {
    auto r =
        state.ValidateOtp(OtpPurpose::Login, Field(req.form, "token"), Field(req.form, "otp_code"), clock());
    if (r.outcome != OtpOutcome::Ok) {
        auto [message, errors] = OtpRefusal(r);
        return OtpEnvelope(kRejected, message, errors);
    }
    // The account may have gone between the sending of the code and its entry; a token for it
    // would be refused by Authorize anyway.
    if (!users.FindById(r.ticket.userId)) {
        return OtpEnvelope(kRejected, "The account no longer exists.", "user: not found");
    }
    std::string push = Field(req.form, "fcm_token");
    // An absent or empty push token leaves the stored one as it is.
    if (!push.empty()) {
        users.SetPushToken(r.ticket.userId, push);
    }
    return OtpEnvelope(kOk, "Login successful.", "", LoginData(r.ticket.userId));
}

// First step of registration, the reverse of LoginOtp: the contact must not belong to an account
// yet. This early check only spares the user a wasted code; the binding one is the creation in
// RegisterSubmit.
ApiResponse ExhibitionApi::Impl::RegisterOtp(const ApiRequest& req) {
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
    // There is no account yet, so the ticket carries user id 0.
    auto ticket = state.IssueOtp(OtpPurpose::Registration, c, 0, clock());
    return OtpEnvelope(kOk, "OTP sent.", "", TicketData(ticket));
}

// Needs only the ticket's token. The contact comes from the stored ticket, so a resend can't be
// pointed at another address or number.
ApiResponse ExhibitionApi::Impl::RegisterResend(const ApiRequest& req) {
    auto r = state.ResendOtp(Field(req.form, "token"), clock());
    if (r.outcome != OtpOutcome::Ok) {
        auto [message, errors] = OtpRefusal(r);
        return OtpEnvelope(kRejected, message, errors);
    }
    return OtpEnvelope(kOk, "OTP sent again.", "", TicketData(r.ticket));
}

// Confirms the code but creates no account and issues no access token. The client sends the same
// token and code again with the profile to RegisterSubmit, which consumes them.
ApiResponse ExhibitionApi::Impl::RegisterValidate(const ApiRequest& req) {
    auto r = state.ValidateOtp(OtpPurpose::Registration, Field(req.form, "token"),
                               Field(req.form, "otp_code"), clock());
    if (r.outcome != OtpOutcome::Ok) {
        auto [message, errors] = OtpRefusal(r);
        return OtpEnvelope(kRejected, message, errors);
    }
    return OtpEnvelope(kOk, "OTP verified.", "", TicketData(r.ticket));
}

// Last step of registration: checks the profile, consumes the verified code, creates the account
// and signs the user in. The fields are checked before the code is touched, so a typing mistake in
// the form costs no try.
ApiResponse ExhibitionApi::Impl::RegisterSubmit(const ApiRequest& req) {
    std::string name = Trimmed(Field(req.form, "name"));
    std::string ageText = Trimmed(Field(req.form, "age"));
    std::string gender = Trimmed(Field(req.form, "gender"));
    std::string platform = Trimmed(Field(req.form, "platform"));
    if (name.empty() || name.size() > 100 || HasControl(name)) {
        return OtpEnvelope(kInvalid, "Name field is required.", "name: required, at most 100 characters");
    }
    int age = 0;
    // Only one to three digits pass, so std::stoi can neither throw nor overflow. "-5" and "4.5"
    // fail here, "007" becomes 7, and "0" and "151" fail the range check that follows.
    bool ageOk = !ageText.empty() && ageText.size() <= 3 &&
                 std::all_of(ageText.begin(), ageText.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (ageOk) {
        age = std::stoi(ageText);
    }
    if (!ageOk || age < 1 || age > 150) {
        return OtpEnvelope(kInvalid, "Please enter a valid age.", "age: a whole number from 1 to 150");
    }
    // A missing gender is accepted and stored as "male"; any other unknown value is refused.
    if (gender.empty()) {
        gender = "male";
    }
    if (gender != "male" && gender != "female" && gender != "others") {
        return OtpEnvelope(kInvalid, "Please choose a gender.", "gender: male, female or others");
    }
    if (platform.size() > 20 || HasControl(platform)) {
        return OtpEnvelope(kInvalid, "Unknown platform.", "platform: at most 20 characters");
    }

    // The lock and the transaction make consuming the code and creating the account one step. Two
    // submissions can't both use the code, and a failed creation doesn't use it up.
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
    NewUser user{name, c.dialCode, c.number, c.email, gender, age, Field(req.form, "fcm_token"), platform};
    // Create returns no id when the contact is taken, which can happen although RegisterOtp found
    // it free. Returning without Commit then undoes the consumption of the code.
    auto id = users.Create(user, IsoTime(now));
    if (!id) {
        // The code stays unused, so nothing is lost when someone else took the contact meanwhile.
        return OtpEnvelope(kRejected, "An account with this contact already exists.",
                           "user: already registered");
    }
    // From here the account stands, and the access token is issued after the commit. If issuing
    // failed, the user could still sign in through the login routes.
    tx.Commit();
    Json data = TicketData(r.ticket);
    Json login = LoginData(*id);
    // Copies the login fields next to the ticket fields, so the client reads both from one flat
    // object. A key present in both would take the login value.
    for (auto& [k, v] : login.items()) {
        data[k] = v;
    }
    return OtpEnvelope(kOk, "Registration successful.", "", std::move(data));
}

// Swaps the caller's token for a new one; the old one stops working even if the client never
// receives the answer. Authorize refuses expired tokens, so a refresh must come before the expiry,
// not after it.
ApiResponse ExhibitionApi::Impl::Refresh(const Caller& caller) {
    users.RevokeToken(caller.token);
    return Envelope(kOk, "Token refreshed.", LoginData(caller.userId));
}

// Builds the caller's profile. It uses the account without a null check because Authorize has just
// found it for this user route.
ApiResponse ExhibitionApi::Impl::Me(const Caller& caller) {
    auto user = users.FindById(caller.userId);
    Json d = Json::object();
    d["id"] = user->id;
    d["name"] = user->name;
    d["phone_number"] = user->dialCode + user->phoneNumber;
    d["email"] = user->email;
    Json legacy = Json::object();
    // These fields are fixed zeros and don't reflect the stored avatar, whose values are in the
    // two records below. They keep the shape of `characterData` complete for the client.
    for (const char* k : {"currentHeadIndex", "currentHairIndex", "currentHatIndex", "currentAccessoryIndex",
                          "currentShirtIndex", "currentPantIndex", "currentShoeIndex", "currentSkinIndex",
                          "currentHeightValue", "currentFatValue", "currentMuscleValue", "currentThinValue",
                          "currentBreastValue", "currentSlimnessValue"}) {
        legacy[k] = 0;
    }
    // Only "female" gives false, so "others" counts as male in this two-valued field; `gender`
    // further down keeps the exact value.
    legacy["isMale"] = user->gender != "female";
    d["characterData"] = std::move(legacy);
    d["maleCharacterData"] = StoredAvatar(user->maleCharacterData, kMaleKeys);
    d["femaleCharacterData"] = StoredAvatar(user->femaleCharacterData, kFemaleKeys);
    // Only the file name is stored, so the address follows the current base address. Without a
    // picture the field is an empty string, not null.
    d["profile_picture"] = user->pictureId.empty() ? std::string() : PictureUrl(user->pictureId);
    d["gender"] = user->gender;
    d["age"] = user->age;
    d["registered_at"] = user->registeredAt;
    return Envelope(kOk, "User found.", std::move(d));
}

// Takes one or both avatar records as text and answers with both as they now stand.
ApiResponse ExhibitionApi::Impl::UpdateCharacterData(const ApiRequest& req, const Caller& caller) {
    std::string male = Field(req.form, "maleCharacterData");
    std::string female = Field(req.form, "femaleCharacterData");
    if (male.empty() && female.empty()) {
        return Envelope(kInvalid, "maleCharacterData or femaleCharacterData is required.");
    }
    auto user = users.FindById(caller.userId);
    // Starts from the stored records, because the call below writes both at once. A request with
    // only the male record therefore writes the female one back with its present content.
    Json maleOut = StoredAvatar(user->maleCharacterData, kMaleKeys);
    Json femaleOut = StoredAvatar(user->femaleCharacterData, kFemaleKeys);
    std::string error;
    // Both are checked before either is stored, so a bad one changes nothing.
    if (!male.empty()) {
        // What is stored and returned is the normalised record, not the client's text. On failure
        // `error` holds the rest of the sentence that follows the field name.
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

ApiResponse ExhibitionApi::Impl::ProfilePicture(const ApiRequest& req, const Caller& caller) {
    // The app sends a file part; a part without a file name arrives as a plain field.
    std::string bytes;
    // A real file part wins over a plain field of the same name, and the first one counts if there
    // are several.
    auto it = std::find_if(req.files.begin(), req.files.end(),
                           [](const ApiRequest::File& f) { return f.name == "profile_picture"; });
    if (it != req.files.end()) {
        bytes = it->content;
    } else if (req.contentType.rfind("multipart/form-data", 0) == 0) {
        // Only a multipart body gets this second chance. A form-encoded body with the same field
        // ends in the "required" answer below.
        bytes = Field(req.form, "profile_picture");
    }
    if (bytes.empty()) {
        return Envelope(kInvalid, "profile_picture is required as a file part.");
    }
    if (bytes.size() > settings.maxUploadBytes) {
        return Envelope(kInvalid, "profile_picture is too large.");
    }
    std::string type;
    // The type is judged by the leading bytes, not by the file name or the declared content type.
    // Only this signature is compared; the image itself isn't decoded.
    if (bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0) {
        type = "image/png";
    } else if (bytes.rfind("\xff\xd8\xff", 0) == 0) {
        type = "image/jpeg";
    } else {
        return Envelope(kInvalid, "profile_picture must be a PNG or JPEG image.");
    }
    // The extension follows the detected type, so the stored name and its address end in ".png" or
    // ".jpg" whatever the upload was called.
    std::string file =
        state.StorePicture(caller.userId, type, bytes, clock()) + (type == "image/png" ? ".png" : ".jpg");
    // The picture is stored before the account points to it, so a failure in between leaves the
    // old picture in use. Me later builds the address from this name.
    users.SetPicture(caller.userId, file);
    Json d = Json::object();
    d["profile_picture"] = PictureUrl(file);
    return Envelope(kOk, "Profile picture updated.", std::move(d));
}

}  // namespace Expo::Services::Exhibition
