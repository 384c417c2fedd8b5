/*
 * Exercises Device through the calls an app makes and the controls a test uses to script it.
 * Reachability is tested with real TCP connections to a loopback port whose state the test can
 * change, and Becomes polls for the answer. Key presses and permission answers are tied to frames:
 * they are queued by one call and take effect at the next BeginFrame. URLs, shares and quit
 * requests are recorded and also passed to hooks, so the tests compare both.
 */
#include "platform/device.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace {

using namespace Expo::Platform;
using namespace std::chrono_literals;

// A listening socket on a free loopback port; closing it makes the port refuse.
class LoopbackListener {
public:
    // Port 0 lets the kernel pick a free port, and getsockname reads back which one. If a step
    // fails, including socket() itself, bind or listen reports it and the port stays 0. Nothing
    // ever calls accept: the kernel completes connections into the backlog by itself, which is
    // enough for a probe to succeed.
    LoopbackListener() {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_fd, 16) != 0) {
            Close();
            return;
        }
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
    }
    ~LoopbackListener() { Close(); }
    // May be called twice, by the test and then by the destructor. Setting -1 prevents a second
    // close of a number that the process may have given to another descriptor since. The port
    // number is kept, so Port() still answers after closing.
    void Close() {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    std::uint16_t Port() const { return m_port; }

private:
    int m_fd = -1;
    std::uint16_t m_port = 0;
};

