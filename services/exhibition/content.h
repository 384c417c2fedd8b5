// The sample exhibition loaded from the seed folder and checked once at start:
// every record carries exactly the keys and types the client reads.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Expo::Services::Exhibition {

class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Rgb {
    unsigned char r = 0, g = 0, b = 0;
};

// A simple flag: bands (top to bottom, or left to right), optionally a disc or a cross.
struct FlagDesign {
    bool vertical = false;
    std::vector<Rgb> bands;
    std::optional<Rgb> disc;
    double discOffset = 0;  // fraction of the width, negative moves it towards the hoist
    std::optional<Rgb> nordicCross;
    std::optional<Rgb> centreCross;
};

struct StaffAccount {
    std::int64_t userId = 0;
    std::string name;
    std::string email;
};

struct DemoVisitor {
    std::string name, dialCode, phoneNumber, email, gender;
    int age = 0;
};

class ContentStore {
public:
    // Loads and checks the seed; `startDay` is the Unix time of midnight (exhibition time) of the
    // day the server started, from which the schedule's day offsets count. Throws ContentError.
    ContentStore(const std::string& directory, std::int64_t startDay, int utcOffsetMinutes);
    ~ContentStore();
    ContentStore(const ContentStore&) = delete;
    ContentStore& operator=(const ContentStore&) = delete;

    // The data of "/api/events": {events, eventDays, eventRooms}; empty type means every kind.
    nlohmann::ordered_json EventsData(std::string_view type, bool liveOnly) const;
    bool IsEventType(std::string_view type) const;  // "special-events", "webinars", "concert"
    // The next event of the kind that starts after `now`, with `seconds_remaining`; empty when none.
    std::optional<nlohmann::ordered_json> UpcomingEvent(std::string_view type, std::int64_t now) const;
    bool HasEvent(std::string_view slug) const;  // Any event with this slug.
    // A reminder record for one event and user; the event must exist.
    nlohmann::ordered_json ReminderDatum(std::string_view slug, std::int64_t userId,
                                         std::string_view since) const;

    nlohmann::ordered_json Exhibitors() const;  // Every exhibitor with its stall and category.
    // The exhibitors of one category, `firstExhibitor`'s stall first; empty when the category is unknown.
    std::optional<nlohmann::ordered_json> CategoryExhibitors(std::string_view category,
                                                             std::string_view firstExhibitor) const;
    // Company name of an exhibitor slug; empty when unknown.
    std::optional<std::string> ExhibitorCompany(std::string_view slug) const;
    // Company name and description, for its brochure and pages; empty when unknown.
    std::optional<std::pair<std::string, std::string>> ExhibitorBrochure(std::string_view slug) const;

    nlohmann::ordered_json Branding() const;              // {zones, exterior, tovan_corner}
    nlohmann::ordered_json Countries() const;             // [{code, name, dial_code}]
    const FlagDesign* Flag(std::string_view code) const;  // Upper-case two-letter code; null if unknown.

    std::vector<StaffAccount> Staff() const;    // One account per exhibitor.
    std::vector<DemoVisitor> Visitors() const;  // Demo visitor accounts.

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Puts `baseUrl` in front of every address-valued string that is a path on this server ("/...").
void ResolveAddresses(nlohmann::ordered_json& value, std::string_view baseUrl);

// Midnight (exhibition time) of the day holding `now`, as Unix time.
std::int64_t StartOfDay(std::int64_t now, int utcOffsetMinutes);
// "2025-03-14T04:00:00.000000Z"
std::string IsoTime(std::int64_t unixSeconds);

}  // namespace Expo::Services::Exhibition
