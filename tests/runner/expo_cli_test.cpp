// The expo executable's command line: what stops it before the client starts.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Runs the built expo program as a child process and checks its exit status and what it prints.
// The fixture gives a test a temporary folder; Write puts input files there, and Run sends the
// child's output to files in the same folder and returns their text as an Outcome. The larger
// tests are tables of arguments with a piece of the expected message: bad input must end with
// status 2, help and version with 0.
const std::string kRoot = std::string(EXPO_TEST_FIXTURES) + "/../..";
const std::string kExpo = std::string(EXPO_BINARY_DIR) + "/src/expo";

// A status of -1 stands for a shell that did not exit normally; it cannot be mistaken for an exit
// code, as those run from 0 to 255.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// GoogleTest builds a new fixture for each test, so a test starts with an empty folder. The
// process id keeps test programs running side by side apart.
struct ExpoCli : ::testing::Test {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("expo-cli-" + std::to_string(::getpid()));
    ExpoCli() { std::filesystem::create_directories(folder); }
    ~ExpoCli() override { std::filesystem::remove_all(folder); }

    // The arguments are pasted into a shell command as they are, so callers quote paths
    // themselves. The next call overwrites the output files, which is why their text is copied
    // into the result.
    Outcome Run(const std::string& args) {
        // A child that hangs is stopped after 60 seconds and the command then ends with 124, which
        // fails the status checks. Input comes from /dev/null, so a read from standard input ends
        // at once.
        const std::string command = "timeout 60 '" + kExpo + "' " + args + " >'" + (folder / "out").string() +
                                    "' 2>'" + (folder / "err").string() + "' </dev/null";
        const int raw = std::system(command.c_str());
        // The call to system returns a wait status, not the exit code; WEXITSTATUS has a meaning
        // only when WIFEXITED holds.
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadAll(folder / "out"), ReadAll(folder / "err")};
    }

    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = (folder / name).string();
        // The unnamed stream is closed at the end of this statement, so the text is in the file
        // before a child reads it.
        std::ofstream(path) << text;
        return path;
    }
    // The example settings with the given microphone, in the folder (a settings file of its own each).
    std::string WithMicrophone(const std::string& microphone) {
        std::string text = ReadAll(kRoot + "/data/settings.example.json");
        const std::string example = "\"voiceMicrophone\": \"none\"";
        // The example text must appear in the settings exactly as written here. If it did not,
        // find would give npos and replace would throw, which fails the test.
        text.replace(text.find(example), example.size(), "\"voiceMicrophone\": \"" + microphone + "\"");
        // The counter keeps the names apart: a table builds its settings files before the first
        // run, so a shared name would leave the last text for both.
        return Write("settings-" + std::to_string(++m_written) + ".json", text);
    }
    int m_written = 0;
};

}  // namespace

TEST_F(ExpoCli, ReportsEverySyntaxErrorWithItsLineBeforeStarting) {
    ASSERT_TRUE(std::filesystem::exists(kExpo)) << "build the expo target first";
    const std::string script = Write("bad.visit", "wait scene Splash\ntapp Login\nwait 2\ndump\n");
    Outcome o = Run("run --settings '" + kRoot + "/data/settings.example.json' --script '" + script +
                    "' --data-dir '" + (folder / "data").string() + "'");
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("bad.visit: line 2: unknown step \"tapp\""), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("bad.visit: line 3: bad duration \"2\""), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");  // nothing ran: no scene, no transcript
}

TEST_F(ExpoCli, StopsWithStatusTwoOnABadStart) {
    ASSERT_TRUE(std::filesystem::exists(kExpo)) << "build the expo target first";
    const std::string visit = Write("ok.visit", "dump\n");
    const std::string settings = Write("settings.json", "{\"backendBaseUrl\": \"http://127.0.0.1:9\"}");
    struct Case {
        std::string args;
        const char* fragment;
    };
    const Case cases[] = {
        {"", "subcommand"},
        {"run --script '" + visit + "'", "--settings"},
        {"run --settings '" + settings + "' --script '" + visit + "'", "sessionCipherKey"},
        {"run --settings '" + kRoot + "/data/settings.example.json' --script '" + (folder / "none").string() +
             "'",
         "does not exist"},
        {"run --settings '" + kRoot + "/data/settings.example.json' --log-level loud", "--log-level"},
    };
    for (const Case& c : cases) {
        Outcome o = Run(c.args);
        EXPECT_EQ(o.status, 2) << c.args << "\n" << o.err;
        EXPECT_NE((o.err + o.out).find(c.fragment), std::string::npos) << c.args << "\n" << o.err << o.out;
    }
}

