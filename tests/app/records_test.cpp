// The records' field order is the key order of every JSON text the client writes
// (the session file among them), so it is pinned here.
#include <gtest/gtest.h>

#include <string>

#include "account/ErrorResponse.h"
#include "account/JWTTokensResponse.h"
#include "account/LoginInfo.h"
#include "account/LoginResponse.h"
#include "account/UserInfoResponse.h"
#include "app/AppVersionResponse.h"

namespace {

namespace Json = Expo::Platform::Json;
using namespace Zelvo::Project::Scripts::Auth_Scene;
using Zelvo::Assets::Project::Scripts::Auth_Scene::JWTTokensResponse;
using Zelvo::Project::Scripts::App_Version_Check_Scene::AppVersionResponse;

// Comparing the whole text pins the key order, the default values and the rule that empty fields
// are still written. Adding, removing or moving a field changes the session file's text and fails
// here.
TEST(Records, EmptyRecordsWriteEveryKeyInOrder) {
    EXPECT_EQ(Json::ToJson(LoginInfo()), R"({"userName":"","password":"","autoLogin":false,"authToken":""})");
    EXPECT_EQ(Json::ToJson(ErrorResponse()), R"({"statusCode":0,"message":"","errors":""})");
    EXPECT_EQ(Json::ToJson(ErrorMessageResponse()), R"({"detail":"","message":""})");
    // The two character records aren't interchangeable: this one ends with ornaments and has no
    // beard, while the male one has beard between shoe and glass and no ornaments.
    EXPECT_EQ(
        Json::ToJson(UserInfoResponse().data.femaleCharacterData),
        R"({"hair":0,"shirt":0,"pant":0,"shoe":0,"glass":0,"hat":0,"faceMask":0,"skinTone":0,"ornaments":0})");
    EXPECT_EQ(
        Json::ToJson(UserInfoResponse().data.maleCharacterData),
        R"({"hair":0,"shirt":0,"pant":0,"shoe":0,"beard":0,"glass":0,"hat":0,"faceMask":0,"skinTone":0})");
}

TEST(Records, AnswersParseTheirNestedPayloads) {
    JWTTokensResponse token;
    // The message is an object here instead of text, and that must not fail the parse or disturb
    // the fields after it.
    ASSERT_TRUE(Json::FromJson(
        R"({"statusCode":800200,"message":{"x":1},"data":{"access_token":"t","expires_in":60}})", token));
    EXPECT_EQ(token.statusCode, 800200);
    EXPECT_EQ(token.data.access_token, "t");
    EXPECT_EQ(token.data.expires_in, 60);

    UserInfoResponse profile;
    // Each character carries a single key, so the parse has to accept partial nested records. The
    // beard value of -1 checks that negative numbers keep their sign.
    ASSERT_TRUE(Json::FromJson(
        R"({"statusCode":800200,"data":{"id":7,"name":"Ada","maleCharacterData":{"beard":-1},"femaleCharacterData":{"ornaments":3},"gender":"female"}})",
        profile));
    EXPECT_EQ(profile.data.id, 7);
    EXPECT_EQ(profile.data.maleCharacterData.beard, -1);
    EXPECT_EQ(profile.data.femaleCharacterData.ornaments, 3);
    EXPECT_EQ(profile.data.gender, "female");

    AppVersionResponse version;
    // This answer has no statusCode, and its absence is no parse error.
    ASSERT_TRUE(Json::FromJson(R"({"data":{"android_version":"1.3","android_url":"https://store.test/app"}})",
                               version));
    EXPECT_EQ(version.data.android_version, "1.3");
    EXPECT_EQ(version.data.android_url, "https://store.test/app");

    LoginResponse login;
    // Only the token is checked; the user's login answer nests it under data just as the service
    // token's answer does.
    ASSERT_TRUE(
        Json::FromJson(R"({"statusCode":800200,"data":{"access_token":"u","token_type":"bearer"}})", login));
    EXPECT_EQ(login.data.access_token, "u");
}

}  // namespace
