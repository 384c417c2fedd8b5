/*
 * Loads a directory of JSON files into memory once and then answers queries about them as JSON
 * records. The constructor runs the Load functions. Check tests elements against key tables, Pick
 * copies the declared keys, and broken rules throw ContentError, so a store exists only when
 * loading has finished. Categories load before exhibitors, and days and rooms before events,
 * because the later data refers to the earlier by id or slug. The query methods only read what was
 * loaded and return copies, except Flag, which returns a pointer into the store. ResolveAddresses
 * is a separate pass over finished JSON that prefixes server-relative paths.
 */
#include "exhibition/content.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <ctime>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace Expo::Services::Exhibition {
namespace {

using Json = nlohmann::ordered_json;

// The value kinds a key table can demand. HasType tests them and TypeName words the error, so a
// new kind needs a case in both switches.
enum class T { Str, Text, Int, Bool, Color, Obj, Arr };  // Text: string that may be empty

// One row of a key table: the JSON key and the kind its value must have. Check and Pick both walk
// these rows, so a single table drives both validation and output.
struct Key {
    const char* name;
    T type;
};

// Wire records, keys in the order the client declares them.
constexpr std::array kCategoryKeys{Key{"id", T::Int},          Key{"title", T::Str},
                                   Key{"slug", T::Str},        Key{"icon_path", T::Str},
                                   Key{"order_index", T::Int}, Key{"parent_id", T::Int},
                                   Key{"created_at", T::Str},  Key{"updated_at", T::Str}};

// The stall object nested in an exhibitor. LoadExhibitors checks it with this table separately,
// because the "stall" row of kExhibitorKeys only demands that some object is there. The output
// gains stall_category, which is not listed here and is therefore refused in the input file.
constexpr std::array kStallKeys{
    Key{"id", T::Int},
    Key{"exhibitor_id", T::Int},
    Key{"stall_category_id", T::Int},
    Key{"stall_size", T::Str},
    Key{"brand_color", T::Color},
    Key{"floor_color", T::Color},
    Key{"wall_color", T::Color},
    Key{"audio_clip", T::Str},
    Key{"logo_1", T::Str},
    Key{"logo_2", T::Str},
    Key{"banner_1", T::Str},
    Key{"banner_2", T::Str},
    Key{"banner_3", T::Str},
    Key{"banner_4", T::Str},
    Key{"brochure", T::Str},
    Key{"video_1", T::Str},
    Key{"video_2", T::Str},
    Key{"video_3", T::Str},
    Key{"meeting_link", T::Str},
    Key{"product_live_link", T::Str},
    Key{"agent_gender", T::Str},
    Key{"agent_dress", T::Str},
    Key{"agent_color_upper", T::Color},
    Key{"agent_color_lower", T::Color},
    Key{"agent_mask", T::Bool},
    Key{"agent_sunglass", T::Bool},
    Key{"created_at", T::Str},
    Key{"updated_at", T::Str},
};

// The "stall" row is last, so the nested record also comes last in the output; LoadExhibitors
// overwrites its value in place, which keeps that position.
constexpr std::array kExhibitorKeys{
    Key{"id", T::Int},           Key{"user_id", T::Int},      Key{"name", T::Str},
    Key{"slug", T::Str},         Key{"company_name", T::Str}, Key{"logo", T::Str},
    Key{"phone_number", T::Str}, Key{"email", T::Str},        Key{"location", T::Str},
    Key{"banner", T::Str},       Key{"video", T::Str},        Key{"description", T::Str},
    Key{"website", T::Str},      Key{"created_at", T::Str},   Key{"updated_at", T::Str},
    Key{"stall", T::Obj},
};

// room, recorded_video and live_video are Text because empty has a meaning for them: no room, no
// recording, no live stream. The keys must still be present.
constexpr std::array kEventKeys{
    Key{"title", T::Str},
    Key{"slug", T::Str},
    Key{"thumb", T::Str},
    Key{"image", T::Str},
    Key{"short_content", T::Str},
    Key{"start_time", T::Str},
    Key{"end_time", T::Str},
    Key{"type", T::Str},
    Key{"day", T::Str},
    Key{"room", T::Text},
    Key{"recorded_video", T::Text},
    Key{"live_video", T::Text},
    Key{"topics", T::Arr},
    Key{"speakers", T::Arr},
};
// Keys an event may have in the file but that stay out of its wire record. Both are optional:
// LoadEvent falls back to the position plus one for id and to short_content for content.
constexpr std::array kEventSeedKeys{Key{"id", T::Int}, Key{"content", T::Str}};

constexpr std::array kTopicKeys{Key{"title", T::Str}, Key{"slug", T::Str}};
constexpr std::array kSpeakerKeys{
    Key{"name", T::Str},         Key{"slug", T::Str},    Key{"image", T::Str},     Key{"designation", T::Str},
    Key{"organization", T::Str}, Key{"country", T::Str}, Key{"short_bio", T::Str}, Key{"bio", T::Str}};
constexpr std::array kDayKeys{Key{"title", T::Str}, Key{"slug", T::Str}};
// Optional in the file; a day without it takes its own index as the offset from the first day.
constexpr std::array kDaySeedKeys{Key{"day_offset", T::Int}};
constexpr std::array kRoomKeys{Key{"title", T::Str}, Key{"slug", T::Str}};
constexpr std::array kCountryKeys{Key{"code", T::Str}, Key{"name", T::Str}, Key{"dial_code", T::Str}};
// Optional as well; the flag is turned into a FlagDesign and kept beside the country list, not
// inside it.
constexpr std::array kCountrySeedKeys{Key{"flag", T::Obj}};
// Used for checking only. LoadVisitors copies the values into a struct, so the order of these rows
// does not reach any output.
constexpr std::array kVisitorKeys{Key{"name", T::Str},  Key{"dial_code", T::Str}, Key{"phone_number", T::Str},
                                  Key{"email", T::Str}, Key{"gender", T::Str},    Key{"age", T::Int}};

// Keys whose string values ResolveAddresses may prefix. A new field holding a path has to be added
// here too, or it goes out as the bare path from the file.
constexpr std::array kAddressKeys{"icon_path",
                                  "logo",
                                  "banner",
                                  "video",
                                  "audio_clip",
                                  "logo_1",
                                  "logo_2",
                                  "banner_1",
                                  "banner_2",
                                  "banner_3",
                                  "banner_4",
                                  "brochure",
                                  "video_1",
                                  "video_2",
                                  "video_3",
                                  "meeting_link",
                                  "product_live_link",
                                  "thumb",
                                  "image",
                                  "recorded_video",
                                  "live_video",
                                  "website",
                                  "branding_image_1",
                                  "branding_image_2",
                                  "branding_image_3",
                                  "branding_image_4",
                                  "branding_image_5"};

// The order matters: ReminderDatum reports position plus one as event_type_id, so "webinars" is 2.
// Inserting a word before the end renumbers those behind it.
constexpr std::array kEventTypes{"special-events", "webinars", "concert"};

// True for an empty view as well, so callers test the length themselves. The cast to unsigned char
// is needed because isxdigit is undefined for negative char values.
bool IsHex(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA".
bool IsColor(const std::string& s) {
    // Number of digits after '#'. For an empty string this wraps to a huge value, and the empty
    // test that comes first in the next expression rejects it before s[0] is read.
    std::size_t n = s.size() - 1;
    return !s.empty() && s[0] == '#' && (n == 3 || n == 4 || n == 6 || n == 8) &&
           IsHex(std::string_view(s).substr(1));
}

// Completes the sentence "key ... must be ..." in the errors thrown by Check.
const char* TypeName(T t) {
    switch (t) {
        case T::Str:
            return "a non-empty string";
        case T::Text:
            return "a string";
        case T::Int:
            return "an integer";
        case T::Bool:
            return "true or false";
        case T::Color:
            return "an HTML colour such as \"#1E3A8A\"";
        case T::Obj:
            return "an object";
        case T::Arr:
            return "an array";
    }
    return "?";
}

// Tests a value against a kind without converting it: 3.0 is not an Int, "5" is not an Int, and
// null matches no kind. Str differs from Text only in refusing the empty string.
bool HasType(const Json& v, T t) {
    switch (t) {
        case T::Str:
            return v.is_string() && !v.get_ref<const std::string&>().empty();
        case T::Text:
            return v.is_string();
        case T::Int:
            return v.is_number_integer();
        case T::Bool:
            return v.is_boolean();
        case T::Color:
            return v.is_string() && IsColor(v.get<std::string>());
        case T::Obj:
            return v.is_object();
        case T::Arr:
            return v.is_array();
    }
    return false;
}

// Throws ContentError unless obj is an object with every key of keys, each of the right kind, and
// nothing beyond keys and seedOnly. Keys in seedOnly may be absent but are type-checked when
// present. It looks one level deep, so nested objects and arrays need their own call. Callers run
// it before Pick and before reading fields, which then rely on the keys being there.
template <std::size_t N, std::size_t M = 0>
void Check(const Json& obj, const std::array<Key, N>& keys, const std::string& where,
           const std::array<Key, M>& seedOnly = {}) {
    if (!obj.is_object()) {
        throw ContentError(where + " must be an object");
    }
    // A key counts as known if either table has it. With the default M of 0 the second search runs
    // over an empty array and finds nothing.
    auto known = [&](const std::string& k) {
        return std::any_of(keys.begin(), keys.end(), [&](const Key& x) { return k == x.name; }) ||
               std::any_of(seedOnly.begin(), seedOnly.end(), [&](const Key& x) { return k == x.name; });
    };
    // Unknown keys are reported before missing ones, so a misspelt key is named as it was written
    // instead of showing up only as the absence of the right one.
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        if (!known(it.key())) {
            throw ContentError(where + ": unknown key \"" + it.key() + "\"");
        }
    }
    for (const Key& k : keys) {
        auto it = obj.find(k.name);
        if (it == obj.end()) {
            throw ContentError(where + ": key \"" + k.name + "\" is missing");
        }
        if (!HasType(*it, k.type)) {
            throw ContentError(where + ": key \"" + k.name + "\" must be " + TypeName(k.type));
        }
    }
    // Absence is accepted here; the loaders supply the fallback.
    for (const Key& k : seedOnly) {
        auto it = obj.find(k.name);
        if (it != obj.end() && !HasType(*it, k.type)) {
            throw ContentError(where + ": key \"" + k.name + "\" must be " + TypeName(k.type));
        }
    }
}

// The wire record: exactly the declared keys, in declaration order.
template <std::size_t N>
Json Pick(const Json& obj, const std::array<Key, N>& keys) {
    // ordered_json keeps insertion order, so walking the table fixes the output order whatever the
    // order in the file. at() throws for an absent key, which is why Check has to come first.
    // Seed-only keys are dropped simply because they are not in the table.
    Json out = Json::object();
    for (const Key& k : keys) {
        out[k.name] = obj.at(k.name);
    }
    return out;
}

// Reads the whole file and parses it. An unreadable file and malformed JSON both become a
// ContentError with the path in it; the shape of the result is left to the caller.
Json ReadFile(const std::string& dir, const std::string& name) {
    std::string path = dir + "/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw ContentError("cannot read " + path);
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    // The false turns off parser exceptions: bad input yields a discarded value instead, which the
    // next test turns into a ContentError.
    Json j = Json::parse(buffer.str(), nullptr, false);
    if (j.is_discarded()) {
        throw ContentError(path + " is not valid JSON");
    }
    return j;
}

// Builds the location prefix for errors, with a zero-based index: the third category is
// "categories.json[2]".
std::string Where(const std::string& file, std::size_t index) {
    return file + "[" + std::to_string(index) + "]";
}

// "10:00 AM" -> minutes after midnight.
std::optional<int> ParseClock(const std::string& text) {
    // One or two hour digits are allowed, so "9:30 PM" has its colon at 1 and size 7, and "10:00
    // AM" has it at 2 and size 8; both are colon + 6. The size test precedes the read of
    // text[colon + 3], which keeps that index inside the string.
    std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon < 1 || colon > 2 || text.size() != colon + 6 ||
        text[colon + 3] != ' ') {
        return std::nullopt;
    }
    std::string_view hh = std::string_view(text).substr(0, colon),
                     mm = std::string_view(text).substr(colon + 1, 2),
                     half = std::string_view(text).substr(colon + 4);
    // Checked before std::stoi, which would otherwise throw its own exception or accept a sign or
    // a leading space. Neither view can be empty after the length test above.
    auto digits = [](std::string_view v) { return std::all_of(v.begin(), v.end(), ::isdigit); };
    if (!digits(hh) || !digits(mm) || (half != "AM" && half != "PM")) {
        return std::nullopt;
    }
    int hour = std::stoi(std::string(hh));
    int minute = std::stoi(std::string(mm));
    if (hour < 1 || hour > 12 || minute > 59) {
        return std::nullopt;
    }
    // Twelve counts as zero before the PM shift: "12:15 AM" gives 15, "12:00 PM" gives 720, and
    // "9:30 PM" gives 21 * 60 + 30 = 1290.
    hour %= 12;
    if (half == "PM") {
        hour += 12;
    }
    return hour * 60 + minute;
}