// Files and values named on the command line that cannot be what they claim: each ends
// with status 2 and a message naming the problem, before any scene loads.
TEST_F(ExpoCli, RefusesBadInputAtTheDoor) {
    ASSERT_TRUE(std::filesystem::exists(kExpo)) << "build the expo target first";
    const std::string settings = "'" + kRoot + "/data/settings.example.json'";
    const std::string visit = Write("ok.visit", "dump\n");
    // 1048577 bytes, one more than the 1 MiB limit.
    const std::string big = Write("big", std::string(1024 * 1024 + 1, '#'));
    const std::string locked = Write("locked", "dump\n");
    // The permissions go after the text is written. The folder can still be removed, since
    // deleting a file needs rights on its folder, not on the file.
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    const std::string fifo = (folder / "fifo").string();
    // Opening a pipe for reading waits for a writer, and none comes here, so a program that simply
    // opened it would hang until the timeout.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string dir = folder.string();
    const std::string data = " --data-dir '" + (folder / "data").string() + "'";
    struct Case {
        std::string args;
        const char* fragment;
        bool needsNonRoot = false;  // root reads a file without permissions
    };
    // A path below the plain visit file cannot be opened, and a plain file cannot serve as the
    // data folder. The two long durations fail differently: the one written out in digits is well
    // formed but too long, while 1e20s is refused as malformed.
    const Case cases[] = {
        {"run --settings '" + dir + "'", "is a directory"},
        {"run --settings /dev/zero", "not a regular file"},
        {"run --settings '" + fifo + "'", "not a regular file"},
        {"run --settings '" + big + "'", "larger than 1 MiB"},
        {"run --settings '" + locked + "'", "Permission denied", true},
        {"run --settings '" + visit + "/x'", "cannot read"},
        {"run --settings ''", "--settings needs a non-empty value"},
        {"run --settings " + settings + data + " --script '" + dir + "'", "is a directory"},
        {"run --settings " + settings + data + " --script /dev/zero", "not a regular file"},
        {"run --settings " + settings + data + " --script '" + fifo + "'", "not a regular file"},
        {"run --settings " + settings + data + " --script '" + big + "'", "larger than 1 MiB"},
        {"run --settings " + settings + data + " --script '" + locked + "'", "Permission denied", true},
        {"run --settings " + settings + data + " --script ''", "--script needs a non-empty value"},
        {"run --settings " + settings + " --script '" + visit + "' --data-dir ''",
         "--data-dir needs a non-empty value"},
        {"run --settings " + settings + " --script '" + visit + "' --data-dir '" + visit + "'",
         "data folder cannot be used"},
        {"run --settings '" + WithMicrophone("file:" + dir + "/missing.wav") + "'" + data + " --script '" +
             visit + "'",
         "setting 'voiceMicrophone'"},
        {"run --settings '" + WithMicrophone("tone:0") + "'" + data + " --script '" + visit + "'",
         "voiceMicrophone"},
        {"run --settings " + settings + data + " --script '" +
             Write("long.visit", "wait 100000000000000000000s\n") + "'",
         "line 1: duration \"100000000000000000000s\" is too long"},
        {"run --settings " + settings + data + " --script '" +
             Write("limit.visit", "wait scene A within 1e20s\n") + "'",
         "line 1: bad duration \"1e20s\""},
    };
    for (const Case& c : cases) {
        if (c.needsNonRoot && ::geteuid() == 0) {
            continue;
        }
        Outcome o = Run(c.args);
        EXPECT_EQ(o.status, 2) << c.args << "\n" << o.err;
        EXPECT_NE(o.err.find(c.fragment), std::string::npos) << c.args << "\n" << o.err;
        EXPECT_EQ(o.out, "") << c.args;  // nothing ran
    }
}

TEST_F(ExpoCli, AnswersHelpVersionAndUnknownCommands) {
    ASSERT_TRUE(std::filesystem::exists(kExpo)) << "build the expo target first";
    struct Case {
        const char* args;
        int status;
        const char* fragment;  // in standard output and error together
    };
    // The version fragment stops after "expo 0.", so a new minor version does not break the case.
    // An unknown name gives the same message as a command and as an argument of help.
    const Case cases[] = {
        {"--help", 0, "run "},
        {"help", 0, "Usage: expo "},
        {"help run", 0, "--settings"},
        {"run --help", 0, "--echo"},
        {"--version", 0, "expo 0."},
        {"fly", 2, "unknown command \"fly\""},
        {"help fly", 2, "unknown command \"fly\""},
        {"run --settings s.json --bogus", 2, "--bogus"},
    };
    for (const Case& c : cases) {
        Outcome o = Run(c.args);
        EXPECT_EQ(o.status, c.status) << c.args << "\n" << o.err;
        EXPECT_NE((o.out + o.err).find(c.fragment), std::string::npos) << c.args << "\n" << o.out << o.err;
    }
}
