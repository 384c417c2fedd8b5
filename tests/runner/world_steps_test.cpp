// The world's script steps: what each line parses into, the lines that are refused, and
// what a chat wait finds.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "chat/RoomChatManager.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "runner/client_host.h"
#include "runner/script.h"
#include "world/MultiplayerReferenceManager.h"

using namespace Expo::Runner;

namespace {

// Feeds script lines to ParseScript and compares the first step, or the first error, with a table
// row, then runs two wait message steps against a small chat scene built in code. A WorldCase row
// lists the full set of fields compared, so the ones a step has no use for are expected at zero or
// empty. ParseScript returns a Script holding steps and errors, and the tests check ok() before
// they read the front of either list.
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
    // A joystick step is expected to add its hold time to its limit: 2s with no limit gives d + 2,
    // and 500ms within 20s gives 20.5. The waits take the limit as written, or d when the line
    // names none.
    const double d = kDefaultStepLimitSeconds;
    // Directions are expected at length one. A diagonal has 1/sqrt(2), about 0.707, on each axis
    // instead of 1, and 3,4 has length 5, so it becomes 0.6, 0.8.
    const double r = 1 / std::sqrt(2.0);
    // Left-out values have defaults that show here: wait room expects one player, and wait near
    // expects a distance of 2, kept in x.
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
    // The second string is a fragment looked for in the first error's message, so the wording
    // around it is free to change. Two bare words after wait player or wait request are refused,
    // because a name with a space has to be quoted.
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

// "wait message" reads the conversation as the visitor does: without markup and across the
// line breaks the window puts before words.
TEST(WorldSteps, AMessageIsFoundInTheShownConversationAcrossItsLineBreaks) {
    using namespace Expo::Platform;
    ClientOptions options;
    options.clock = ClockMode::Virtual;
    options.registerScenes = [](const Config&) {
        SceneManager::Register("Chat", [](Scene) {
            namespace MP = Zelvo::Project::Scripts::Multiplayer;
            GameObject& root = GameObject::Create("World");
            auto& hub = root.AddComponent<MP::MultiplayerReferenceManager>();
            auto& chat = root.AddComponent<MP::Chat::ChatManager>();
            hub.chatManager = &chat;
            UI::Canvas& canvas = UI::CreateCanvas();
            UI::UIView& window = UI::AddView(canvas.gameObject(), "ChatWindow");
            hub.chatCanvas = &window;
            // The tag and the line break are the point of this text: a space and a newline stand
            // between meet and you, where the searched line has one space, and align occurs in the
            // markup alone.
            chat.currentChannelText = &UI::AddText(window.gameObject(), "ChannelText",
                                                   "<align=left>Thank you! Nice to meet \nyou here. \n\n");
        });
    };
    options.firstScene = "Chat";
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("expo-wait-message-" + std::to_string(::getpid()));
    options.config.dataFolder = folder.string();
    ClientHost host(std::move(options));
    ASSERT_TRUE(host.Start().Ok());
    const RunResult found =
        host.RunScript(ParseScript("wait message \"Nice to meet you here.\" within 2s\n"));
    EXPECT_TRUE(found.ok) << found.reason;
    // The word is in the raw text but inside the tag, so the wait has to run out and fail.
    const RunResult missing = host.RunScript(ParseScript("wait message \"align\" within 1s\n"));
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.reason.find("no message holding \"align\""), std::string::npos) << missing.reason;
    // The error_code overload reports a failed removal without throwing, so leftovers do not fail
    // the test.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

}  // namespace