// Stricter than IsColor: only the six-digit form passes, since the bytes are cut at fixed
// positions. "#1E3A8A" becomes 30, 58, 138.
Rgb ParseRgb(const std::string& hex, const std::string& where) {
    if (hex.size() != 7 || hex[0] != '#' || !IsHex(std::string_view(hex).substr(1))) {
        throw ContentError(where + ": flag colours must be \"#RRGGBB\"");
    }
    // at is the index of the first of two digits, counted with '#' at 0. The IsHex test above
    // guarantees std::stoi two hex digits, so the value fits in a byte.
    auto byte = [&](int at) { return static_cast<unsigned char>(std::stoi(hex.substr(at, 2), nullptr, 16)); };
    return Rgb{byte(1), byte(3), byte(5)};
}

// Turns the "flag" object of a country into a FlagDesign. Only colors is required; bands defaults
// to horizontal, and the disc, the crosses and the offset are optional. The keys are checked by
// hand here because a key table cannot express optional colours or a non-integer number.
FlagDesign ParseFlag(const Json& f, const std::string& where) {
    FlagDesign d;
    for (auto it = f.begin(); it != f.end(); ++it) {
        const std::string& k = it.key();
        if (k != "bands" && k != "colors" && k != "disc" && k != "disc_offset" && k != "nordic_cross" &&
            k != "centre_cross") {
            throw ContentError(where + ".flag: unknown key \"" + k + "\"");
        }
    }
    std::string bands = f.value("bands", "horizontal");
    if (bands != "horizontal" && bands != "vertical") {
        throw ContentError(where + ".flag: bands must be horizontal or vertical");
    }
    d.vertical = bands == "vertical";
    // contains() comes first because f is const, and operator[] on a const object must not be used
    // with an absent key.
    if (!f.contains("colors") || !f["colors"].is_array() || f["colors"].empty()) {
        throw ContentError(where + ".flag: colors must be a non-empty array");
    }
    // Bands keep the order of the array.
    for (const auto& c : f["colors"]) {
        if (!c.is_string()) {
            throw ContentError(where + ".flag: colors must be strings");
        }
        d.bands.push_back(ParseRgb(c.get<std::string>(), where));
    }
    // An absent key means the flag lacks that feature and gives nullopt; a present key must hold a
    // valid colour, so null or an empty string is an error.
    auto optionalColor = [&](const char* key) -> std::optional<Rgb> {
        if (!f.contains(key)) {
            return std::nullopt;
        }
        if (!f[key].is_string()) {
            throw ContentError(where + ".flag: " + key + " must be a colour");
        }
        return ParseRgb(f[key].get<std::string>(), where);
    };
    d.disc = optionalColor("disc");
    d.nordicCross = optionalColor("nordic_cross");
    d.centreCross = optionalColor("centre_cross");
    if (f.contains("disc_offset")) {
        if (!f["disc_offset"].is_number()) {
            throw ContentError(where + ".flag: disc_offset must be a number");
        }
        // An offset out of range is pulled to the nearest limit instead of refused: 0.5 becomes
        // 0.3.
        d.discOffset = std::clamp(f["disc_offset"].get<double>(), -0.3, 0.3);
    }
    return d;
}

