// The signed-in user's profile: its record, the avatar records round trip,
// token refresh and the profile picture.
#include <gtest/gtest.h>

#include "exhibition/media.h"
#include "service_test_support.h"

using namespace ServiceTests;

namespace {

// Drives the account routes over HTTP as one signed-in visitor. SetUp lets the base fixture start
// first, then stores the visitor's access token in user, and the account requests send that token.
// Most tests follow one path: change something through Upload or a picture upload, then call Me()
// and compare what the server now reports. Refusals are mostly read from the statusCode inside the
// JSON body, not from the HTTP status.
class Profile : public ExhibitionFixture {
protected:
    std::string user;
    void SetUp() override {
        ExhibitionFixture::SetUp();
        user = SignInByPhone(kDemoDial, kDemoPhone);
    }
    // A wrong HTTP status is recorded as a failure but does not stop the test, so the caller still
    // gets the body to compare.
    Json Me() {
        auto r = client->PostEmpty("/api/auth/me", Bearer(user));
        EXPECT_EQ(r.status, 200);
        return r.json();
    }
    // Returns just the body and leaves the HTTP status unchecked, so that callers can expect
    // 800200 or 800422 from the same helper.
    Json Upload(const Fields& fields) {
        return client->PostForm("/api/account/updateCharacterData", fields, Bearer(user)).json();
    }
};

// The order is part of the expectation, because these lists are compared with Keys() element by
// element. The two records differ in one key each: beard is found only here, ornaments only in the
// female list.
const char* kMaleOrder[] = {"hair", "shirt", "pant", "shoe", "beard", "glass", "hat", "faceMask", "skinTone"};
const char* kFemaleOrder[] = {"hair", "shirt",    "pant",     "shoe",     "glass",
                              "hat",  "faceMask", "skinTone", "ornaments"};

// Gives the keys in iteration order, not sorted. If the JSON type sorted its keys, "beard" would
// come before "hair" and the order checks would fail.
std::vector<std::string> Keys(const Json& object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) {
        keys.push_back(it.key());
    }
    return keys;
}

TEST_F(Profile, TheProfileCarriesEveryFieldWithItsType) {
    Json me = Me();
    EXPECT_EQ(me["statusCode"], 800200);
    // d refers into me, so the answer has to stay in a named variable for as long as d is used.
    const Json& d = me["data"];
    EXPECT_TRUE(d["id"].is_number_integer());
    EXPECT_EQ(d["name"], "Demo Visitor");
    EXPECT_EQ(d["phone_number"], "+8801711000000");
    EXPECT_EQ(d["email"], "visitor@expo.example.com");
    EXPECT_TRUE(d["characterData"].is_object());
    EXPECT_TRUE(d["characterData"]["isMale"].is_boolean());
    EXPECT_EQ(d["profile_picture"], "");  // none uploaded yet
    EXPECT_EQ(d["gender"], "male");
    EXPECT_EQ(d["age"], 29);
    EXPECT_TRUE(d["registered_at"].is_string());
    // Before any upload both avatar records are all zeros, keys in the client's order.
    EXPECT_EQ(Keys(d["maleCharacterData"]),
              std::vector<std::string>(std::begin(kMaleOrder), std::end(kMaleOrder)));
    EXPECT_EQ(Keys(d["femaleCharacterData"]),
              std::vector<std::string>(std::begin(kFemaleOrder), std::end(kFemaleOrder)));
    for (const auto& [k, v] : d["maleCharacterData"].items()) {
        EXPECT_EQ(v, 0) << k;
    }
}

