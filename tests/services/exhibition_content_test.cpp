// The sample exhibition as the client reads it: every content route's keys and
// types, the schedule against the clock, categories, branding, countries, flags
// and the media the records point at.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/hosted_video.h"
#include "service_test_support.h"

using namespace ServiceTests;

namespace {

// Reads the sample exhibition over HTTP as a client would and checks shape, cross references and
// media. GetOk fetches a JSON route with the service token, ExpectKeys compares an object with a
// table of keys and types, and Follow loads an address found in the data to prove that it is
// served here. The schedule depends on the fixture's clock, which starts on 10 March 2025 at 09:00
// Dhaka time. A test that moves the clock past a token's life or restarts the server must take a
// new service token before the next GetOk.
class Content : public ServiceTokenFixture {
protected:
    // Checks the HTTP status and the statusCode in the body, because a refused request can also
    // arrive with status 200. Failures are recorded without ending the test, so the caller goes on
    // with whatever JSON came back. Tests that expect another statusCode call the client directly.
    Json GetOk(const std::string& path) {
        auto r = client->Get(path, Bearer(service));
        EXPECT_EQ(r.status, 200) << path;
        Json j = r.json();
        EXPECT_EQ(j["statusCode"], 800200) << path << ": " << r.body.substr(0, 300);
        return j;
    }
    // Fetches an address the server handed out; it must point at this server.
    Reply Follow(const std::string& url) {
        std::string base = server->BaseUrl();
        // The slash matters: a base that ends in :80 would otherwise accept an address on :8080. A
        // foreign address records a failure and gives an empty Reply, so nothing is fetched from
        // another host.
        if (url.rfind(base + "/", 0) != 0) {
            ADD_FAILURE() << url << " does not start with " << base;
            return {};
        }
        // Sent without a token, so the media and pages must be readable without one.
        return client->Get(url.substr(base.size()));
    }
};

// Str accepts an empty string and NonEmpty does not, which is how the tables below mark a field
// that may stay blank.
enum class K { Str, NonEmpty, Int, Bool, Obj, Arr };

// Keys beyond the table are ignored, so new fields do not break the tests. A failed ASSERT ends
// this helper but not the calling test, and where names the record in the message.
void ExpectKeys(const Json& obj, const std::vector<std::pair<const char*, K>>& keys,
                const std::string& where) {
    ASSERT_TRUE(obj.is_object()) << where;
    for (const auto& [key, kind] : keys) {
        SCOPED_TRACE(where + "." + key);
        // obj is const, so the lookup below cannot add a missing key and needs it to be there.
        ASSERT_TRUE(obj.contains(key));
        const Json& v = obj[key];
        switch (kind) {
            case K::Str:
                EXPECT_TRUE(v.is_string());
                break;
            case K::NonEmpty:
                EXPECT_TRUE(v.is_string() && !v.get<std::string>().empty());
                break;
            case K::Int:
                EXPECT_TRUE(v.is_number_integer());
                break;
            case K::Bool:
                EXPECT_TRUE(v.is_boolean());
                break;
            case K::Obj:
                EXPECT_TRUE(v.is_object());
                break;
            case K::Arr:
                EXPECT_TRUE(v.is_array());
                break;
        }
    }
}

// room, recorded_video and live_video may be blank here; the event test asks for a listed room on
// webinars and a live_video on live queries.
const std::vector<std::pair<const char*, K>> kEventKeys = {{"title", K::NonEmpty},
                                                           {"slug", K::NonEmpty},
                                                           {"thumb", K::NonEmpty},
                                                           {"image", K::NonEmpty},
                                                           {"short_content", K::NonEmpty},
                                                           {"start_time", K::NonEmpty},
                                                           {"end_time", K::NonEmpty},
                                                           {"type", K::NonEmpty},
                                                           {"day", K::NonEmpty},
                                                           {"room", K::Str},
                                                           {"recorded_video", K::Str},
                                                           {"live_video", K::Str},
                                                           {"topics", K::Arr},
                                                           {"speakers", K::Arr}};
const std::vector<std::pair<const char*, K>> kSpeakerKeys = {
    {"name", K::NonEmpty},        {"slug", K::NonEmpty},         {"image", K::NonEmpty},
    {"designation", K::NonEmpty}, {"organization", K::NonEmpty}, {"country", K::NonEmpty},
    {"short_bio", K::NonEmpty},   {"bio", K::NonEmpty}};

struct EventQuery {
    const char* query;
    const char* type;
    bool live;
};

TEST_F(Content, EveryEventListHasTheClientsShape) {
    const EventQuery queries[] = {{"type=special-events", "special-events", false},
                                  {"type=webinars", "webinars", false},
                                  {"type=webinars&live=yes", "webinars", true},
                                  {"type=concert", "concert", false}};
    for (const auto& q : queries) {
        SCOPED_TRACE(q.query);
        Json data = GetOk(std::string("/api/events?") + q.query)["data"];
        ASSERT_TRUE(data["events"].is_array());
        EXPECT_FALSE(data["events"].empty());
        // Filled from the day and room lists first, so that each event can be checked to name a
        // day, and for webinars a room, that the same answer lists.
        std::set<std::string> days, rooms;
        for (const auto& d : data["eventDays"]) {
            ExpectKeys(d, {{"title", K::NonEmpty}, {"slug", K::NonEmpty}, {"date", K::NonEmpty}}, "day");
            days.insert(d["slug"].get<std::string>());
        }
        for (const auto& r : data["eventRooms"]) {
            ExpectKeys(r, {{"title", K::NonEmpty}, {"slug", K::NonEmpty}}, "room");
            rooms.insert(r["slug"].get<std::string>());
        }
        for (const auto& e : data["events"]) {
            std::string where = e.value("slug", "event");
            ExpectKeys(e, kEventKeys, where);
            EXPECT_EQ(e["type"], q.type);
            EXPECT_TRUE(days.count(e["day"].get<std::string>())) << where;
            if (q.live) {
                EXPECT_FALSE(e["live_video"].get<std::string>().empty()) << where;
            }
            if (std::string(q.type) == "webinars") {
                EXPECT_TRUE(rooms.count(e["room"].get<std::string>())) << where;
                EXPECT_FALSE(e["speakers"].empty()) << where;
            }
            for (const auto& t : e["topics"]) {
                ExpectKeys(t, {{"title", K::NonEmpty}, {"slug", K::NonEmpty}}, where + ".topic");
            }
            for (const auto& s : e["speakers"]) {
                ExpectKeys(s, kSpeakerKeys, where + ".speaker");
            }
        }
    }
    auto bad = client->Get("/api/events?type=parties", Bearer(service)).json();
    EXPECT_EQ(bad["statusCode"], 800422);
}

TEST_F(Content, WebinarsRunOverThreeDaysInThreeHallsDatedFromTheStartDay) {
    Json data = GetOk("/api/events?type=webinars")["data"];
    // A set of day and room pairs: several webinars in one slot count once, so 3 days times 3
    // halls give 9.
    std::set<std::pair<std::string, std::string>> slots;
    for (const auto& e : data["events"]) {
        slots.emplace(e["day"], e["room"]);
    }
    EXPECT_EQ(slots.size(), 9u);
    // The server started on 10 March 2025 (Dhaka time); the exhibition opens the next day.
    std::vector<std::string> dates;
    for (const auto& d : data["eventDays"]) {
        dates.push_back(d["date"]);
    }
    EXPECT_EQ(dates, (std::vector<std::string>{"11 March 2025", "12 March 2025", "13 March 2025"}));
    Json live = GetOk("/api/events?type=webinars&live=yes")["data"]["events"];
    // The live filter has to drop something; an ignored parameter would return the full list.
    EXPECT_LT(live.size(), data["events"].size());
}

TEST_F(Content, UpcomingEventCountsDownFromTheClock) {
    Json w = GetOk("/api/upcoming-event?type=webinars")["data"];
    ExpectKeys(w,
               {{"title", K::NonEmpty},
                {"slug", K::NonEmpty},
                {"start_time", K::NonEmpty},
                {"end_time", K::NonEmpty},
                {"type", K::NonEmpty},
                {"day", K::NonEmpty},
                {"room", K::Str},
                {"seconds_remaining", K::Int},
                {"recorded_video", K::Str},
                {"live_video", K::Str}},
               "webinar");
    // 09:00 now; the first webinars start at 10:00 AM the next day.
    EXPECT_EQ(w["seconds_remaining"], 25 * 3600);
    EXPECT_EQ(w["start_time"], "10:00 AM");
    // 34 hours after 09:00 is 19:00 on the next day.
    EXPECT_EQ(GetOk("/api/upcoming-event?type=concert")["data"]["seconds_remaining"], 34 * 3600);

    // At the moment the 10:00 sessions start, the next one is the 12:00 PM slot.
    clock.Advance(25 * 3600);
    // 25 hours outlast the 600 seconds of the service token, so a new one is needed.
    service = ServiceToken();
    Json next = GetOk("/api/upcoming-event?type=webinars")["data"];
    // A session that starts at this very second no longer counts as upcoming, so the countdown
    // runs to 12:00 PM and is 2 hours, not 0.
    EXPECT_EQ(next["seconds_remaining"], 2 * 3600);
    EXPECT_EQ(next["start_time"], "12:00 PM");

    // From 11 March 10:00 this leads to 15 March 10:00, past the last exhibition day on 13 March,
    // so no webinar is left.
    clock.Advance(4 * 24 * 3600);
    service = ServiceToken();
    Json none = client->Get("/api/upcoming-event?type=webinars", Bearer(service)).json();
    EXPECT_EQ(none["statusCode"], 800404);
    EXPECT_EQ(client->Get("/api/upcoming-event", Bearer(service)).json()["statusCode"], 800422);
}

// The stall is only checked to be an object here; kStallKeys and kCategoryKeys cover the two
// levels inside it.
const std::vector<std::pair<const char*, K>> kExhibitorKeys = {{"id", K::Int},
                                                               {"user_id", K::Int},
                                                               {"name", K::NonEmpty},
                                                               {"slug", K::NonEmpty},
                                                               {"company_name", K::NonEmpty},
                                                               {"logo", K::NonEmpty},
                                                               {"phone_number", K::NonEmpty},
                                                               {"email", K::NonEmpty},
                                                               {"location", K::NonEmpty},
                                                               {"banner", K::NonEmpty},
                                                               {"video", K::NonEmpty},
                                                               {"description", K::NonEmpty},
                                                               {"website", K::NonEmpty},
                                                               {"created_at", K::NonEmpty},
                                                               {"updated_at", K::NonEmpty},
                                                               {"stall", K::Obj}};
// The text fields are all NonEmpty, so a sample exhibitor that leaves one image, video or link
// blank fails. The two agent flags have to be JSON booleans, not 0 or 1 or text.
const std::vector<std::pair<const char*, K>> kStallKeys = {{"id", K::Int},
                                                           {"exhibitor_id", K::Int},
                                                           {"stall_category_id", K::Int},
                                                           {"stall_size", K::NonEmpty},
                                                           {"brand_color", K::NonEmpty},
                                                           {"floor_color", K::NonEmpty},
                                                           {"wall_color", K::NonEmpty},
                                                           {"audio_clip", K::NonEmpty},
                                                           {"logo_1", K::NonEmpty},
                                                           {"logo_2", K::NonEmpty},
                                                           {"banner_1", K::NonEmpty},
                                                           {"banner_2", K::NonEmpty},
                                                           {"banner_3", K::NonEmpty},
                                                           {"banner_4", K::NonEmpty},
                                                           {"brochure", K::NonEmpty},
                                                           {"video_1", K::NonEmpty},
                                                           {"video_2", K::NonEmpty},
                                                           {"video_3", K::NonEmpty},
                                                           {"meeting_link", K::NonEmpty},
                                                           {"product_live_link", K::NonEmpty},
                                                           {"agent_gender", K::NonEmpty},
                                                           {"agent_dress", K::NonEmpty},
                                                           {"agent_color_upper", K::NonEmpty},
                                                           {"agent_color_lower", K::NonEmpty},
                                                           {"agent_mask", K::Bool},
                                                           {"agent_sunglass", K::Bool},
                                                           {"created_at", K::NonEmpty},
                                                           {"updated_at", K::NonEmpty},
                                                           {"stall_category", K::Obj}};
// parent_id has to be a number for every category checked, so null for one without a parent would
// fail.
const std::vector<std::pair<const char*, K>> kCategoryKeys = {{"id", K::Int},
                                                              {"title", K::NonEmpty},
                                                              {"slug", K::NonEmpty},
                                                              {"icon_path", K::NonEmpty},
                                                              {"order_index", K::Int},
                                                              {"parent_id", K::Int},
                                                              {"created_at", K::NonEmpty},
                                                              {"updated_at", K::NonEmpty}};

// Slugs shared by the exhibitor and branding tests. Each zone needs stalls in all three sizes and
// its own branding record, and a branding record for a zone not listed here fails as well.
const char* kZones[] = {"made-in-bangladesh", "e-governance", "mobile-software-innovation", "special", "bpo",
                        "start-up-zone",      "e-commerce"};

TEST_F(Content, ExhibitorsFillEveryStallFieldAcrossZonesAndSizes) {
    Json list = GetOk("/api/exhibitors")["data"];
    ASSERT_GE(list.size(), 60u);
    std::map<std::string, std::set<std::string>> sizesByZone;
    std::set<std::string> slugs;
    std::set<std::int64_t> userIds;
    for (const auto& e : list) {
        std::string where = e.value("slug", "exhibitor");
        ExpectKeys(e, kExhibitorKeys, where);
        ExpectKeys(e["stall"], kStallKeys, where + ".stall");
        ExpectKeys(e["stall"]["stall_category"], kCategoryKeys, where + ".stall.stall_category");
        const Json& s = e["stall"];
        // The ids are stored twice, on the record and on its parent or child, and both copies must
        // agree.
        EXPECT_EQ(s["exhibitor_id"], e["id"]);
        EXPECT_EQ(s["stall_category_id"], s["stall_category"]["id"]);
        for (const char* colour :
             {"brand_color", "floor_color", "wall_color", "agent_color_upper", "agent_color_lower"}) {
            std::string c = s[colour];
            // Tests the form alone: seven characters with # in front, as in #1A2B3C.
            EXPECT_TRUE(c.size() == 7 && c[0] == '#') << where << " " << colour << " " << c;
        }
        EXPECT_TRUE(s["agent_gender"] == "male" || s["agent_gender"] == "female");
        EXPECT_TRUE(s["agent_dress"] == "dress1" || s["agent_dress"] == "dress2");
        sizesByZone[s["stall_category"]["slug"]].insert(s["stall_size"]);
        // insert gives false in second when the value was there already, so one pass finds
        // duplicates. The user ids must be unique because the chat directory finds staff by them.
        EXPECT_TRUE(slugs.insert(e["slug"]).second) << "duplicate slug " << where;
        EXPECT_TRUE(userIds.insert(e["user_id"].get<std::int64_t>()).second) << "duplicate user_id " << where;
    }
    for (const char* zone : kZones) {
        // operator[] gives an empty set for a zone without exhibitors, so a missing zone fails the
        // comparison instead of being passed over. Set equality also refuses a size beyond the
        // three.
        EXPECT_EQ(sizesByZone[zone], (std::set<std::string>{"large", "medium", "small"})) << zone;
    }
}

TEST_F(Content, EveryAddressOfAStallIsServedByThisServer) {
    Json e = GetOk("/api/exhibitors")["data"][0];
    const Json& s = e["stall"];
    // One exhibitor stands for the rest: the first one's addresses are paired with the type each
    // must be served as.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {e["logo"], "image/png"},
        {s["logo_1"], "image/png"},
        {s["logo_2"], "image/png"},
        {s["banner_1"], "image/png"},
        {s["banner_4"], "image/png"},
        {s["brochure"], "application/pdf"},
        {s["video_1"], "video/mp4"},
        {s["video_3"], "video/mp4"},
        {s["audio_clip"], "audio/mpeg"},
        {s["meeting_link"], "text/html"},
        {s["product_live_link"], "text/html"},
        {s["stall_category"]["icon_path"], "image/png"},
    };
    for (const auto& [url, type] : expected) {
        SCOPED_TRACE(url);
        Reply r = Follow(url);
        EXPECT_EQ(r.status, 200);
        // Compared as a prefix, so a type with a charset behind it, such as text/html;
        // charset=utf-8, still matches.
        EXPECT_EQ(r.contentType.substr(0, type.size()), type);
        EXPECT_FALSE(r.body.empty());
    }
    Reply pdf = Follow(s["brochure"]);
    EXPECT_EQ(pdf.body.rfind("%PDF-1.4", 0), 0u);
    // The name is searched for in the raw bytes, so the brochure has to hold its text
    // uncompressed.
    EXPECT_NE(pdf.body.find(e["company_name"].get<std::string>()), std::string::npos);
    // %%EOF and the newline are 6 bytes and must be the last ones, so a PDF cut short is noticed.
    EXPECT_EQ(pdf.body.substr(pdf.body.size() - 6), "%%EOF\n");
    EXPECT_NE(Follow(s["meeting_link"]).body.find(e["company_name"].get<std::string>()), std::string::npos);
    EXPECT_NE(Follow(e["website"]).body.find("<title>"), std::string::npos);
}