// Formats a date such as "2 January 1970". The argument must already include the UTC offset,
// because gmtime_r applies no time zone: the time 64800 at UTC+6 has to arrive as 86400 to read as
// 2 January.
std::string DisplayDate(std::int64_t localMidnight) {
    static constexpr std::array kMonths{"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};
    std::time_t t = static_cast<std::time_t>(localMidnight);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return std::to_string(tm.tm_mday) + " " + kMonths[static_cast<std::size_t>(tm.tm_mon)] + " " +
           std::to_string(tm.tm_year + 1900);
}

}  // namespace

// Returns the UTC time in seconds at which the local day containing now began. With now = 100000
// and an offset of 360 minutes, local is 121600, day is 1, and the result is 86400 - 21600 =
// 64800.
std::int64_t StartOfDay(std::int64_t now, int utcOffsetMinutes) {
    std::int64_t offset = static_cast<std::int64_t>(utcOffsetMinutes) * 60;
    std::int64_t local = now + offset;
    // C++ division rounds toward zero, so negative times need the shift to round down: local = -1
    // gives -86400 / 86400 = -1, the day before the epoch, where plain division would give 0.
    std::int64_t day = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    return day * 86400 - offset;
}

// Formats in UTC. The input has whole seconds, so the six fraction digits are literal zeros: 0
// becomes "1970-01-01T00:00:00.000000Z".
std::string IsoTime(std::int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[40];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S.000000Z", &tm);
    return buffer;
}

