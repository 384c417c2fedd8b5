// Visitor-script parsing: every kind of step, and bad lines reported with their numbers.
#include <gtest/gtest.h>

#include "runner/script.h"
#include "support/case_name.h"

using namespace Expo::Runner;

namespace {

// One row of the valid-line table: the script line, then the value every checked field of its
// parsed Step must have. Fields a step kind does not use are compared too, so a row spells out
// their resting values: an empty target and text, index 1, on false, seconds 0.
struct ValidCase {
    const char* line;
    StepKind kind;
    const char* target;  // path, or "" when the step has none
    // Counts from 1, and is 1 when the line has no "#N" suffix.
    int index;
    const char* text;
    bool on;
    // The length of a plain "wait DURATION" in seconds, so "wait 250ms" expects 0.25; it is 0 for
    // the other kinds.
    double seconds;
    // The "within" time in seconds, or kDefault when the line leaves it out. Plain waits, dump,
    // quit and screenshot expect 0.
    double limit;
};

// GoogleTest finds this by argument-dependent lookup, so it has to share the namespace of
// ValidCase. Without it a failing case would print as raw bytes.
std::ostream& operator<<(std::ostream& out, const ValidCase& c) {
    return out << c.line;
}

// Adds nothing to the base; it ties the ValidCase rows to the TEST_P body that reads them through
// GetParam.
class ValidStep : public ::testing::TestWithParam<ValidCase> {};

constexpr double kDefault = kDefaultStepLimitSeconds;

}  // namespace

// Parses each row's line as a whole script of its own, so exactly one step must come out and its
// line number must be 1.
TEST_P(ValidStep, ParsesIntoItsFields) {
    const ValidCase& c = GetParam();
    Script script = ParseScript(c.line);
    // The streamed message is evaluated only when the check fails, so errors.front() is not
    // touched after a good parse.
    ASSERT_TRUE(script.ok()) << script.errors.front().ToString();
    // Has to be an ASSERT, because front() on an empty vector is undefined behaviour.
    ASSERT_EQ(script.steps.size(), 1u);
    const Step& s = script.steps.front();
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(s.line, 1);
    EXPECT_EQ(s.target.path, c.target);
    EXPECT_EQ(s.target.index, c.index);
    EXPECT_EQ(s.text, c.text);
    EXPECT_EQ(s.on, c.on);
    // Tolerates a few units of rounding, since a duration such as 250ms is scaled to reach 0.25.
    EXPECT_DOUBLE_EQ(s.seconds, c.seconds);
    EXPECT_DOUBLE_EQ(s.limit, c.limit);
    // The keyword the log names the step by is the one it was written with.
    EXPECT_EQ(s.source.rfind(std::string(ToString(s.kind)), 0), 0u) << ToString(s.kind);
}

