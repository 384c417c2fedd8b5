// The client host as expo runs it: what leaves the app through the device (a link
// opened, a share) reaches the transcript.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "platform/config.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/headless/scripted_http.h"
#include "platform/log.h"
#include "platform/photos.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "runner/client_host.h"

using namespace Expo::Platform;
using namespace Expo::Runner;

// Runs small scenes with two buttons in a scripted client and checks which words the device and
// gallery calls leave in the transcript. The scene wires button clicks to platform services, the
// script taps the buttons, and the calls end up as lines in a string stream. The stream is
// declared outside the host's block, so it outlives the host that writes to it and is read once
// the host is gone.
TEST(ClientHost, LinksOpenedAndSharesAreInTheTranscript) {
    Log::SetConsoleLevel("off");
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("expo-host-" + std::to_string(::getpid()));
    std::ostringstream out;
    {
        ClientOptions options;
        options.config.dataFolder = data.string();
        options.clock = ClockMode::Virtual;
        options.transcript = &out;
        options.http = std::make_shared<ScriptedHttpTransport>();
        options.firstScene = "Links";
        options.registerScenes = [](const Config&) {
            SceneManager::Register("Links", [](Scene) {
                UI::Canvas& canvas = UI::CreateCanvas();
                UI::AddButton(canvas.gameObject(), "Open", "Open").onClick.AddListener([] {
                    Services::TheDevice().OpenUrl("https://expo.example.com/");
                });
                UI::AddButton(canvas.gameObject(), "Share", "Share").onClick.AddListener([] {
                    Services::TheDevice().ShareText("Join the expo");
                    // The test makes no such file; the path and the text are merely expected back
                    // in the transcript.
                    Services::TheDevice().ShareFile("/data/selfie.png", "My selfie");
                });
            });
        };
        ClientHost host(std::move(options));
        ASSERT_TRUE(host.Start().Ok());
        RunResult r = host.RunScript(ParseScript("tap Open\ntap Share\n"));
        ASSERT_TRUE(r.ok) << r.reason << "\n" << out.str();
    }
    std::filesystem::remove_all(data);
    const std::string t = out.str();
    // The text is searched for, not compared whole, since the transcript may hold other lines. The
    // newline at the end makes sure nothing follows the closing quote.
    EXPECT_NE(t.find("link opened \"https://expo.example.com/\"\n"), std::string::npos) << t;
    EXPECT_NE(t.find("shared text \"Join the expo\"\n"), std::string::npos) << t;
    EXPECT_NE(t.find("shared file \"/data/selfie.png\" with \"My selfie\"\n"), std::string::npos) << t;
}

// Covers both directions of the gallery: a path from the script goes to the app's callback, and a
// picture from the app shows up by name in the transcript.
TEST(ClientHost, APickedFileAnswersThePickerAndASavedPictureIsNamedInTheTranscript) {
    Log::SetConsoleLevel("off");
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("expo-host-pick-" + std::to_string(::getpid()));
    std::ostringstream out;
    // A start value the script does not supply, so a callback that never ran can be told from one
    // that got an empty path.
    std::string picked = "<none>";
    {
        ClientOptions options;
        options.config.dataFolder = data.string();
        options.clock = ClockMode::Virtual;
        options.transcript = &out;
        options.http = std::make_shared<ScriptedHttpTransport>();
        options.firstScene = "Pictures";
        options.registerScenes = [&picked](const Config&) {
            SceneManager::Register("Pictures", [&picked](Scene) {
                UI::Canvas& canvas = UI::CreateCanvas();
                UI::AddButton(canvas.gameObject(), "Pick", "Pick").onClick.AddListener([&picked] {
                    Photos::TheGallery().PickImage("Select", "image/png",
                                                   [&picked](const std::string& path) { picked = path; });
                });
                UI::AddButton(canvas.gameObject(), "Save", "Save").onClick.AddListener([] {
                    Image image;
                    image.width = 2;
                    image.height = 2;
                    // Four bytes for each of the 2 x 2 pixels make 16; 255 throughout is opaque
                    // white.
                    image.rgba.assign(16, 255);
                    Photos::TheGallery().SaveImageToGallery(image, "Gallery", "Selfie_test.png", {});
                });
            });
        };
        ClientHost host(std::move(options));
        ASSERT_TRUE(host.Start().Ok());
        // The pick step stands before the tap, so the answer is known when the button opens the
        // picker.
        RunResult r = host.RunScript(ParseScript("pick \"/pictures/me.png\"\ntap Pick\ntap Save\n"));
        ASSERT_TRUE(r.ok) << r.reason << "\n" << out.str();
    }
    std::filesystem::remove_all(data);
    EXPECT_EQ(picked, "/pictures/me.png");
    const std::string t = out.str();
    // The second and third arguments of the save call appear joined by a slash.
    EXPECT_NE(t.find("saved picture \"Gallery/Selfie_test.png\"\n"), std::string::npos) << t;
}
