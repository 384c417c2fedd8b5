// The world's script steps: what each line parses into, and the lines that are refused.
#include <gtest/gtest.h>

#include <cmath>

#include "runner/script.h"

using namespace Expo::Runner;

namespace {

struct WorldCase {
    const char* line;
    StepKind kind;
    double x, y;
    double seconds;
    double limit;
    int count;
    const char* text;
};

TEST(WorldSteps, EachLineParsesIntoItsFields) {
    const double d = kDefaultStepLimitSeconds;
    const double r = 1 / std::sqrt(2.0);
    const WorldCase cases[] = {
        {"joystick up for 2s", StepKind::Joystick, 0, 1, 2, d + 2, 0, ""},
        {"joystick down-left for 500ms within 20s", StepKind::Joystick, -r, -r, 0.5, 20.5, 0, ""},
        {"joystick 3,4 for 1s", StepKind::Joystick, 0.6, 0.8, 1, d + 1, 0, ""},
        {"drag camera 120 -40", StepKind::DragCamera, 120, -40, 0, d, 0, ""},
        {"wait room", StepKind::WaitRoom, 0, 0, 0, d, 1, ""},
        {"wait room 2 within 30s", StepKind::WaitRoom, 0, 0, 0, 30, 2, ""},
        {"wait inside HallEntrance", StepKind::WaitInside, 0, 0, 0, d, 0, "HallEntrance"},
        {"wait inside \"next gallery\" within 5s", StepKind::WaitInside, 0, 0, 0, 5, 0, "next gallery"},
        {"wait near Fountain", StepKind::WaitNear, 2, 0, 0, d, 0, "Fountain"},
        {"wait near Fountain 3.5 within 8s", StepKind::WaitNear, 3.5, 0, 0, 8, 0, "Fountain"},
        {"wait player \"Nadia Rahman\" within 30s", StepKind::WaitPlayer, 0, 0, 0, 30, 0, "Nadia Rahman"},
        {"wait request", StepKind::WaitRequest, 0, 0, 0, d, 0, ""},
        {"wait request \"Nadia Rahman\" within 60s", StepKind::WaitRequest, 0, 0, 0, 60, 0, "Nadia Rahman"},
        {"wait message \"hello there\" within 9s", StepKind::WaitMessage, 0, 0, 0, 9, 0, "hello there"},
        {"wait chat Rafi", StepKind::WaitChat, 0, 0, 0, d, 0, "Rafi"},
    };
    for (const WorldCase& c : cases) {
        SCOPED_TRACE(c.line);
        Script script = ParseScript(c.line);
        ASSERT_TRUE(script.ok()) << script.errors.front().ToString();
        const Step& s = script.steps.front();
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_NEAR(s.x, c.x, 1e-6);
        EXPECT_NEAR(s.y, c.y, 1e-6);
        EXPECT_DOUBLE_EQ(s.seconds, c.seconds);
        EXPECT_DOUBLE_EQ(s.limit, c.limit);
        EXPECT_EQ(s.count, c.count);
        EXPECT_EQ(s.text, c.text);
    }
}

TEST(WorldSteps, BadLinesAreReportedWithWhatIsWrong) {
    const std::pair<const char*, const char*> cases[] = {
        {"joystick sideways for 2s", "joystick direction"},
        {"joystick up 2s", "expected: joystick DIRECTION for DURATION"},
        {"joystick up for soon", "bad duration"},
        {"joystick 0,0 for 1s", "joystick direction"},
        {"drag camera left", "expected: drag camera DX DY"},
        {"drag screen 1 2", "expected: drag camera DX DY"},
        {"wait room 0", "player count"},
        {"wait room 1.5", "player count"},
        {"wait room 2 3", "expected: wait room"},
        {"wait inside", "expected: wait inside TRIGGER"},
        {"wait near Fountain -1", "distance"},
        {"wait near Fountain 2 within", "needs a duration"},
        {"wait player", "expected: wait player NAME"},
        {"wait player Nadia Rahman", "expected: wait player NAME"},
        {"wait request Nadia Rahman", "expected: wait request [NAME]"},
        {"wait message", "expected: wait message TEXT"},
        {"wait chat", "expected: wait chat NAME"},
    };
    for (const auto& [line, message] : cases) {
        SCOPED_TRACE(line);
        Script script = ParseScript(line);
        ASSERT_FALSE(script.ok());
        EXPECT_NE(script.errors.front().message.find(message), std::string::npos)
            << script.errors.front().message;
    }
}

TEST(WorldSteps, TheirKeywordsReadAsWritten) {
    EXPECT_EQ(ToString(StepKind::Joystick), "joystick");
    EXPECT_EQ(ToString(StepKind::DragCamera), "drag camera");
    EXPECT_EQ(ToString(StepKind::WaitRoom), "wait room");
    EXPECT_EQ(ToString(StepKind::WaitInside), "wait inside");
    EXPECT_EQ(ToString(StepKind::WaitNear), "wait near");
    EXPECT_EQ(ToString(StepKind::WaitPlayer), "wait player");
}

}  // namespace