namespace {

// The checked categories plus a lookup by id, which LoadExhibitors uses to resolve
// stall_category_id. The constructor keeps only the array.
struct Catalogue {
    Json categories = Json::array();
    std::map<std::int64_t, std::size_t> byId;  // index into categories
};

Catalogue LoadCategories(const std::string& dir) {
    Json cats = ReadFile(dir, "categories.json");
    if (!cats.is_array() || cats.empty()) {
        throw ContentError("categories.json must be a non-empty array");
    }
    Catalogue out;
    std::set<std::string> slugs;
    for (std::size_t i = 0; i < cats.size(); ++i) {
        Check(cats[i], kCategoryKeys, Where("categories.json", i));
        Json c = Pick(cats[i], kCategoryKeys);
        // Storing i as the index works because each earlier element was either appended or ended
        // the load, so i equals the position this record is about to take. insert and emplace
        // report a duplicate through second.
        if (!out.byId.emplace(c["id"].get<std::int64_t>(), i).second ||
            !slugs.insert(c["slug"].get<std::string>()).second) {
            throw ContentError(Where("categories.json", i) + ": duplicate id or slug");
        }
        out.categories.push_back(std::move(c));
    }
    return out;
}

// One of the allowed words, or a ContentError naming the field.
void CheckOneOf(const Json& value, std::initializer_list<std::string_view> allowed, const std::string& what) {
    // The implicit conversion throws a JSON exception for a non-string, so callers pass values
    // that Check has already found to be strings.
    const std::string text = value;
    if (std::find(allowed.begin(), allowed.end(), text) == allowed.end()) {
        throw ContentError(what);
    }
}

// bySlug maps to a position in exhibitors. std::less<> lets it be searched with a string_view
// without building a string.
struct Directory {
    Json exhibitors = Json::array();  // wire records with stall.stall_category
    std::map<std::string, std::size_t, std::less<>> bySlug;
};

// Builds each exhibitor from its own record, its checked stall, and a copy of the category the
// stall names. An empty array is accepted here, unlike for categories and countries, and
// ReminderDatum allows for it.
Directory LoadExhibitors(const std::string& dir, const Catalogue& catalogue) {
    Json exs = ReadFile(dir, "exhibitors.json");
    if (!exs.is_array()) {
        throw ContentError("exhibitors.json must be an array");
    }
    Directory out;
    std::set<std::int64_t> userIds, exhibitorIds;
    for (std::size_t i = 0; i < exs.size(); ++i) {
        std::string where = Where("exhibitors.json", i);
        Check(exs[i], kExhibitorKeys, where);
        // Has to follow the check of the exhibitor: exs is not const, so operator[] on a missing
        // "stall" would insert a null instead of failing.
        Check(exs[i]["stall"], kStallKeys, where + ".stall");
        Json e = Pick(exs[i], kExhibitorKeys);
        Json stall = Pick(exs[i]["stall"], kStallKeys);
        CheckOneOf(stall["stall_size"], {"large", "medium", "small"},
                   where + ".stall: stall_size must be large, medium or small");
        CheckOneOf(stall["agent_gender"], {"male", "female"},
                   where + ".stall: agent_gender must be male or female");
        CheckOneOf(stall["agent_dress"], {"dress1", "dress2"},
                   where + ".stall: agent_dress must be dress1 or dress2");
        auto cat = catalogue.byId.find(stall["stall_category_id"].get<std::int64_t>());
        if (cat == catalogue.byId.end()) {
            throw ContentError(where + ".stall: stall_category_id names no category");
        }
        // The id is stored twice in the file, and the two must agree, since the stall carries its
        // copy to the client.
        if (stall["exhibitor_id"] != e["id"]) {
            throw ContentError(where + ".stall: exhibitor_id must equal the exhibitor's id");
        }
        // The whole category record is embedded, so CategoryExhibitors can filter on its slug
        // without another lookup.
        stall["stall_category"] = catalogue.categories[cat->second];
        e["stall"] = std::move(stall);
        // Copied out before e is moved into the array below.
        std::string slug = e["slug"];
        // The three values must each be unique across the file. The index stored for the slug is
        // the size before the append, which is the position e gets at the end of this pass.
        if (!userIds.insert(e["user_id"].get<std::int64_t>()).second ||
            !exhibitorIds.insert(e["id"].get<std::int64_t>()).second ||
            !out.bySlug.emplace(slug, out.exhibitors.size()).second) {
            throw ContentError(where + ": duplicate id, user_id or slug");
        }
        if (e["user_id"].get<std::int64_t>() <= 0) {
            throw ContentError(where + ": user_id must be positive");
        }
        out.exhibitors.push_back(std::move(e));
    }
    return out;
}

// What the server needs about an event but does not put in its wire record: numeric ids and
// absolute times. startsAt and endsAt are UTC seconds; dayId and roomId count from 1, and roomId 0
// means no room.
struct EventInfo {
    std::int64_t id = 0;
    std::string slug, type, content;
    std::int64_t startsAt = 0, endsAt = 0;
    std::int64_t dayId = 0, roomId = 0;
};

// Collects the results of LoadDays, LoadRooms and LoadEvent. The two slug maps serve only to
// resolve events; the constructor does not keep them.
struct Schedule {
    Json days = Json::array();
    Json rooms = Json::array();
    Json events = Json::array();                                             // wire records
    std::vector<EventInfo> eventInfo;                                        // parallel to events
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> dayBySlug;  // slug -> (id, offset)
    std::map<std::string, std::int64_t> roomBySlug;
};

// firstMidnight must already include the UTC offset, as it is passed on to DisplayDate. A day's id
// is its position plus one, whatever its offset.
void LoadDays(const Json& days, std::int64_t firstMidnight, Schedule& out) {
    for (std::size_t i = 0; i < days.size(); ++i) {
        std::string where = Where("events.json days", i);
        const Json& day = days[i];
        Check(day, kDayKeys, where, kDaySeedKeys);
        // Without day_offset the days run consecutively: the third has index 2 and falls two days
        // after the first. An explicit value leaves gaps, and later days do not shift with it.
        std::int64_t dayOffset = day.value("day_offset", static_cast<std::int64_t>(i));
        if (dayOffset < 0 || dayOffset > 365) {
            throw ContentError(where + ": day_offset must be between 0 and 365");
        }
        Json record = Pick(day, kDayKeys);
        record["date"] = DisplayDate(firstMidnight + dayOffset * 86400);
        if (!out.dayBySlug
                 .emplace(record["slug"], std::make_pair(static_cast<std::int64_t>(i) + 1, dayOffset))
                 .second) {
            throw ContentError(where + ": duplicate slug");
        }
        out.days.push_back(std::move(record));
    }
}

// Room ids are position plus one, so reordering the file changes them. That leaves 0 free for
// events without a room.
void LoadRooms(const Json& rooms, Schedule& out) {
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        std::string where = Where("events.json rooms", i);
        Check(rooms[i], kRoomKeys, where);
        Json record = Pick(rooms[i], kRoomKeys);
        if (!out.roomBySlug.emplace(record["slug"], static_cast<std::int64_t>(i) + 1).second) {
            throw ContentError(where + ": duplicate slug");
        }
        out.rooms.push_back(std::move(record));
    }
}

