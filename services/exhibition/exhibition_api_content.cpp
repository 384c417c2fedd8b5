// Routes of the exhibition's content: events, categories, live count, contact sharing,
// analytics and reminders.
#include "exhibition/exhibition_api_impl.h"

namespace Expo::Services::Exhibition {

using namespace ApiSupport;

// Handles the exhibition's content requests by checking the input first, then reading the content
// store or reading and changing the shared state, and wrapping the result in an envelope. An
// envelope travels with HTTP status 200, so its statusCode tells the client whether the request
// succeeded. Results that may hold media addresses leave through WithAddresses, which runs them
// through ResolveAddresses with the current Base() before wrapping them. Handlers that take a
// Caller use its userId as the owner of what they read or record, so it must be filled in before
// they run.
ApiResponse ExhibitionApi::Impl::WithAddresses(std::string_view message, Json data) {
    ResolveAddresses(data, Base());
    return Envelope(kOk, message, std::move(data));
}

ApiResponse ExhibitionApi::Impl::Events(const ApiRequest& req) {
    std::string type = Field(req.query, "type");
    // A missing type skips this check and goes to EventsData as an empty string; Upcoming has no
    // such exception and puts even an empty type to IsEventType.
    if (!type.empty() && !content->IsEventType(type)) {
        return Envelope(kInvalid, "Unknown event type; use special-events, webinars or concert.");
    }
    // Anything but the exact text "yes" counts as false, so "true" or "1" gives the unfiltered
    // request instead of an error.
    bool live = Field(req.query, "live") == "yes";
    return WithAddresses("Events found.", content->EventsData(type, live));
}

ApiResponse ExhibitionApi::Impl::Upcoming(const ApiRequest& req) {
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

ApiResponse ExhibitionApi::Impl::Category(const ApiRequest& req) {
    // The prefix is cut off by length without being compared, so the route must guarantee it;
    // substr would throw on a path shorter than the prefix.
    std::string slug = req.path.substr(std::string_view("/api/exhibitor-category/").size());
    // A malformed slug never reaches the store and ends in the same answer as an unknown category.
    auto list =
        IsSlug(slug) ? content->CategoryExhibitors(slug, Field(req.query, "exhibitor")) : std::nullopt;
    if (!list) {
        return Envelope(kNotFound, "Category not found.", Json::array());
    }
    return WithAddresses("Exhibitors found.", std::move(*list));
}

ApiResponse ExhibitionApi::Impl::LiveCount(const ApiRequest& req) {
    // Without the field this is a plain read. A field sent empty is not a read: it falls through
    // to the refusal below, which still reports the unchanged count.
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

ApiResponse ExhibitionApi::Impl::ContactShareRoute(const ApiRequest& req, const Caller& caller) {
    std::string slug = Trimmed(Field(req.form, "exhibitor"));
    if (slug.empty()) {
        // Refusals here send an empty string as data because success sends a string too, so the
        // client always finds the same type.
        return Envelope(kInvalid, "exhibitor is required.", "");
    }
    auto company = content->ExhibitorCompany(slug);
    if (!company) {
        return Envelope(kNotFound, "Exhibitor not found.", "");
    }
    // Recorded only after the company was found, so an unknown exhibitor leaves no share behind.
    state.AddContactShare(caller.userId, slug, clock());
    return Envelope(kOk, "Contact shared.", "Your contact was shared with " + *company + ".");
}

ApiResponse ExhibitionApi::Impl::AnalyticsRoute(const ApiRequest& req, const Caller& caller) {
    Json body = Json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        return Envelope(kInvalid, "The body must be a JSON object.");
    }
    auto name = body.find("event_name");
    // The order matters: the iterator must be valid before it is read, and get_ref throws if the
    // value is not a string. The limit counts bytes, so a name of 100 passes and one of 101 does
    // not.
    if (name == body.end() || !name->is_string() || name->get_ref<const std::string&>().empty() ||
        name->get_ref<const std::string&>().size() > 100) {
        return Envelope(kInvalid, "event_name must be a non-empty string.");
    }
    auto data = body.find("data");
    if (data == body.end() || !data->is_object()) {
        return Envelope(kInvalid, "data must be an object.");
    }
    // The whole body is stored as text, including top-level fields that are not checked here;
    // AnalyticsDump parses it back.
    state.AddAnalytics(caller.userId, name->get<std::string>(), body.dump(), clock());
    return Envelope(kOk, "Analytics recorded.");
}

ApiResponse ExhibitionApi::Impl::RemindersGet(const Caller& caller) {
    Json list = Json::array();
    for (const auto& slug : state.Reminders(caller.userId)) {
        // A recorded reminder whose event is not in the content is left out of the list but stays
        // in the state.
        if (content->HasEvent(slug)) {
            list.push_back(content->ReminderDatum(slug, caller.userId,
                                                  IsoTime(state.ReminderSince(caller.userId, slug))));
        }
    }
    return WithAddresses("Reminders found.", std::move(list));
}

ApiResponse ExhibitionApi::Impl::RemindersUpdate(const ApiRequest& req, const Caller& caller) {
    Json body = Json::parse(req.body, nullptr, false);
    // contains() must come before the subscript, since operator[] on a mutable object would insert
    // a null "events" entry.
    if (body.is_discarded() || !body.is_object() || !body.contains("events") || !body["events"].is_array()) {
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
        // Repeats are dropped and the first position is kept: a, b, a becomes a, b.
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
    // The reply holds everything recorded for this user, not just the slugs of this request.
    for (const auto& s : state.Reminders(caller.userId)) {
        d.push_back(s);
    }
    return Envelope(kOk, "Reminders updated.", std::move(d));
}

}  // namespace Expo::Services::Exhibition