TEST_F(Content, MediaRoutesRefuseNamesOutsideTheirFolders) {
    // %2F is an encoded slash, so the first name would climb two folders if it were decoded and
    // used as a path. The others are a dot file, an empty name and names that do not exist. No
    // token is sent, and the expected answer is a plain 404.
    for (const char* path :
         {"/media/video/..%2F..%2Fexhibitors.json", "/media/video/.hidden", "/media/audio/",
          "/media/brochures/unknown-company.pdf", "/media/art/unknown-kind/x.png",
          "/pages/meeting/unknown-company", "/pages/site/unknown-company", "/media/profile-pictures/nothing.png"}) {
        EXPECT_EQ(client->Get(path).status, 404) << path;
    }
}

TEST_F(Content, TheSampleChaptersHaveWatchPagesThatNameAPlayableStream) {
    // Chapters 1 to 4 exist; 0 and 5, just outside the range, and an empty name are tried below.
    for (int chapter = 1; chapter <= 4; ++chapter) {
        const std::string page = "/watch/memorial-chapter-" + std::to_string(chapter);
        Reply r = client->Get(page);
        ASSERT_EQ(r.status, 200) << page;
        // The platform's own reader gets the page address and its HTML and must find a stream in
        // it, so the page markup and that reader are tested together.
        const auto stream = Expo::Platform::HostedVideoStreamOf(server->BaseUrl() + page, r.body);
        ASSERT_TRUE(stream.has_value()) << r.body;
        Reply video = Follow(*stream);
        EXPECT_EQ(video.status, 200);
        EXPECT_EQ(video.contentType.substr(0, 9), "video/mp4");
    }
    for (const char* page : {"/watch/memorial-chapter-0", "/watch/memorial-chapter-5", "/watch/"}) {
        EXPECT_EQ(client->Get(page).status, 404) << page;
    }
}