// Picks the listed keys of each element of a nested list in place.
template <std::size_t N>
void PickEach(Json& list, const std::array<Key, N>& keys, const std::string& where) {
    // The new record is built completely before it replaces the element, so reading from and
    // writing to the same slot is fine. Extra keys are errors rather than being dropped silently,
    // as Check runs first.
    for (std::size_t n = 0; n < list.size(); ++n) {
        Check(list[n], keys, where + "[" + std::to_string(n) + "]");
        list[n] = Pick(list[n], keys);
    }
}

// Checks one event, resolves its day and room, and appends one entry to events and one to
// eventInfo. slugs is shared by the calls for one file and catches duplicates. LoadDays and
// LoadRooms must have filled out beforehand, or the lookups fail.
void LoadEvent(const Json& ev, std::size_t i, std::int64_t startDay, std::set<std::string>& slugs,
               Schedule& out) {
    std::string where = Where("events.json events", i);
    Check(ev, kEventKeys, where, kEventSeedKeys);
    Json record = Pick(ev, kEventKeys);
    EventInfo info;
    info.id = ev.value("id", static_cast<std::int64_t>(i) + 1);
    info.slug = record["slug"];
    info.type = record["type"];
    info.content = ev.value("content", record["short_content"].get<std::string>());
    if (std::find(kEventTypes.begin(), kEventTypes.end(), info.type) == kEventTypes.end()) {
        throw ContentError(where + ": type must be special-events, webinars or concert");
    }
    if (!slugs.insert(info.slug).second) {
        throw ContentError(where + ": duplicate slug");
    }
    auto day = out.dayBySlug.find(record["day"]);
    if (day == out.dayBySlug.end()) {
        throw ContentError(where + ": day names no day");
    }
    // An empty room is allowed and leaves roomId at 0; a non-empty one must match a room slug.
    std::string room = record["room"];
    if (!room.empty()) {
        auto r = out.roomBySlug.find(room);
        if (r == out.roomBySlug.end()) {
            throw ContentError(where + ": room names no room");
        }
        info.roomId = r->second;
    }
    auto start = ParseClock(record["start_time"]);
    auto end = ParseClock(record["end_time"]);
    // Both clocks are minutes of the same day, so an event cannot run past midnight: an end of
    // "12:00 AM" is 0 and is refused.
    if (!start || !end || *end <= *start) {
        throw ContentError(where + ": start_time and end_time must read like \"10:00 AM\", end after start");
    }
    info.dayId = day->second.first;
    // startDay is local midnight as a UTC time, so no offset is added here. With startDay 64800, a
    // day offset of 1 and "10:00 AM" (600 minutes), the start is 64800 + 86400 + 36000 = 187200.
    info.startsAt = startDay + day->second.second * 86400 + *start * 60;
    info.endsAt = startDay + day->second.second * 86400 + *end * 60;
    PickEach(record["topics"], kTopicKeys, where + ".topics");
    PickEach(record["speakers"], kSpeakerKeys, where + ".speakers");
    // Both appends come last, after all the checks, and must stay paired: the queries use one
    // index for both arrays.
    out.events.push_back(std::move(record));
    out.eventInfo.push_back(std::move(info));
}

