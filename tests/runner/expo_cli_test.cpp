// The expo executable's command line: what stops it before the client starts.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::string kRoot = std::string(EXPO_TEST_FIXTURES) + "/../..";
const std::string kExpo = std::string(EXPO_BINARY_DIR) + "/src/expo";

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct ExpoCli : ::testing::Test {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("expo-cli-" + std::to_string(::getpid()));
    ExpoCli() { std::filesystem::create_directories(folder); }
    ~ExpoCli() override { std::filesystem::remove_all(folder); }

    Outcome Run(const std::string& args) {
        const std::string command = "timeout 60 '" + kExpo + "' " + args + " >'" + (folder / "out").string() +
                                    "' 2>'" + (folder / "err").string() + "' </dev/null";
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadAll(folder / "out"), ReadAll(folder / "err")};
    }

    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = (folder / name).string();
        std::ofstream(path) << text;
        return path;
    }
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
         "cannot read the script"},
        {"run --settings '" + kRoot + "/data/settings.example.json' --log-level loud", "--log-level"},
    };
    for (const Case& c : cases) {
        Outcome o = Run(c.args);
        EXPECT_EQ(o.status, 2) << c.args << "\n" << o.err;
        EXPECT_NE((o.err + o.out).find(c.fragment), std::string::npos) << c.args << "\n" << o.err << o.out;
    }
}