TEST_F(Content, ACategoryListsItsExhibitorsAndPutsTheSearchedOneFirst) {
    Json all = GetOk("/api/exhibitor-category/bpo")["data"];
    ASSERT_GE(all.size(), 3u);
    for (const auto& e : all) {
        EXPECT_EQ(e["stall"]["stall_category"]["slug"], "bpo");
    }
    // The third one is searched because it has to move: from a, b, c, d the answer must become c,
    // a, b, d.
    std::string third = all[2]["slug"];
    Json searched = GetOk("/api/exhibitor-category/bpo?exhibitor=" + third)["data"];
    ASSERT_EQ(searched.size(), all.size());
    EXPECT_EQ(searched[0]["slug"], third);
    // The others keep their order behind it.
    EXPECT_EQ(searched[1]["slug"], all[0]["slug"]);
    EXPECT_EQ(searched[2]["slug"], all[1]["slug"]);
    EXPECT_EQ(searched[3]["slug"], all[3]["slug"]);
    // An exhibitor of another category, or none at all, leaves the order alone.
    EXPECT_EQ(GetOk("/api/exhibitor-category/bpo?exhibitor=tech-valley-ltd")["data"], all);
    EXPECT_EQ(GetOk("/api/exhibitor-category/bpo?exhibitor=")["data"], all);

    // A known category without exhibitors is a success with an empty list, while an unknown one
    // gives 800404. Its data is still an array, so the type a client reads stays the same.
    Json memorial = GetOk("/api/exhibitor-category/tovan-zone")["data"];
    EXPECT_TRUE(memorial.is_array() && memorial.empty());
    Json unknown = client->Get("/api/exhibitor-category/space-zone", Bearer(service)).json();
    EXPECT_EQ(unknown["statusCode"], 800404);
    EXPECT_TRUE(unknown["data"].is_array());
}

