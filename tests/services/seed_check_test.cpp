// The seed is checked at start: a seed that would give the client a wrong key,
// type or reference stops the server with a message naming the place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "exhibition/content.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using Expo::Services::Exhibition::ContentError;
using Expo::Services::Exhibition::ContentStore;

const std::string kSeed = std::string(EXPO_DATA_DIR) + "/exhibition";

// A missing or empty file gives an empty text, which the parser rejects with an exception, so a
// wrong path cannot pass as an empty seed.
Json Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return Json::parse(s.str());
}

// The stream is a temporary that closes at the end of the statement, so the text is on disk before
// a ContentStore reads it.
void Write(const fs::path& p, const Json& j) {
    std::ofstream(p) << j.dump(2);
}

// A copy of the seed's JSON files in a fresh folder, removed afterwards.
class SeedCopy : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // The process id and the test name keep parallel runs apart. A parameterised test's name
        // contains a slash, as in "AreRefusedWithTheirPlace/typo_key", so the path can be two
        // levels deep and create_directories has to make both.
        dir = fs::temp_directory_path() / ("seed-check-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left, since copy_file
        // throws when its target already exists.
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const auto& entry : fs::directory_iterator(kSeed)) {
            if (entry.path().extension() == ".json") {
                fs::copy_file(entry.path(), dir / entry.path().filename());
            }
        }
    }
    void TearDown() override { fs::remove_all(dir); }
    // Reads the copied file, lets the caller change the parsed value in place and writes it back.
    // The result is always well-formed JSON, so this can break the content of a file but not its
    // syntax.
    void Edit(const std::string& file, const std::function<void(Json&)>& change) {
        Json j = Read(dir / file);
        change(j);
        Write(dir / file, j);
    }
    // Building the store is what runs the checks. A ContentError becomes its text and an empty
    // result means the seed was accepted; an exception of another type passes through and fails
    // the test.
    std::string LoadError() {
        try {
            ContentStore store(dir.string(), 0, 360);
        } catch (const ContentError& e) {
            return e.what();
        }
        return "";
    }
};

// The baseline for the cases below: since the unedited copy loads without an error, an error after
// an edit comes from that edit.
TEST_F(SeedCopy, TheCommittedSeedPassesTheChecks) {
    EXPECT_EQ(LoadError(), "");
}

struct BadSeed {
    const char* name;
    const char* file;
    std::function<void(Json&)> change;
    const char* message;  // part of the expected error
};

// Each case gets its own SetUp() and so an unedited copy of the seed, which keeps one case's edit
// out of the next.
class BadSeeds : public SeedCopy, public ::testing::WithParamInterface<BadSeed> {};

TEST_P(BadSeeds, AreRefusedWithTheirPlace) {
    const BadSeed& bad = GetParam();
    Edit(bad.file, bad.change);
    std::string error = LoadError();
    // An accepted seed gives an empty text, in which no message is found, so it fails here just
    // like a wrong message does.
    EXPECT_NE(error.find(bad.message), std::string::npos) << "got: \"" << error << "\"";
}

// The edits address entries by position, so the seed needs at least six exhibitors, seven events
// and three branding zones. A position past the end would be filled up with nulls by the JSON
// library, and the case would then test something else. In "duplicate_slug" entry 5 takes the slug
// of entry 4 and the error names the later one, [5]. In "event_ends_first" the end equals the
// start, so an event of no length is refused too. "not_json" leaves a valid JSON string of the
// wrong shape.
INSTANTIATE_TEST_SUITE_P(
    Seed, BadSeeds,
    ::testing::Values(
        BadSeed{"missing_stall_key", "exhibitors.json", [](Json& j) { j[3]["stall"].erase("brand_color"); },
                "exhibitors.json[3].stall: key \"brand_color\" is missing"},
        BadSeed{"empty_brochure", "exhibitors.json", [](Json& j) { j[0]["stall"]["brochure"] = ""; },
                "key \"brochure\" must be a non-empty string"},
        BadSeed{"colour_name", "exhibitors.json", [](Json& j) { j[1]["stall"]["wall_color"] = "blue"; },
                "key \"wall_color\" must be an HTML colour"},
        BadSeed{"mask_as_text", "exhibitors.json", [](Json& j) { j[2]["stall"]["agent_mask"] = "yes"; },
                "key \"agent_mask\" must be true or false"},
        BadSeed{"unknown_size", "exhibitors.json", [](Json& j) { j[0]["stall"]["stall_size"] = "huge"; },
                "stall_size must be large, medium or small"},
        BadSeed{"missing_category", "exhibitors.json",
                [](Json& j) { j[0]["stall"]["stall_category_id"] = 99; },
                "stall_category_id names no category"},
        BadSeed{"duplicate_slug", "exhibitors.json", [](Json& j) { j[5]["slug"] = j[4]["slug"]; },
                "exhibitors.json[5]: duplicate"},
        BadSeed{"typo_key", "exhibitors.json", [](Json& j) { j[0]["compnay_name"] = "x"; },
                "unknown key \"compnay_name\""},
        BadSeed{"event_day", "events.json", [](Json& j) { j["events"][0]["day"] = "day-9"; },
                "day names no day"},
        BadSeed{"event_room", "events.json", [](Json& j) { j["events"][6]["room"] = "attic"; },
                "room names no room"},
        BadSeed{"event_clock", "events.json", [](Json& j) { j["events"][0]["start_time"] = "13:00 PM"; },
                "start_time and end_time must read like"},
        BadSeed{"event_ends_first", "events.json",
                [](Json& j) { j["events"][0]["end_time"] = j["events"][0]["start_time"]; },
                "end after start"},
        BadSeed{"event_type", "events.json", [](Json& j) { j["events"][0]["type"] = "party"; },
                "type must be special-events, webinars or concert"},
        BadSeed{"speaker_key", "events.json", [](Json& j) { j["events"][4]["speakers"][0].erase("bio"); },
                "speakers[0]: key \"bio\" is missing"},
        BadSeed{"dial_code", "countries.json", [](Json& j) { j[0]["dial_code"] = "880"; },
                "countries.json[0]: code must be two capital letters"},
        BadSeed{"flag_colour", "countries.json", [](Json& j) { j[0]["flag"]["colors"][0] = "green"; },
                "flag colours must be"},
        BadSeed{"branding_image", "branding.json", [](Json& j) { j["zones"][2].erase("branding_image_5"); },
                "branding.json zones[2]: branding_image_5"},
        BadSeed{"not_json", "categories.json", [](Json& j) { j = "oops"; }, "categories.json must be"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SeedCopy, AFileThatIsNotJsonIsNamed) {
    // Written as raw text because Edit() and Write() can only produce valid JSON.
    std::ofstream(dir / "events.json") << "{ not json";
    EXPECT_NE(LoadError().find("events.json is not valid JSON"), std::string::npos);
    // The same folder then serves for the second failure: a file that is absent is reported as
    // unreadable, not as bad JSON.
    fs::remove(dir / "events.json");
    EXPECT_NE(LoadError().find("cannot read"), std::string::npos);
}

}  // namespace