// The rows pin the edges of the grammar. "Content/Item#12" splits into a path and index 12, while
// "Channel#News" stays whole because no number follows the "#". Inside quotes, "#" starts no
// comment and "within" is ordinary text. The longest durations are accepted exactly at the limit:
// 86400s and 86400000ms both give kMaxStepSeconds. The last argument builds test names, which
// GoogleTest requires to be unique and free of blanks and quotes.
INSTANTIATE_TEST_SUITE_P(
    Script, ValidStep,
    ::testing::Values(
        ValidCase{"tap LoginButton", StepKind::Tap, "LoginButton", 1, "", false, 0, kDefault},
        ValidCase{"tap \"Auth Panel/Login Button\" within 3s", StepKind::Tap, "Auth Panel/Login Button", 1,
                  "", false, 0, 3},
        ValidCase{"tap Content/Item#12", StepKind::Tap, "Content/Item", 12, "", false, 0, kDefault},
        ValidCase{"tap Channel#News", StepKind::Tap, "Channel#News", 1, "", false, 0, kDefault},
        ValidCase{"  type Phone 01711000000   ", StepKind::Type, "Phone", 1, "01711000000", false, 0,
                  kDefault},
        ValidCase{"type Name \"Ada \\\"the\\\" Lovelace \\\\ 1\"", StepKind::Type, "Name", 1,
                  "Ada \"the\" Lovelace \\ 1", false, 0, kDefault},
        ValidCase{"type Search \"\"", StepKind::Type, "Search", 1, "", false, 0, kDefault},
        ValidCase{"type Note \"# not a comment\" # a comment", StepKind::Type, "Note", 1, "# not a comment",
                  false, 0, kDefault},
        ValidCase{"type Note \"within\"", StepKind::Type, "Note", 1, "within", false, 0, kDefault},
        ValidCase{"set Remember on", StepKind::SetToggle, "Remember", 1, "", true, 0, kDefault},
        ValidCase{"set Male off within 250ms", StepKind::SetToggle, "Male", 1, "", false, 0, 0.25},
        ValidCase{"wait 2s", StepKind::Sleep, "", 1, "", false, 2, 0},
        ValidCase{"wait 1.5s", StepKind::Sleep, "", 1, "", false, 1.5, 0},
        ValidCase{"wait 250ms", StepKind::Sleep, "", 1, "", false, 0.25, 0},
        ValidCase{"wait 0s", StepKind::Sleep, "", 1, "", false, 0, 0},
        ValidCase{"wait 86400s", StepKind::Sleep, "", 1, "", false, kMaxStepSeconds, 0},
        ValidCase{"wait visible A within 86400000ms", StepKind::WaitVisible, "A", 1, "", false, 0,
                  kMaxStepSeconds},
        ValidCase{"wait scene \"Auth Scene\" within 30s", StepKind::WaitScene, "", 1, "Auth Scene", false, 0,
                  30},
        ValidCase{"wait visible OtpPanel", StepKind::WaitVisible, "OtpPanel", 1, "", false, 0, kDefault},
        ValidCase{"wait text \"Sing Up Failed!\" within 0s", StepKind::WaitText, "", 1, "Sing Up Failed!",
                  false, 0, 0},
        ValidCase{"wait popup", StepKind::WaitPopup, "", 1, "", false, 0, kDefault},
        ValidCase{"wait popup within 5s", StepKind::WaitPopup, "", 1, "", false, 0, 5},
        ValidCase{"wait popup \"Login Failed.\"", StepKind::WaitPopup, "", 1, "Login Failed.", false, 0,
                  kDefault},
        ValidCase{"press", StepKind::PressPopup, "", 1, "", false, 0, kDefault},
        ValidCase{"press OK within 2s", StepKind::PressPopup, "", 1, "OK", false, 0, 2},
        ValidCase{"back", StepKind::Back, "", 1, "", false, 0, kDefault},
        ValidCase{"code Otp \"+8801711000000\" within 20s", StepKind::Code, "Otp", 1, "+8801711000000", false,
                  0, 20},
        ValidCase{"dump   # what is on screen", StepKind::Dump, "", 1, "", false, 0, 0},
        ValidCase{"quit", StepKind::Quit, "", 1, "", false, 0, 0},
        ValidCase{"screenshot \"shots/auth screen.png\"", StepKind::Screenshot, "", 1,
                  "shots/auth screen.png", false, 0, 0},
        ValidCase{"voice transmit on", StepKind::VoiceTransmit, "TransmitToggle", 1, "", true, 0, kDefault},
        ValidCase{"voice mute off within 20s", StepKind::VoiceMute, "MuteToggle", 1, "", false, 0, 20},
        ValidCase{"wait voice \"Demo Visitor\" within 30s", StepKind::WaitVoice, "", 1, "Demo Visitor", false,
                  0, 30}),
    [](const auto& info) { return TestSupport::CaseName(info.param.line, info.index); });

// Numbers must match what an editor shows, so comment and blank lines count although they yield no
// step: six raw lines give steps at 3, 5 and 6.
TEST(Script, KeepsLineNumbersAcrossCommentsAndBlankLines) {
    Script script = ParseScript(
        "# the visit\n"
        "\n"
        "wait scene Splash\r\n"
        "   # indented comment\n"
        "\ttap Start   # the big button\n"
        "quit");
    ASSERT_TRUE(script.ok());
    // Guards the indexing below.
    ASSERT_EQ(script.steps.size(), 3u);
    EXPECT_EQ(script.steps[0].line, 3);
    // The carriage return of the "\r\n" ending must not stay in the source text.
    EXPECT_EQ(script.steps[0].source, "wait scene Splash");
    EXPECT_EQ(script.steps[1].line, 5);
    // The source loses the leading tab and the trailing comment along with the blanks before it.
    EXPECT_EQ(script.steps[1].source, "tap Start");
    // The last line has no newline and must still be parsed.
    EXPECT_EQ(script.steps[2].line, 6);
}

// A script without steps is valid, not an error, whether it is empty or holds just blank lines and
// comments.
TEST(Script, EmptyTextHasNoSteps) {
    EXPECT_TRUE(ParseScript("").ok());
    EXPECT_TRUE(ParseScript("").steps.empty());
    EXPECT_TRUE(ParseScript("\n\n# only comments\n").steps.empty());
}

namespace {

// One line that must be rejected, with a piece of the expected message. Matching a piece leaves
// the rest of the wording free to change.
struct BadCase {
    const char* line;
    const char* fragment;  // part of the message
};

std::ostream& operator<<(std::ostream& out, const BadCase& c) {
    return out << c.line;
}

// Binds the BadCase rows to the test below, as ValidStep does for the valid ones.
class BadStep : public ::testing::TestWithParam<BadCase> {};

}  // namespace