// Asks until the answer is the wanted one; the bound turns a stuck probe into a failure.
bool Becomes(Device& device, bool wanted) {
    for (int i = 0; i < 200; ++i) {
        if (device.IsNetworkReachable() == wanted) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST(DeviceReachability, ProbesAConfiguredHostForReal) {
    LoopbackListener listener;
    ASSERT_NE(listener.Port(), 0);
    Device device;
    // With no interval an earlier answer does not have to stand, so the change after Close can be
    // seen at once.
    device.SetProbeInterval(0ms);
    device.SetReachabilityTarget("127.0.0.1", listener.Port());
    EXPECT_TRUE(Becomes(device, true));

    listener.Close();  // now the port refuses connections
    EXPECT_TRUE(Becomes(device, false));
}

TEST(DeviceReachability, ForcedAnswerWinsUntilCleared) {
    LoopbackListener listener;
    Device device;
    device.SetProbeInterval(0ms);
    device.SetReachabilityTarget("127.0.0.1", listener.Port());
    // Each forced answer in this test contradicts the real state of the port: false while it
    // listens, true after it is closed. Neither check could pass by probing.
    device.ForceReachability(false);
    EXPECT_FALSE(device.IsNetworkReachable());
    // An empty optional lifts the override, and the answer comes from the listening port again.
    device.ForceReachability(std::nullopt);
    EXPECT_TRUE(Becomes(device, true));
    listener.Close();
    device.ForceReachability(true);
    EXPECT_TRUE(device.IsNetworkReachable());
}

TEST(DeviceReachability, ProbesAtMostOncePerInterval) {
    LoopbackListener listener;
    Device device;
    device.SetProbeInterval(std::chrono::hours(1));
    device.SetReachabilityTarget("127.0.0.1", listener.Port());
    // Has to be true before the port closes, or the second check would not show that an earlier
    // answer was kept.
    ASSERT_TRUE(device.IsNetworkReachable());
    listener.Close();
    // Within the interval the earlier answer stands: no new connection attempt per call.
    EXPECT_TRUE(device.IsNetworkReachable());
}

TEST(Device, RecordsUrlsSharesAndQuit) {
    Device device;
    std::vector<std::string> hooked;
    device.onOpenUrl = [&](const std::string& url) { hooked.push_back(url); };
    device.OpenUrl("https://expo.test/stall");
    device.OpenUrl("https://expo.test/home");
    EXPECT_EQ(device.OpenedUrls(),
              (std::vector<std::string>{"https://expo.test/stall", "https://expo.test/home"}));
    EXPECT_EQ(hooked, device.OpenedUrls());

    // The first share runs the hook with the count at 1, and the hook shares again. That nested
    // call raises the count to 2, which ends the recursion. The file share makes it 3. The
    // expected order, "store link" before "from the hook", shows that a share is recorded before
    // its hook runs.
    int shareHooks = 0;
    device.onShare = [&](const Device::Share& share) {
        ++shareHooks;
        if (share.filePath.empty() && shareHooks == 1) {
            device.ShareText("from the hook");  // re-entrant sharing is safe
        }
    };
    device.ShareText("store link");
    device.ShareFile("/data/Gallery/selfie.png", "my selfie");
    ASSERT_EQ(device.Shares().size(), 3u);
    EXPECT_EQ(device.Shares()[0].text, "store link");
    EXPECT_EQ(device.Shares()[1].text, "from the hook");
    EXPECT_EQ(device.Shares()[2].filePath, "/data/Gallery/selfie.png");
    EXPECT_EQ(device.Shares()[2].text, "my selfie");

    int quits = 0;
    device.onQuit = [&] { ++quits; };
    EXPECT_FALSE(device.QuitRequested());
    // Quit sets a flag and calls the hook, but the process goes on, so a test can look at the
    // result.
    device.Quit();
    EXPECT_TRUE(device.QuitRequested());
    EXPECT_EQ(quits, 1);

    device.SetAppVersion("1.4");
    EXPECT_EQ(device.AppVersion(), "1.4");
}

TEST(Device, BackKeyIsDownForExactlyOneFrame) {
    Device device;
    device.BeginFrame();
    EXPECT_FALSE(device.GetBackKeyDown());
    device.PressBackKey();
    EXPECT_FALSE(device.GetBackKeyDown());  // not before the frame it belongs to
    device.BeginFrame();
    EXPECT_TRUE(device.GetBackKeyDown());
    // A frame with no new press clears the key.
    device.BeginFrame();
    EXPECT_FALSE(device.GetBackKeyDown());
}

TEST(Device, PermissionsAnswerAtTheNextFrameWithTheScriptedAnswer) {
    Device device;
    // Only the microphone is scripted. The camera has no script and is expected to be granted, so
    // granting is the default.
    device.SetPermissionAnswer(Permission::Microphone, false);
    std::vector<std::pair<Permission, bool>> answers;
    auto record = [&](Permission p) {
        // The answers list is captured by reference, but p by copy: it is a parameter of record
        // and no longer exists when BeginFrame calls the callback.
        return [&answers, p](bool granted) { answers.push_back({p, granted}); };
    };

    EXPECT_FALSE(device.HasPermission(Permission::Camera));
    device.RequestPermission(Permission::Camera, record(Permission::Camera));
    device.RequestPermission(Permission::Microphone, record(Permission::Microphone));
    EXPECT_TRUE(answers.empty());
    device.BeginFrame();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[0].second);
    EXPECT_FALSE(answers[1].second);
    EXPECT_TRUE(device.HasPermission(Permission::Camera));
    EXPECT_FALSE(device.HasPermission(Permission::Microphone));
    EXPECT_FALSE(device.HasPermission(Permission::GalleryWrite));

    // Once held, a later "deny" script does not take it away; revoking does.
    device.SetPermissionAnswer(Permission::Camera, false);
    device.RequestPermission(Permission::Camera, record(Permission::Camera));
    device.BeginFrame();
    EXPECT_TRUE(answers.back().second);
    device.RevokePermission(Permission::Camera);
    EXPECT_FALSE(device.HasPermission(Permission::Camera));
    // The camera is denied now because the "deny" script set above still stands and the permission
    // is no longer held. The request made inside the callback must wait for a later frame, so
    // after this BeginFrame the last answer is still the camera's.
    device.RequestPermission(Permission::Camera, [&](bool granted) {
        answers.push_back({Permission::Camera, granted});
        device.RequestPermission(Permission::GalleryWrite, record(Permission::GalleryWrite));  // asks again
    });
    device.BeginFrame();
    EXPECT_FALSE(answers.back().second);
    // Counting from here shows that the nested request is answered exactly once, one frame later.
    const std::size_t before = answers.size();
    device.BeginFrame();
    ASSERT_EQ(answers.size(), before + 1);
    EXPECT_EQ(answers.back().first, Permission::GalleryWrite);
    EXPECT_TRUE(answers.back().second);
}

}  // namespace
