/*
 * Decodes one video on a worker thread and hands the main loop the picture for the position it
 * asks for. Both sides meet in Shared, whose mutex guards the wanted position, two version numbers
 * and one ready picture. Want raises wantedVersion, Run decodes to that position and then sets
 * doneVersion, and Take removes the picture. The worker's job holds its own reference to Shared,
 * so destroying a VideoFrames only cancels and returns.
 */
#include "platform/headless/video_frames.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>

#include "platform/headless/media_workers.h"
#include "platform/log.h"

namespace Expo::Platform {

namespace {
// Pictures stamped up to this much after the position still count as due (rounding of
// time bases).
constexpr double kEarly = 1e-4;
}  // namespace

struct VideoFrames::Shared : detail::MediaOpen {
    std::string source;
    int width = 0;
    int height = 0;
    std::atomic<bool> failed{false};
    mutable std::mutex mutex;
    std::condition_variable wake;
    double wanted = 0;
    // Starts one ahead of doneVersion, so the worker prepares the picture for position 0 before
    // Want is first called.
    std::uint64_t wantedVersion = 1;
    std::uint64_t doneVersion = 0;
    bool fresh = false;  // ready holds a picture not taken yet.
    Av::VideoFrame ready;

    void Cancel() {
        {
            // Set under the mutex so that the change can't fall between the worker's test of its
            // wait condition and its sleep, where the notification would be lost.
            std::lock_guard lock(mutex);
            cancelled = true;
        }
        wake.notify_all();
    }
    void Wake() override { Cancel(); }
    void Run();
};

VideoFrames::VideoFrames(std::string source, int width, int height) : m_shared(std::make_shared<Shared>()) {
    m_shared->source = std::move(source);
    m_shared->width = width;
    m_shared->height = height;
    std::shared_ptr<Shared> shared = m_shared;
    detail::MediaWorkers::Instance().Start(shared, [shared] { shared->Run(); });
}

VideoFrames::~VideoFrames() {
    m_shared->Cancel();
}

void VideoFrames::Want(double time) {
    Shared& s = *m_shared;
    {
        std::lock_guard lock(s.mutex);
        if (time == s.wanted) {
            return;
        }
        s.wanted = time;
        ++s.wantedVersion;
    }
    s.wake.notify_all();
}

bool VideoFrames::Take(Av::VideoFrame& out) {
    Shared& s = *m_shared;
    std::lock_guard lock(s.mutex);
    if (!s.fresh) {
        return false;
    }
    s.fresh = false;
    std::swap(out, s.ready);
    return true;
}

bool VideoFrames::Behind() const {
    const Shared& s = *m_shared;
    std::lock_guard lock(s.mutex);
    // After a failure Run has returned and doneVersion stays behind, so without the first test a
    // clock waiting on this would never move again.
    return !s.failed && s.doneVersion != s.wantedVersion;
}

bool VideoFrames::Failed() const {
    return m_shared->failed;
}

void VideoFrames::Shared::Run() {
    const Media::CancelCheck check = [this] { return cancelled.load(); };
    auto fail = [this](const std::string& why) {
        if (!cancelled) {
            Log::Warning("video: " + why);
        }
        failed = true;
    };
    Result<std::unique_ptr<Av::VideoDecoder>> opened = Av::VideoDecoder::Open(source, width, height, &check);
    if (!opened) {
        fail(opened.Error());
        return;
    }
    Av::VideoDecoder& decoder = **opened;
    Av::VideoFrame current;
    bool haveCurrent = false;
    Av::VideoFrame next;
    bool haveNext = false;
    bool ended = false;
    for (;;) {
        double want = 0;
        std::uint64_t version = 0;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return cancelled || wantedVersion != doneVersion; });
            if (cancelled) {
                return;
            }
            want = wanted;
            version = wantedVersion;
        }
        bool changed = false;
        // The decoder only steps forward, so an earlier position means starting over. With current
        // at 0.08, a want of 0.02 rewinds, while 0.08 or later doesn't.
        if (haveCurrent && want + kEarly < current.time) {
            if (Result<void> ok = decoder.Rewind(); !ok) {
                fail(ok.Error());
                return;
            }
            haveCurrent = haveNext = ended = false;
        }
        // Forward to the last picture at or before the position (the first one at least).
        while (!cancelled) {
            if (!haveNext && !ended) {
                Result<bool> got = decoder.Next(next);
                if (!got) {
                    fail(got.Error());
                    return;
                }
                haveNext = *got;
                ended = !*got;
            }
            // With pictures at 0, 0.04 and 0.08 and a want of 0.05, current ends at 0.04 and 0.08
            // stays in next for a later pass.
            if (!haveNext || (haveCurrent && next.time > want + kEarly)) {
                break;
            }
            std::swap(current, next);
            haveCurrent = true;
            haveNext = false;
            changed = true;
        }
        std::lock_guard lock(mutex);
        if (changed && haveCurrent) {
            ready = current;
            fresh = true;
        }
        // The version read before decoding, not the newest one: a Want made meanwhile leaves the
        // two unequal, and the loop runs again without sleeping.
        doneVersion = version;
    }
}

}  // namespace Expo::Platform