// startDay is the UTC time of the first local midnight. Events use it as it is, while the
// displayed dates need offsetSeconds added.
Schedule LoadSchedule(const std::string& dir, std::int64_t startDay, std::int64_t offsetSeconds) {
    Json sched = ReadFile(dir, "events.json");
    if (!sched.is_object() || !sched.contains("days") || !sched.contains("rooms") ||
        !sched.contains("events")) {
        throw ContentError("events.json must hold days, rooms and events");
    }
    Schedule out;
    LoadDays(sched["days"], startDay + offsetSeconds, out);
    LoadRooms(sched["rooms"], out);
    // Declared outside the loop so that slugs are unique over the whole file, not within one day.
    std::set<std::string> slugs;
    for (std::size_t i = 0; i < sched["events"].size(); ++i) {
        LoadEvent(sched["events"][i], i, startDay, slugs, out);
    }
    return out;
}

// The branding images branding_image_1 .. count of obj, added to out.
Json BrandingImages(const Json& obj, int count, const std::string& where, Json out) {
    // Numbering starts at 1 and has no gaps: a count of 3 demands branding_image_1 to
    // branding_image_3. contains() is false for anything but an object, so a wrongly typed obj
    // gives the same ContentError. Further keys in obj are ignored.
    for (int n = 1; n <= count; ++n) {
        std::string key = "branding_image_" + std::to_string(n);
        if (!obj.contains(key) || !obj[key].is_string() || obj[key].get<std::string>().empty()) {
            throw ContentError(where + ": " + key + " must be a non-empty string");
        }
        out[key] = obj[key];
    }
    return out;
}

// Zones take five images, the exterior four and tovan_corner three. There is no key table here, so
// unknown keys are ignored rather than refused, and an empty title or slug passes.
Json LoadBranding(const std::string& dir) {
    Json brand = ReadFile(dir, "branding.json");
    if (!brand.is_object() || !brand.contains("zones") || !brand["zones"].is_array() ||
        !brand.contains("exterior") || !brand.contains("tovan_corner")) {
        throw ContentError("branding.json must hold zones, exterior and tovan_corner");
    }
    Json branding = Json::object();
    branding["zones"] = Json::array();
    for (std::size_t i = 0; i < brand["zones"].size(); ++i) {
        const Json& z = brand["zones"][i];
        std::string where = Where("branding.json zones", i);
        if (!z.is_object() || !z.contains("title") || !z.contains("slug") || !z["slug"].is_string() ||
            !z["title"].is_string()) {
            throw ContentError(where + ": title and slug must be strings");
        }
        // title and slug are placed first and handed to BrandingImages, which appends to them, so
        // they precede the images in the output.
        Json head = Json::object();
        head["title"] = z["title"];
        head["slug"] = z["slug"];
        branding["zones"].push_back(BrandingImages(z, 5, where, std::move(head)));
    }
    branding["exterior"] = BrandingImages(brand["exterior"], 4, "branding.json exterior", Json::object());
    branding["tovan_corner"] =
        BrandingImages(brand["tovan_corner"], 3, "branding.json tovan_corner", Json::object());
    return branding;
}

// Flags are kept apart from list so that the country records sent out hold only code, name and
// dial_code. Countries without a flag have no entry in flags.
struct CountryList {
    Json list = Json::array();
    std::map<std::string, FlagDesign, std::less<>> flags;
};

CountryList LoadCountries(const std::string& dir) {
    Json cs = ReadFile(dir, "countries.json");
    if (!cs.is_array() || cs.empty()) {
        throw ContentError("countries.json must be a non-empty array");
    }
    auto isCode = [](const std::string& c) {
        return c.size() == 2 && std::isupper(static_cast<unsigned char>(c[0])) &&
               std::isupper(static_cast<unsigned char>(c[1]));
    };
    // A plus sign and one to four digits: "+1" and "+880" pass, "+" alone does not.
    auto isDial = [](const std::string& d) {
        return d.size() >= 2 && d.size() <= 5 && d[0] == '+' &&
               std::all_of(d.begin() + 1, d.end(), ::isdigit);
    };
    CountryList out;
    for (std::size_t i = 0; i < cs.size(); ++i) {
        std::string where = Where("countries.json", i);
        Check(cs[i], kCountryKeys, where, kCountrySeedKeys);
        Json record = Pick(cs[i], kCountryKeys);
        std::string code = record["code"];
        if (!isCode(code) || !isDial(record["dial_code"].get<std::string>())) {
            throw ContentError(where + ": code must be two capital letters and dial_code \"+\" and digits");
        }
        if (cs[i].contains("flag")) {
            out.flags[code] = ParseFlag(cs[i]["flag"], where);
        }
        out.list.push_back(std::move(record));
    }
    return out;
}

// The demo visitors; the file is optional.
std::vector<DemoVisitor> LoadVisitors(const std::string& dir) {
    std::vector<DemoVisitor> visitors;
    // Tells a file that cannot be opened, which gives an empty list, from one that opens but is
    // invalid, which still throws in ReadFile or Check.
    std::ifstream probe(dir + "/visitors.json");
    if (!probe) {
        return visitors;
    }
    Json vs = ReadFile(dir, "visitors.json");
    if (!vs.is_array()) {
        throw ContentError("visitors.json must be an array");
    }
    for (std::size_t i = 0; i < vs.size(); ++i) {
        Check(vs[i], kVisitorKeys, Where("visitors.json", i));
        DemoVisitor v;
        v.name = vs[i]["name"];
        v.dialCode = vs[i]["dial_code"];
        v.phoneNumber = vs[i]["phone_number"];
        v.email = vs[i]["email"];
        v.gender = vs[i]["gender"];
        v.age = vs[i]["age"];
        visitors.push_back(std::move(v));
    }
    return visitors;
}

}  // namespace

