/*
 * Runs CompareVersions on a table of server and app versions and checks which of three answers
 * comes back. The server version is the first argument, so swapping the two turns ServerNewer into
 * NotNewer. Equal versions and an older server share one answer, while text that is no version on
 * either side gives Unreadable, which callers have to handle apart from the other two.
 */
#include "app/VersionComparison.h"

#include <gtest/gtest.h>

#include <string>
#include "support/case_name.h"

namespace {

using namespace Zelvo::Project::Scripts::App_Version_Check_Scene;

struct Case {
    std::string server;
    std::string app;
    VersionComparison expected;
};

class CompareVersionsTest : public testing::TestWithParam<Case> {};

TEST_P(CompareVersionsTest, Decides) {
    const Case& c = GetParam();
    // Both inputs are printed on failure, because the generated test name may not show their exact
    // punctuation.
    EXPECT_EQ(CompareVersions(c.server, c.app), c.expected) << "server " << c.server << " app " << c.app;
}

// The pair "1.10" and "1.9" shows the rule for components: the first ones are equal, then 10 is
// greater than 9, so the server is newer, although 1.10 is less than 1.9 as a decimal fraction.
INSTANTIATE_TEST_SUITE_P(
    Table, CompareVersionsTest,
    testing::Values(
        Case{"1.2", "1.1", VersionComparison::ServerNewer}, Case{"1.2", "1.2", VersionComparison::NotNewer},
        Case{"1.1", "1.2", VersionComparison::NotNewer},
        // Components are numbers, not decimal fractions.
        Case{"1.10", "1.9", VersionComparison::ServerNewer}, Case{"1.9", "1.10", VersionComparison::NotNewer},
        Case{"2", "1.99", VersionComparison::ServerNewer},
        // Missing components count as 0; leading zeros do not matter.
        Case{"1.2.0", "1.2", VersionComparison::NotNewer},
        Case{"1.2.1", "1.2", VersionComparison::ServerNewer},
        Case{"1.02", "1.2", VersionComparison::NotNewer},
        // Beyond 64-bit range still compares by value.
        Case{"1.100000000000000000000", "1.99999999999999999999", VersionComparison::ServerNewer},
        // Not versions, on either side.
        Case{"", "1.2", VersionComparison::Unreadable}, Case{"1.2", "", VersionComparison::Unreadable},
        Case{"1.2.x", "1.1", VersionComparison::Unreadable},
        Case{"1..2", "1.1", VersionComparison::Unreadable},
        Case{"1.2.", "1.1", VersionComparison::Unreadable}, Case{".1", "1.1", VersionComparison::Unreadable},
        Case{"v1.2", "1.1", VersionComparison::Unreadable},
        Case{" 1.2", "1.1", VersionComparison::Unreadable},
        Case{"-1.2", "1.1", VersionComparison::Unreadable},
        Case{"1.2", "1,1", VersionComparison::Unreadable}),
    [](const auto& info) {
        // The version texts hold dots, spaces and commas, which gtest does not allow in test
        // names, so they go through CaseName together with the index.
        return TestSupport::CaseName(info.param.server + " vs " + info.param.app, info.index);
    });

}  // namespace
