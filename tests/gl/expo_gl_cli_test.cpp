// The expo executable's drawing: a screenshot step under `expo run`, a clear failure
// where GL or a display is missing, and `expo run` without screenshots needing no GL.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "gl/gl_support.h"
#include "platform/gl/renderer.h"
#include "platform/image.h"

namespace {

// Runs the built executable as a child process and judges it by exit status, error output and the
// picture file it leaves. The fixture gives each test process a temporary folder with a visit
// script, and Run turns environment words and arguments into one shell command. A test may rewrite
// the script between runs, since the child reads it afresh.
const std::string kRoot = std::string(EXPO_TEST_FIXTURES) + "/../..";
const std::string kExpo = std::string(EXPO_BINARY_DIR) + "/src/expo";
// A vendor list with no vendor in it: EGL then offers no driver at all, as on a machine without Mesa.
const std::string kNoEglDriver = "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/egl_vendor.json";

struct Outcome {
    // Stays -1 unless the shell exited normally, so it never equals a real exit status.
    int status = -1;
    std::string err;
};

std::string ReadAll(const std::filesystem::path& file) {
    // A file that cannot be opened reads as an empty string, so callers see a failed comparison or
    // decode, not an exception.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct ExpoDrawing : ::testing::Test {
    // The process id keeps test processes running side by side apart. The paths below are built
    // from this member, so it must stay declared before them.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("expo-gl-cli-" + std::to_string(::getpid()));
    std::string shot = (folder / "splash.png").string();
    std::string visit;

    ExpoDrawing() {
        // The folder must exist first, because an ofstream does not create missing directories and
        // would fail silently.
        std::filesystem::create_directories(folder);
        visit = (folder / "shot.visit").string();
        std::ofstream(visit) << "wait scene \"Splash Scene\" within 5s\nscreenshot \"" << shot << "\"\n";
    }
    ~ExpoDrawing() override { std::filesystem::remove_all(folder); }

    // Runs expo with `environment` (VAR=value words for env) and `args`.
    Outcome Run(const std::string& environment, const std::string& args) {
        // The timeout ends a hung child after 60 seconds. Paths stand in single quotes, so they
        // may hold blanks but no single quote. Standard output is dropped and input is empty; only
        // the error text is kept.
        const std::string command = "env " + environment + " timeout 60 '" + kExpo + "' " + args +
                                    " --settings '" + kRoot + "/data/settings.example.json' --data-dir '" +
                                    (folder / "data").string() + "' >/dev/null 2>'" +
                                    (folder / "err").string() + "' </dev/null";
        const int raw = std::system(command.c_str());
        // The shell truncates the err file on each run, so a second Run in one test reads only its
        // own messages.
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadAll(folder / "err")};
    }
};

TEST_F(ExpoDrawing, AScreenshotStepSavesThePictureOfTheScreen) {
    ASSERT_TRUE(std::filesystem::exists(kExpo)) << "build the expo target first";
    // Asks for a renderer in the test process first, so a machine without GL skips here instead of
    // failing on the child's exit status.
    if (auto probe = Expo::Platform::Gl::OffscreenRenderer::Create(); !probe) {
        EXPO_SKIP_WITHOUT("off-screen OpenGL", probe.Error());
    }
    const Outcome o = Run("", "run --fast --script '" + visit + "'");
    ASSERT_EQ(o.status, 0) << o.err;
    Expo::Platform::ImageResult picture = Expo::Platform::DecodeImage(ReadAll(shot));
    ASSERT_TRUE(picture.Ok()) << picture.Error();
    EXPECT_EQ(picture->width, 1080);
    EXPECT_EQ(picture->height, 1920);
}

TEST_F(ExpoDrawing, WithoutAnEglDriverTheStepFailsNamingWhatIsMissingAndRunsWithoutScreenshotsGoOn) {
    ASSERT_TRUE(std::filesystem::exists(kExpo)) << "build the expo target first";
    Outcome o = Run(kNoEglDriver, "run --fast --script '" + visit + "'");
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_NE(o.err.find("libegl-mesa0"), std::string::npos) << o.err;
    EXPECT_FALSE(std::filesystem::exists(shot));

    // The temporary stream closes at the end of this statement, so the new script, now without a
    // screenshot step, is on disk before the next run.
    std::ofstream(visit) << "wait scene \"Splash Scene\" within 5s\ndump\n";
    o = Run(kNoEglDriver, "run --fast --script '" + visit + "'");
    EXPECT_EQ(o.status, 0) << o.err;
}

TEST_F(ExpoDrawing, PlayWithoutADisplaySaysSoAndStopsBeforeTheClientStarts) {
    ASSERT_TRUE(std::filesystem::exists(kExpo)) << "build the expo target first";
    // With env, -u removes a variable. SDL_VIDEODRIVER goes too, as it could otherwise choose a
    // driver that needs no display.
    const Outcome o = Run("-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "play");
    EXPECT_EQ(o.status, 2) << o.err;
    EXPECT_NE(o.err.find("the window needs a display"), std::string::npos) << o.err;
}

}  // namespace