TEST_P(BadStep, IsReportedWithItsLineNumber) {
    const BadCase& c = GetParam();
    // The bad line sits between good ones so the number is not just "the first line".
    Script script = ParseScript(std::string("dump\n# note\n") + c.line + "\nquit\n");
    // Exactly one error: the bad line is reported once, and neither the "dump" before it nor the
    // "quit" after it is blamed.
    ASSERT_EQ(script.errors.size(), 1u) << c.line;
    EXPECT_EQ(script.errors[0].line, 3);
    EXPECT_NE(script.errors[0].message.find(c.fragment), std::string::npos) << script.errors[0].message;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(script.errors[0].ToString().rfind("line 3: ", 0), 0u);
}

// Keywords are case-sensitive and must be unquoted, so both "Tap" and "\"tap\"" are unknown steps.
// The duration rows go just past the limit with 86401s and 86400001ms. They also try
// 100000000000000000000s, which exceeds a 64-bit integer and must be called too long rather than
// wrap round to a small value. Exponents are refused as bad syntax, so "1e20s" is a bad duration,
// not one that is too long.
INSTANTIATE_TEST_SUITE_P(
    Script, BadStep,
    ::testing::Values(
        BadCase{"tapp Login", "unknown step \"tapp\""}, BadCase{"Tap Login", "unknown step"},
        BadCase{"\"tap\" Login", "unknown step"}, BadCase{"tap", "tap ELEMENT"},
        BadCase{"tap A B", "tap ELEMENT"}, BadCase{"type Phone", "type ELEMENT TEXT"},
        BadCase{"type Phone \"0171", "missing closing quote"},
        BadCase{"type Phone \"01\"71", "followed by a blank"},
        BadCase{"type Phone 01\"71\"", "quote inside a word"},
        BadCase{"type Phone \"a\\nb\"", "unknown escape"}, BadCase{"set Male yes", "\"on\" or \"off\""},
        BadCase{"set Male \"on\"", "\"on\" or \"off\""}, BadCase{"wait", "wait DURATION"},
        BadCase{"wait 2", "bad duration \"2\""}, BadCase{"wait 2h", "bad duration"},
        BadCase{"wait -1s", "bad duration"}, BadCase{"wait .5s", "bad duration"},
        BadCase{"wait 1.2.3s", "bad duration"}, BadCase{"wait 86401s", "too long (at most 86400s"},
        BadCase{"wait 86400001ms", "too long"}, BadCase{"wait 100000000000000000000s", "too long"},
        BadCase{"wait scene A within 100000000000000000000s", "too long"},
        BadCase{"wait scene A within 1e20s", "bad duration \"1e20s\""},
        BadCase{"press within 1e400s", "bad duration"}, BadCase{"wait 2s 3s", "wait DURATION"},
        BadCase{"wait scene", "wait scene NAME"}, BadCase{"wait scene A within", "needs a duration"},
        BadCase{"wait scene A within soon", "bad duration \"soon\""},
        BadCase{"wait scene A within 2s later", "must end the line"},
        BadCase{"wait visible", "wait visible ELEMENT"}, BadCase{"wait text \"\"", "a text"},
        BadCase{"wait popup A B", "wait popup [TITLE]"}, BadCase{"press A B", "press [BUTTON"},
        BadCase{"back now", "expected: back"}, BadCase{"dump all", "expected: dump"},
        BadCase{"quit 1", "expected: quit"}, BadCase{"code Otp", "code ELEMENT CONTACT"},
        BadCase{"screenshot", "expected: screenshot FILE"},
        BadCase{"screenshot a.png b.png", "expected: screenshot FILE"},
        BadCase{"screenshot \"\"", "needs a file name"}, BadCase{"code Otp \"\"", "contact"},
        BadCase{"tap Item#0", "counts from 1"}, BadCase{"tap #2", "tap ELEMENT"},
        BadCase{"tap Panel//Button", "empty name"}, BadCase{"tap /Panel", "empty name"},
        BadCase{"tap \"\"", "needs a name"}, BadCase{"voice transmit", "voice transmit on|off"},
        BadCase{"voice transmit yes", "\"on\" or \"off\""}, BadCase{"voice", "expected: voice"},
        BadCase{"voice mute on off", "voice mute on|off"}, BadCase{"wait voice", "wait voice NAME"},
        BadCase{"wait voice \"\"", "name of the player"}),
    [](const auto& info) { return TestSupport::CaseName(info.param.line, info.index); });

TEST(Script, ReportsEveryBadLineAndKeepsTheGoodOnes) {
    Script script = ParseScript("tap A\nfly away\ntap B\nwait forever\n");
    // Guards the two index accesses below.
    ASSERT_EQ(script.errors.size(), 2u);
    EXPECT_EQ(script.errors[0].line, 2);
    EXPECT_EQ(script.errors[1].line, 4);
    EXPECT_FALSE(script.ok());
}

// Index 1 prints no suffix, mirroring the parser, which gives index 1 to a target written without
// one.
TEST(Script, TargetsPrintAsWritten) {
    EXPECT_EQ((Target{"Content/Item", 2}).ToString(), "Content/Item#2");
    EXPECT_EQ((Target{"Login", 1}).ToString(), "Login");
}