TEST_F(Profile, AvatarRecordsComeBackAsNestedObjects) {
    std::string male =
        R"({"hair":3,"shirt":1,"pant":2,"shoe":0,"beard":-1,"glass":4,"hat":-1,"faceMask":0,"skinTone":2})";
    std::string female =
        R"({"hair":5,"shirt":2,"pant":1,"shoe":3,"glass":-1,"hat":0,"faceMask":1,"skinTone":4,"ornaments":2})";
    Json up = Upload({{"maleCharacterData", male}, {"femaleCharacterData", female}});
    EXPECT_EQ(up["statusCode"], 800200) << up.dump();
    // Copied by value on purpose of lifetime: Me() returns a temporary, and a reference into it
    // would dangle after this line.
    Json d = Me()["data"];
    EXPECT_EQ(d["maleCharacterData"], Json::parse(male));
    EXPECT_EQ(d["femaleCharacterData"], Json::parse(female));
    EXPECT_EQ(Keys(d["femaleCharacterData"]),
              std::vector<std::string>(std::begin(kFemaleOrder), std::end(kFemaleOrder)));
}

TEST_F(Profile, AvatarRecordsAreNormalisedLikeTheClientReadsThem) {
    // Missing keys read as 0, unknown keys are dropped, key order is the record's.
    Json up = Upload({{"maleCharacterData", R"({"skinTone":2,"hair":1,"wings":7})"},
                      {"femaleCharacterData", R"({"ornaments":3})"}});
    ASSERT_EQ(up["statusCode"], 800200);
    // The comparison below is on dumped text, so it pins order as well as values: skinTone was
    // sent first but comes out last, hair keeps 1, the seven keys not sent read 0 and wings is
    // gone.
    Json d = Me()["data"];
    EXPECT_EQ(
        d["maleCharacterData"].dump(),
        R"({"hair":1,"shirt":0,"pant":0,"shoe":0,"beard":0,"glass":0,"hat":0,"faceMask":0,"skinTone":2})");
    EXPECT_EQ(d["femaleCharacterData"]["ornaments"], 3);
    EXPECT_FALSE(d["femaleCharacterData"].contains("beard"));
}

TEST_F(Profile, ABadAvatarUploadChangesNothing) {
    std::string good = R"({"hair":2})";
    // Both records start with hair 2, so a refused upload that still wrote either one would show
    // at the end.
    ASSERT_EQ(Upload({{"maleCharacterData", good}, {"femaleCharacterData", good}})["statusCode"], 800200);
    // The first case pairs a valid male record with an unreadable female one: hair must not become
    // 9, so an upload is stored whole or not at all. The others are an array, a number in quotes,
    // a fraction, 4294967296 (2 to the 32nd, which would wrap to 0 in 32 bits) and a form with
    // neither field.
    const std::vector<Fields> bad = {
        {{"maleCharacterData", R"({"hair":9})"}, {"femaleCharacterData", "not json"}},
        {{"maleCharacterData", R"([1,2,3])"}, {"femaleCharacterData", good}},
        {{"maleCharacterData", R"({"hair":"3"})"}, {"femaleCharacterData", good}},
        {{"maleCharacterData", R"({"hair":1.5})"}, {"femaleCharacterData", good}},
        {{"maleCharacterData", R"({"hair":4294967296})"}, {"femaleCharacterData", good}},
        {},
    };
    for (const auto& fields : bad) {
        EXPECT_EQ(Upload(fields)["statusCode"], 800422);
    }
    Json d = Me()["data"];
    EXPECT_EQ(d["maleCharacterData"]["hair"], 2);
    EXPECT_EQ(d["femaleCharacterData"]["hair"], 2);
}

// A record left out of the form is kept, unlike a key left out of a sent record, which is reset to
// 0. Here the male hat goes from 5 to 7 while the female hat stays 6.
TEST_F(Profile, OneRecordAloneKeepsTheOther) {
    ASSERT_EQ(Upload({{"maleCharacterData", R"({"hat":5})"},
                      {"femaleCharacterData", R"({"hat":6})"}})["statusCode"],
              800200);
    ASSERT_EQ(Upload({{"maleCharacterData", R"({"hat":7})"}})["statusCode"], 800200);
    Json d = Me()["data"];
    EXPECT_EQ(d["maleCharacterData"]["hat"], 7);
    EXPECT_EQ(d["femaleCharacterData"]["hat"], 6);
}

