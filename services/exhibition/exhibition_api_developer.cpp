// Developer routes (loopback only): the one-time-password outbox, analytics and
// contact-share dumps, and the fault switchboard.
#include "exhibition/exhibition_api_impl.h"

namespace Expo::Services::Exhibition {

using namespace ApiSupport;

// Shows a developer what the running backend has stored and lets them set up faults. The dumps
// copy records out of the shared state field by field and print times through IsoTime, with
// UserFilter narrowing two of them to one user. Outbox first rebuilds the key under which a
// contact's messages are filed, using the same normalisers as ReadContact. Fault requests in
// either form are brought to one JSON text for ParseFault, and FaultJson gives the listing and the
// confirmation the same shape.
ApiResponse ExhibitionApi::Impl::Outbox(const ApiRequest& req) {
    std::string key;
    std::string contact = Trimmed(Field(req.query, "contact"));
    std::string email = Trimmed(Field(req.query, "email"));
    // An '@' inside contact is enough to treat it as an e-mail; when both fields are sent, email
    // wins.
    if (!email.empty() || contact.find('@') != std::string::npos) {
        auto normal = NormalizeEmail(email.empty() ? contact : email);
        key = normal ? *normal : "";
    } else if (HasField(req.query, "phone_number")) {
        // The two parts are joined exactly as ReadContact joins them for the contact's first
        // member. If normalising fails, the key stays empty and the request is refused below.
        auto normal = NormalizePhone(Field(req.query, "dial_code"), Field(req.query, "phone_number"));
        key = normal ? normal->first + normal->second : "";
    } else if (!contact.empty()) {
        // The international form, "+8801711000000", as the outbox keys it.
        key = "+";
        // Only digits are kept, so "+880 1711-000000" and "8801711000000" both give
        // "+8801711000000".
        for (char c : contact) {
            if (c >= '0' && c <= '9') {
                key += c;
            }
        }
    }
    // A bare "+" means that contact held no digits at all, as with "abc".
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

// Gives nullopt for a missing id and for a malformed one alike, so callers cannot tell the two
// apart.
std::optional<std::int64_t> ExhibitionApi::Impl::UserFilter(const ApiRequest& req) {
    std::string id = Field(req.query, "user_id");
    // Eighteen digits reach at most 999999999999999999, which fits in 64 bits, so stoll below
    // cannot overflow; nineteen digits could. The digit test also rules out signs and spaces.
    if (id.empty() || id.size() > 18 ||
        !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return std::stoll(id);
}

ApiResponse ExhibitionApi::Impl::AnalyticsDump(const ApiRequest& req) {
    Json list = Json::array();
    for (const auto& a : state.Analytics(UserFilter(req))) {
        Json e = Json::object();
        e["user_id"] = a.userId;
        e["event_name"] = a.eventName;
        // Parsed back from the stored text so that it appears as nested JSON and not as one
        // escaped string.
        e["body"] = Json::parse(a.body, nullptr, false);
        e["received_at"] = IsoTime(a.receivedAt);
        list.push_back(std::move(e));
    }
    return Envelope(kOk, "Analytics events.", std::move(list));
}

ApiResponse ExhibitionApi::Impl::ContactSharesDump(const ApiRequest& req) {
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

Json ExhibitionApi::Impl::FaultJson(const FaultSpec& f) {
    // Indexed by the numeric value of f.body, so the order must match that enumeration and a new
    // value there needs an entry here.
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

ApiResponse ExhibitionApi::Impl::FaultList() {
    Json list = Json::array();
    for (const auto& f : faults.List()) {
        list.push_back(FaultJson(f));
    }
    return Envelope(kOk, "Faults.", std::move(list));
}

ApiResponse ExhibitionApi::Impl::FaultSet(const ApiRequest& req) {
    std::string text = req.body;
    if (!req.form.empty()) {
        Json j = Json::object();
        // When a field is repeated, the later value overwrites the earlier one.
        for (const auto& [k, v] : req.form) {
            if (k == "delay_ms" || k == "status" || k == "times") {
                // The empty test must precede v[0]. At most nine characters are let through, so
                // the value fits an int and stoi cannot throw. "-5" is checked from its second
                // character on; a lone "-" leaves nothing to check and would pass, hence the last
                // condition.
                bool digits = !v.empty() && v.size() < 10 &&
                              std::all_of(v.begin() + (v[0] == '-' ? 1 : 0), v.end(),
                                          [](char c) { return c >= '0' && c <= '9'; }) &&
                              v != "-";
                if (!digits) {
                    return Envelope(kInvalid, k + " must be a whole number.");
                }
                j[k] = std::stoi(v);
            } else if (k == "drop") {
                // Any other text, such as "no", means false and is not refused.
                j[k] = v == "1" || v == "true" || v == "yes";
            } else {
                // Other names go on as strings, leaving it to ParseFault to judge them.
                j[k] = v;
            }
        }
        text = j.dump();
    }
    try {
        // Parsing comes before Set, so a refused description leaves the registry as it was.
        FaultSpec f = ParseFault(text);
        faults.Set(f);
        return Envelope(kOk, "Fault set.", FaultJson(f));
    } catch (const SettingsError& e) {
        return Envelope(kInvalid, e.what());
    }
}

ApiResponse ExhibitionApi::Impl::FaultClear(const ApiRequest& req) {
    // The form is asked first, then the query, and a JSON body only if there are no form fields
    // and no route was found.
    std::string route = Field(req.form, "route");
    if (route.empty()) {
        route = Field(req.query, "route");
    }
    if (route.empty() && !req.body.empty() && req.form.empty()) {
        Json j = Json::parse(req.body, nullptr, false);
        // A body that fails to parse is a discarded value, for which is_object() is false, so it
        // needs no test of its own.
        if (j.is_object() && j.contains("route") && j["route"].is_string()) {
            route = j["route"].get<std::string>();
        }
    }
    // A route found nowhere stays empty, which stands for all faults, as the reply says.
    faults.Clear(route);
    return Envelope(kOk, route.empty() ? "All faults cleared." : "Fault cleared.");
}

}  // namespace Expo::Services::Exhibition
