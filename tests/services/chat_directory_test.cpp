// The chat backend's view of users over the shared store: who a token belongs
// to, and the exhibitors' staff listed under their exhibitor's user id.
#include <gtest/gtest.h>

#include "exhibition/media.h"
#include "service_test_support.h"

using namespace ServiceTests;

namespace {

// Signs users in over HTTP and then asks the server's directory object who a token or a user id
// belongs to, so both routes must give one picture of the same user. The tests move the fixture's
// clock to let a token expire, and compare staff entries with the exhibitors the API lists.
class Directory : public ExhibitionFixture {};

TEST_F(Directory, AUsersOwnTokenResolvesToThatUserOnly) {
    auto directory = server->Directory();
    std::string user = SignInByPhone(kDemoDial, kDemoPhone);
    auto me = directory.resolveToken(user);
    ASSERT_TRUE(me.has_value());
    EXPECT_EQ(me->name, "Demo Visitor");
    EXPECT_EQ(me->email, "visitor@expo.example.com");
    EXPECT_FALSE(me->staff);
    EXPECT_EQ(me->profilePicture, "");
    EXPECT_EQ(directory.findUser(me->userId)->name, "Demo Visitor");

    // A service token is valid for the API but stands for no user, so it resolves to nothing, as
    // an empty or unknown one does.
    EXPECT_FALSE(directory.resolveToken(ServiceToken()).has_value());
    EXPECT_FALSE(directory.resolveToken("").has_value());
    EXPECT_FALSE(directory.resolveToken("unknown").has_value());
    // An hour is the whole lifetime of a user token, so it has just run out here.
    clock.Advance(3600);
    EXPECT_FALSE(directory.resolveToken(user).has_value());
}

TEST_F(Directory, StaffCarryTheirExhibitorsUserIdAndName) {
    auto directory = server->Directory();
    Json exhibitors = client->Get("/api/exhibitors", Bearer(ServiceToken())).json()["data"];
    auto users = directory.listUsers();
    ASSERT_GE(users.size(), exhibitors.size());
    for (std::size_t i = 1; i < users.size(); ++i) {
        // Strictly rising ids prove the order and rule out duplicates in one check.
        EXPECT_LT(users[i - 1].userId, users[i].userId);
    }
    for (const auto& e : exhibitors) {
        auto staff = directory.findUser(e["user_id"].get<std::int64_t>());
        ASSERT_TRUE(staff.has_value()) << e["slug"];
        EXPECT_TRUE(staff->staff);
        EXPECT_EQ(staff->name, e["company_name"]);
        EXPECT_EQ(staff->email, e["email"]);
    }
    EXPECT_FALSE(directory.findUser(999999).has_value());
}

TEST_F(Directory, AProfilePictureAppearsAsAnAddressOnThisServer) {
    auto directory = server->Directory();
    std::string user = SignInByPhone(kDemoDial, kDemoPhone);
    std::string png = Expo::Services::Exhibition::EncodePng(1, 1, {1, 2, 3, 255});
    client->PostFile("/api/account/profile/update", "profile_picture", "userImage/png", "image/png", png,
                     Bearer(user));
    std::string url = directory.resolveToken(user)->profilePicture;
    EXPECT_EQ(url.rfind(server->BaseUrl() + "/media/profile-pictures/", 0), 0u) << url;
    // The client takes paths, so the base address is cut off before the picture is fetched; the
    // bytes must come back unchanged.
    EXPECT_EQ(client->Get(url.substr(server->BaseUrl().size())).body, png);
}

}  // namespace