TEST_F(Profile, RefreshExchangesTheTokenForANewOne) {
    auto r = client->PostEmpty("/api/auth/refresh", Bearer(user));
    ASSERT_EQ(r.status, 200);
    Json j = r.json();
    EXPECT_EQ(j["statusCode"], 800200);
    std::string fresh = j["data"]["access_token"];
    EXPECT_NE(fresh, user);
    EXPECT_EQ(j["data"]["token_type"], "Bearer");
    // The exchange ends the old token at once, and that shows as HTTP status 401 rather than as a
    // code in the body. From here on user holds a dead token, so the remaining request uses fresh.
    EXPECT_EQ(client->PostEmpty("/api/auth/me", Bearer(user)).status, 401);
    EXPECT_EQ(client->PostEmpty("/api/auth/me", Bearer(fresh)).status, 200);
    // The new token lives its own full lifetime.
    clock.Advance(3599);
    EXPECT_EQ(client->PostEmpty("/api/auth/me", Bearer(fresh)).status, 200);
}

TEST_F(Profile, AnUploadedPictureIsServedBackByItsUrl) {
    // Width 4 times height 4 times 4 bytes per pixel gives 64 bytes, all set to 200.
    std::vector<unsigned char> pixels(4 * 4 * 4, 200);
    std::string png = Expo::Services::Exhibition::EncodePng(4, 4, pixels);
    Json up = client
                  ->PostFile("/api/account/profile/update", "profile_picture", "userImage/png", "image/png",
                             png, Bearer(user))
                  .json();
    ASSERT_EQ(up["statusCode"], 800200) << up.dump();
    std::string url = Me()["data"]["profile_picture"];
    EXPECT_EQ(url, up["data"]["profile_picture"]);
    std::string base = server->BaseUrl();
    // rfind with position 0 matches only at the start, so this is a prefix test. It must stop the
    // test on failure, because the next line cuts off base.size() characters and would otherwise
    // request a meaningless path. The slash is tested but not cut, so the path keeps its leading
    // slash.
    ASSERT_EQ(url.rfind(base + "/", 0), 0u) << url;
    auto picture = client->Get(url.substr(base.size()));
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.contentType, "image/png");
    EXPECT_EQ(picture.body, png);
}

TEST_F(Profile, AJpegInAPartWithoutFileNameIsAcceptedToo) {
    // Only the four opening bytes are those of a JPEG; plain text follows. Acceptance therefore
    // cannot depend on decoding the whole picture.
    std::string jpeg = std::string("\xff\xd8\xff\xe0", 4) + "rest of a JPEG";
    Json up =
        client
            ->PostFile("/api/account/profile/update", "profile_picture", "", "image/jpeg", jpeg, Bearer(user))
            .json();
    ASSERT_EQ(up["statusCode"], 800200) << up.dump();
    std::string url = up["data"]["profile_picture"];
    // No file name was sent, so the extension has to come from somewhere else. The last check
    // below removes these same four characters and puts ".png" in their place.
    EXPECT_EQ(url.substr(url.size() - 4), ".jpg");
    auto picture = client->Get(url.substr(server->BaseUrl().size()));
    EXPECT_EQ(picture.contentType, "image/jpeg");
    EXPECT_EQ(picture.body, jpeg);
    // The same picture under the other extension is not there.
    EXPECT_EQ(
        client->Get(url.substr(server->BaseUrl().size(), url.size() - server->BaseUrl().size() - 4) + ".png")
            .status,
        404);
}

TEST_F(Profile, APictureUploadThatIsNoImageIsRefused) {
    // All three are declared as image/png, so the declared type alone must not be enough. The
    // second has the PNG signature and fails for its field name, the third has the right field but
    // no bytes.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"profile_picture", "plain text, not a picture"},
        {"picture", "\x89PNG\r\n\x1a\nrest"},  // wrong field name
        {"profile_picture", ""},
    };
    for (const auto& [field, content] : cases) {
        Json j = client
                     ->PostFile("/api/account/profile/update", field, "userImage/png", "image/png", content,
                                Bearer(user))
                     .json();
        EXPECT_EQ(j["statusCode"], 800422) << field;
    }
    // Checked after all the cases: none of the refused uploads may have set a picture.
    EXPECT_EQ(Me()["data"]["profile_picture"], "");
}

}  // namespace