TEST_F(Content, BrandingCoversEveryZoneTheExteriorAndTheMemorialCorner) {
    Json data = GetOk("/api/branding-assets")["data"];
    std::set<std::string> zones;
    for (const auto& z : data["zones"]) {
        ExpectKeys(z,
                   {{"title", K::NonEmpty},
                    {"slug", K::NonEmpty},
                    {"branding_image_1", K::NonEmpty},
                    {"branding_image_2", K::NonEmpty},
                    {"branding_image_3", K::NonEmpty},
                    {"branding_image_4", K::NonEmpty},
                    {"branding_image_5", K::NonEmpty}},
                   "zone");
        zones.insert(z["slug"].get<std::string>());
    }
    EXPECT_EQ(zones, std::set<std::string>(std::begin(kZones), std::end(kZones)));
    ExpectKeys(data["exterior"],
               {{"branding_image_1", K::NonEmpty},
                {"branding_image_2", K::NonEmpty},
                {"branding_image_3", K::NonEmpty},
                {"branding_image_4", K::NonEmpty}},
               "exterior");
    ExpectKeys(data["tovan_corner"],
               {{"branding_image_1", K::NonEmpty},
                {"branding_image_2", K::NonEmpty},
                {"branding_image_3", K::NonEmpty}},
               "tovan_corner");
    Reply picture = Follow(data["exterior"]["branding_image_1"]);
    EXPECT_EQ(picture.status, 200);
    // A PNG file begins with the byte 0x89 and then these three letters, so the check starts at 1.
    EXPECT_EQ(picture.body.substr(1, 3), "PNG");
}