// Everything the store holds, filled once by the constructor. The query methods do not change it,
// which keeps the indexes in exhibitorBySlug and the pairing of events with eventInfo valid.
struct ContentStore::Impl {
    Json categories = Json::array();
    Json exhibitors = Json::array();  // wire records with stall.stall_category
    std::map<std::string, std::size_t, std::less<>> exhibitorBySlug;
    Json events = Json::array();  // wire records
    using EventInfo = Exhibition::EventInfo;
    std::vector<EventInfo> eventInfo;  // parallel to events
    Json days = Json::array();
    Json rooms = Json::array();
    Json branding;
    Json countries = Json::array();
    std::map<std::string, FlagDesign, std::less<>> flags;
    std::vector<DemoVisitor> visitors;
};

// Loads everything or throws, in which case no store comes into being. catalogue has to be
// complete before LoadExhibitors uses it; its array is moved out only afterwards. startDay is the
// UTC time of a local midnight, the form StartOfDay returns.
ContentStore::ContentStore(const std::string& dir, std::int64_t startDay, int utcOffsetMinutes)
    : m_impl(std::make_unique<Impl>()) {
    Impl& d = *m_impl;
    Catalogue catalogue = LoadCategories(dir);
    Directory directory = LoadExhibitors(dir, catalogue);
    Schedule schedule = LoadSchedule(dir, startDay, static_cast<std::int64_t>(utcOffsetMinutes) * 60);
    CountryList countries = LoadCountries(dir);
    d.categories = std::move(catalogue.categories);
    d.exhibitors = std::move(directory.exhibitors);
    d.exhibitorBySlug = std::move(directory.bySlug);
    d.days = std::move(schedule.days);
    d.rooms = std::move(schedule.rooms);
    d.events = std::move(schedule.events);
    d.eventInfo = std::move(schedule.eventInfo);
    d.branding = LoadBranding(dir);
    d.countries = std::move(countries.list);
    d.flags = std::move(countries.flags);
    d.visitors = LoadVisitors(dir);
}

// Defined here, where Impl is complete, because destroying a unique_ptr needs the full type.
ContentStore::~ContentStore() = default;

bool ContentStore::IsEventType(std::string_view type) const {
    return std::find(kEventTypes.begin(), kEventTypes.end(), type) != kEventTypes.end();
}

// An empty type selects events of all types, and liveOnly leaves out those with an empty
// live_video. Days and rooms are returned in full even when the filters leave no events.
Json ContentStore::EventsData(std::string_view type, bool liveOnly) const {
    Json events = Json::array();
    for (std::size_t i = 0; i < m_impl->events.size(); ++i) {
        const Json& e = m_impl->events[i];
        if (!type.empty() && m_impl->eventInfo[i].type != type) {
            continue;
        }
        if (liveOnly && e["live_video"].get_ref<const std::string&>().empty()) {
            continue;
        }
        events.push_back(e);
    }
    Json data = Json::object();
    data["events"] = std::move(events);
    data["eventDays"] = m_impl->days;
    data["eventRooms"] = m_impl->rooms;
    return data;
}

// Finds the event of this type with the earliest start after now. Unlike in EventsData, an empty
// type matches nothing, as loading admits only the words in kEventTypes.
std::optional<Json> ContentStore::UpcomingEvent(std::string_view type, std::int64_t now) const {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < m_impl->events.size(); ++i) {
        const auto& info = m_impl->eventInfo[i];
        // An event starting exactly at now is already out, so seconds_remaining is at least 1.
        if (info.type != type || info.startsAt <= now) {
            continue;
        }
        // The file need not be sorted by time, hence the full scan. The strict comparison keeps
        // the first in file order when two start together.
        if (!best || info.startsAt < m_impl->eventInfo[*best].startsAt) {
            best = i;
        }
    }
    if (!best) {
        return std::nullopt;
    }
    const Json& e = m_impl->events[*best];
    // Built key by key because seconds_remaining sits between room and the video keys, and
    // insertion order is output order.
    Json out = Json::object();
    for (const char* key : {"title", "slug", "start_time", "end_time", "type", "day", "room"}) {
        out[key] = e[key];
    }
    out["seconds_remaining"] = m_impl->eventInfo[*best].startsAt - now;
    out["recorded_video"] = e["recorded_video"];
    out["live_video"] = e["live_video"];
    return out;
}

bool ContentStore::HasEvent(std::string_view slug) const {
    return std::any_of(m_impl->eventInfo.begin(), m_impl->eventInfo.end(),
                       [&](const Impl::EventInfo& e) { return e.slug == slug; });
}