TEST_F(Content, CountriesCarryRealDiallingCodesAndFlags) {
    Json list = GetOk("/api/countries")["data"];
    std::map<std::string, std::string> dial;
    for (const auto& c : list) {
        ExpectKeys(c, {{"code", K::NonEmpty}, {"name", K::NonEmpty}, {"dial_code", K::NonEmpty}}, "country");
        EXPECT_EQ(c["code"].get<std::string>().size(), 2u);
        EXPECT_EQ(c["dial_code"].get<std::string>()[0], '+');
        // emplace does not overwrite, so second is false when a country code occurs twice. Two
        // countries may share a dialling code, which is why the map is keyed by the country code.
        EXPECT_TRUE(dial.emplace(c["code"], c["dial_code"]).second) << c["code"];
    }
    // A country missing from the list would read as an empty string here and fail the comparison.
    EXPECT_EQ(dial["BD"], "+880");
    EXPECT_EQ(dial["IN"], "+91");
    EXPECT_EQ(dial["GB"], "+44");
    EXPECT_EQ(dial["US"], "+1");
    EXPECT_EQ(list[0]["code"], "BD");
}

TEST_F(Content, FlagImagesAreSmallPngsPerCountryCode) {
    auto size = [](const std::string& png) {
        // Joins four bytes with the highest first, as PNG stores its numbers: 00 00 00 20 in hex
        // gives 32. The casts keep a byte of 0x80 or more from turning negative where char is
        // signed.
        auto be32 = [&](std::size_t at) {
            return (static_cast<unsigned char>(png[at]) << 24) |
                   (static_cast<unsigned char>(png[at + 1]) << 16) |
                   (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
        };
        // 8 bytes of signature, 4 of chunk length and 4 of chunk name come first, which puts the
        // width at 16 and the height at 20.
        return std::make_pair(be32(16), be32(20));  // IHDR width and height
    };
    Reply bd = client->Get("/BD/flat/32.png");
    ASSERT_EQ(bd.status, 200);
    EXPECT_EQ(bd.contentType, "image/png");
    // size reads bytes 16 to 23, so a shorter body must stop the test first.
    ASSERT_GT(bd.body.size(), 24u);
    EXPECT_EQ(bd.body.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(size(bd.body), std::make_pair(32, 32));
    EXPECT_EQ(size(client->Get("/JP/flat/64.png").body), std::make_pair(64, 64));
    EXPECT_EQ(client->Get("/bd/flat/32.png").body, bd.body);
    EXPECT_NE(client->Get("/IN/flat/32.png").body, bd.body);
    // An unknown country and a size that is not offered are refused and not replaced with a
    // default image.
    EXPECT_EQ(client->Get("/ZZ/flat/32.png").status, 404);
    EXPECT_EQ(client->Get("/BD/flat/33.png").status, 404);
}

TEST_F(Content, TheVersionAnswerIsASetting) {
    Json v = GetOk("/api/current-app-version")["data"];
    for (const char* key : {"desktop_version", "desktop_url", "mac_version", "mac_url", "android_version",
                            "android_url", "ios_version", "ios_url"}) {
        EXPECT_TRUE(v[key].is_string()) << key;
    }
    EXPECT_EQ(v["android_version"], "1.0");
    EXPECT_EQ(Follow(v["android_url"]).status, 200);

    // Changed settings are passed in through a restart of the server, after which the service
    // token is taken again.
    auto settings = TestSettings();
    settings.appVersion.androidVersion = "2.5";
    settings.appVersion.androidUrl = "https://store.example.org/expo";
    Restart(settings);
    service = ServiceToken();
    Json changed = GetOk("/api/current-app-version")["data"];
    EXPECT_EQ(changed["android_version"], "2.5");
    // An absolute address from the settings comes back as written, without the server's base in
    // front.
    EXPECT_EQ(changed["android_url"], "https://store.example.org/expo");
}

TEST_F(Content, RelativeAddressesFollowThePublicBaseUrlWhenOneIsSet) {
    auto settings = TestSettings();
    // The host name is never looked up: the test compares how the addresses begin and does not
    // fetch them.
    settings.publicBaseUrl = "http://expo.test:8080";
    Restart(settings);
    service = ServiceToken();
    Json e = GetOk("/api/exhibitors")["data"][0];
    EXPECT_EQ(e["logo"].get<std::string>().rfind("http://expo.test:8080/media/art/logo/", 0), 0u);
    EXPECT_EQ(e["website"].get<std::string>().rfind("http://expo.test:8080/pages/site/", 0), 0u);
}

}  // namespace