// Describes one event together with the user's link to it, held under pivot. An unknown slug
// throws ContentError, so HasEvent can be asked first. since is copied unchanged into both pivot
// times.
Json ContentStore::ReminderDatum(std::string_view slug, std::int64_t userId, std::string_view since) const {
    for (std::size_t i = 0; i < m_impl->events.size(); ++i) {
        const auto& info = m_impl->eventInfo[i];
        if (info.slug != slug) {
            continue;
        }
        const Json& e = m_impl->events[i];
        // Cannot run off the end, since LoadEvent refused other types. The index counts from zero
        // and the output adds one.
        auto typeIndex = std::find(kEventTypes.begin(), kEventTypes.end(), info.type) - kEventTypes.begin();
        // Events have no creation time of their own, so that of the first exhibitor is used, or an
        // empty string if there are none. The conditional yields a new value, which the reference
        // keeps alive to the end of the block.
        const Json& stamp = m_impl->exhibitors.empty() ? Json("") : m_impl->exhibitors[0]["created_at"];
        Json d = Json::object();
        d["id"] = info.id;
        d["title"] = e["title"];
        d["short_content"] = e["short_content"];
        d["content"] = info.content;
        d["slug"] = e["slug"];
        d["event_type_id"] = typeIndex + 1;
        d["event_day_id"] = info.dayId;
        d["event_room_id"] = info.roomId;
        d["image"] = e["image"];
        d["thumb"] = e["thumb"];
        d["video_path"] = e["recorded_video"];
        d["live_video_path"] = e["live_video"];
        d["status"] = 1;
        d["start_time"] = IsoTime(info.startsAt);
        d["end_time"] = IsoTime(info.endsAt);
        d["created_at"] = stamp;
        d["updated_at"] = stamp;
        Json pivot = Json::object();
        pivot["user_id"] = userId;
        pivot["event_id"] = info.id;
        pivot["created_at"] = since;
        pivot["updated_at"] = since;
        d["pivot"] = std::move(pivot);
        return d;
    }
    throw ContentError("no event " + std::string(slug));
}

Json ContentStore::Exhibitors() const {
    return m_impl->exhibitors;
}

// Returns nullopt for a category that does not exist and an empty array for one without
// exhibitors, so the caller can tell the two apart. A firstExhibitor that is not in the category
// has no effect.
std::optional<Json> ContentStore::CategoryExhibitors(std::string_view category,
                                                     std::string_view firstExhibitor) const {
    bool known = std::any_of(m_impl->categories.begin(), m_impl->categories.end(), [&](const Json& c) {
        return c["slug"].get_ref<const std::string&>() == category;
    });
    if (!known) {
        return std::nullopt;
    }
    Json out = Json::array();
    for (const Json& e : m_impl->exhibitors) {
        if (e["stall"]["stall_category"]["slug"].get_ref<const std::string&>() == category) {
            out.push_back(e);
        }
    }
    if (!firstExhibitor.empty()) {
        auto it = std::find_if(out.begin(), out.end(), [&](const Json& e) {
            return e["slug"].get_ref<const std::string&>() == firstExhibitor;
        });
        // Only this one moves; the others keep their order behind it.
        if (it != out.end() && it != out.begin()) {
            // With a, b, c, d and c asked for, the range a to c turns by one and gives c, a, b, d.
            // A swap would put a behind b.
            std::rotate(out.begin(), it, it + 1);
        }
    }
    return out;
}

std::optional<std::string> ContentStore::ExhibitorCompany(std::string_view slug) const {
    auto it = m_impl->exhibitorBySlug.find(slug);
    if (it == m_impl->exhibitorBySlug.end()) {
        return std::nullopt;
    }
    return m_impl->exhibitors[it->second]["company_name"].get<std::string>();
}

// Returns the company name and the description text, in that order; the exhibitor's "brochure"
// path is not part of it. An unknown slug gives nullopt.
std::optional<std::pair<std::string, std::string>> ContentStore::ExhibitorBrochure(
    std::string_view slug) const {
    auto it = m_impl->exhibitorBySlug.find(slug);
    if (it == m_impl->exhibitorBySlug.end()) {
        return std::nullopt;
    }
    const Json& e = m_impl->exhibitors[it->second];
    return std::make_pair(e["company_name"].get<std::string>(), e["description"].get<std::string>());
}

Json ContentStore::Branding() const {
    return m_impl->branding;
}

Json ContentStore::Countries() const {
    return m_impl->countries;
}

// The pointer refers to the store's own map entry and must not outlive the store. It is null both
// for an unknown code and for a country listed without a flag; the match is case-sensitive, with
// codes in capitals.
const FlagDesign* ContentStore::Flag(std::string_view code) const {
    auto it = m_impl->flags.find(code);
    return it == m_impl->flags.end() ? nullptr : &it->second;
}

// One account per exhibitor, in file order. LoadExhibitors has ensured that the user ids are
// positive and distinct.
std::vector<StaffAccount> ContentStore::Staff() const {
    std::vector<StaffAccount> out;
    for (const Json& e : m_impl->exhibitors) {
        // Visitors chat with the company, so its staff account carries the company's name.
        out.push_back({e["user_id"].get<std::int64_t>(), e["company_name"].get<std::string>(),
                       e["email"].get<std::string>()});
    }
    return out;
}

std::vector<DemoVisitor> ContentStore::Visitors() const {
    return m_impl->visitors;
}

// Walks value recursively and changes it in place. The key decides which strings are addresses, so
// a string standing directly in an array, or as the whole value, is left alone.
void ResolveAddresses(Json& value, std::string_view baseUrl) {
    if (value.is_array()) {
        for (auto& v : value) {
            ResolveAddresses(v, baseUrl);
        }
        return;
    }
    if (!value.is_object()) {
        return;
    }
    for (auto it = value.begin(); it != value.end(); ++it) {
        Json& v = it.value();
        if (v.is_string()) {
            const std::string& s = v.get_ref<const std::string&>();
            bool address =
                std::find(kAddressKeys.begin(), kAddressKeys.end(), it.key()) != kAddressKeys.end();
            // Only a path with a single leading slash is prefixed: "/img/a.png" becomes baseUrl
            // followed by "/img/a.png". "/" alone, "//host/a.png", full addresses and empty
            // strings stay as they are. The two parts are joined unchanged, so a baseUrl ending in
            // a slash gives a double one.
            if (address && s.size() > 1 && s[0] == '/' && s[1] != '/') {
                v = std::string(baseUrl) + s;
            }
        } else if (v.is_structured()) {
            ResolveAddresses(v, baseUrl);
        }
    }
}

}  // namespace Expo::Services::Exhibition
