/*
 * Plays one sound by splitting the work between a decoding worker and the main loop.
 * SoundFeed::Run opens the address and appends samples to a deque guarded by a mutex, resting
 * while enough are ready. SoundStream::Poll turns elapsed time into a debt of seconds and pays it
 * in frames taken from that deque. Stop only cancels the feed and lets go of it; the worker's own
 * shared pointer keeps the feed alive until Run returns.
 */
#include "platform/headless/sound_stream.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/av/decoder.h"
#include "platform/headless/media_workers.h"
#include "platform/sound.h"
#include "platform/voice.h"

namespace Expo::Platform {

namespace {
constexpr std::size_t kFrame = VoiceFormat::kFrameSamples;
constexpr double kFrameSeconds = static_cast<double>(kFrame) / VoiceFormat::kSampleRate;
// The worker tests this before it decodes, so the deque can exceed it by what one Decode call
// yields.
constexpr std::size_t kAhead = 2 * VoiceFormat::kSampleRate;  // Decoded samples kept ready.
constexpr double kMostOwed = 0.25;  // After a stall, sound older than this is skipped, not rushed out.
}  // namespace

// One station being decoded: the worker fills `samples`, the main loop takes them.
// Runs on a media worker (media_workers.h): the player cancels it and never waits for it.
class SoundFeed : public detail::MediaOpen {
public:
    static std::shared_ptr<SoundFeed> Start(std::string address, double from) {
        auto feed = std::make_shared<SoundFeed>(std::move(address));
        feed->m_skip = static_cast<std::size_t>(std::max(0.0, from) * VoiceFormat::kSampleRate);
        // The lambda holds its own shared pointer, so the feed outlives a SoundStream that stops
        // while Run is still decoding.
        detail::MediaWorkers::Instance().Start(feed, [feed] { feed->Run(); });
        return feed;
    }
    explicit SoundFeed(std::string address) : m_address(std::move(address)) {}

    void Cancel() {
        {
            // Set under the mutex even though the flag can be read without it: otherwise the
            // worker could find it false, then fall asleep just after the notify and miss it.
            std::lock_guard lock(m_mutex);
            cancelled = true;
        }
        m_wake.notify_all();
    }
    void Wake() override { Cancel(); }

    struct State {
        bool opened = false;
        bool ended = false;  // Nothing more will come (end of the station or a failure).
        std::string error;
        std::size_t available = 0;
    };
    State Read() const {
        std::lock_guard lock(m_mutex);
        return {m_opened, m_ended, m_error, m_samples.size()};
    }
    bool TakeFrame(VoiceFrame& out) {
        {
            std::lock_guard lock(m_mutex);
            // While the feed runs, a shortage waits for a full frame. After the end, the last few
            // samples go out as a frame padded with silence.
            if (m_samples.size() < kFrame && !m_ended) {
                return false;
            }
            if (m_samples.empty()) {
                return false;
            }
            out.fill(0);
            const std::size_t n = std::min(kFrame, m_samples.size());
            std::copy_n(m_samples.begin(), n, out.begin());
            m_samples.erase(m_samples.begin(), m_samples.begin() + static_cast<std::ptrdiff_t>(n));
        }
        m_wake.notify_all();
        return true;
    }

private:
    void Run() {
        // Declared before the decoder and so destroyed after it, which keeps the pointer given to
        // Open valid as long as the decoder exists.
        const Media::CancelCheck check = [this] { return cancelled.load(); };
        Result<std::unique_ptr<Av::AudioDecoder>> opened = Av::AudioDecoder::Open(m_address, &check);
        if (!opened) {
            Finish(opened.Error());
            return;
        }
        {
            std::lock_guard lock(m_mutex);
            m_opened = true;
        }
        std::vector<std::int16_t> decoded;
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [&] { return cancelled || m_samples.size() < kAhead; });
                if (cancelled) {
                    return;
                }
            }
            decoded.clear();
            Result<bool> more = (*opened)->Decode(decoded);
            if (m_skip > 0) {  // Decoded and dropped up to the starting position.
                // With 1000 samples to skip and chunks of 400, this drops 400, 400 and 200, and
                // keeps the last 200 of the third chunk.
                const std::size_t n = std::min(m_skip, decoded.size());
                decoded.erase(decoded.begin(), decoded.begin() + static_cast<std::ptrdiff_t>(n));
                m_skip -= n;
            }
            {
                std::lock_guard lock(m_mutex);
                // Stored before Finish can set m_ended, so a reader that sees the end also sees
                // the last samples.
                m_samples.insert(m_samples.end(), decoded.begin(), decoded.end());
            }
            if (!more) {
                Finish(more.Error());
                return;
            }
            if (!*more) {
                // An empty error marks a normal end; Poll tells Ended from Failed by it.
                Finish({});
                return;
            }
        }
    }

    void Finish(std::string error) {
        std::lock_guard lock(m_mutex);
        m_ended = true;
        // Once cancelled, an error is not kept, since nobody is playing this feed any more.
        if (!cancelled) {
            m_error = std::move(error);
        }
    }

    std::string m_address;
    std::size_t m_skip = 0;  // Samples still to drop (worker only).
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::int16_t> m_samples;
    bool m_opened = false;
    bool m_ended = false;
    std::string m_error;
};

SoundStream::~SoundStream() {
    Stop();
}

void SoundStream::Start(const std::string& address, double from) {
    Stop();
    m_feed = SoundFeed::Start(address, from);
}

void SoundStream::Stop() {
    if (m_feed) {
        m_feed->Cancel();
        m_feed.reset();
    }
    // The frame count and last level are left alone, so they carry over from one Start to the
    // next.
    m_started = false;
    m_due = 0;
}

bool SoundStream::Busy() const {
    if (!m_feed) {
        return false;
    }
    const SoundFeed::State state = m_feed->Read();
    if (state.ended) {
        return false;
    }
    return !state.opened || !m_started || (state.available < kFrame && m_due >= kFrameSeconds);
}

SoundStream::Step SoundStream::Poll(double now, float gain, bool paused, std::string& error) {
    if (!m_feed) {
        return Step::Nothing;
    }
    const SoundFeed::State state = m_feed->Read();
    if (!state.error.empty()) {
        error = state.error;
        Stop();
        return Step::Failed;
    }
    if (!m_started) {
        // An ended feed starts even with less than a frame, so a very short sound is still played
        // and the caller sees Started before Ended.
        if (state.available < kFrame && !state.ended) {
            return Step::Nothing;
        }
        m_started = true;
        m_lastTime = now;
        m_due = 0;
        return Step::Started;  // The first frame is due one frame from now.
    }
    const double elapsed = std::max(0.0, now - m_lastTime);
    // Moved on during a pause too, so the paused time is not owed when play resumes.
    m_lastTime = now;
    if (paused) {
        return Step::Nothing;
    }
    // With small steps and a slow decoder the debt stops at 0.25 s, but one long step of 1 s may
    // still owe its full second.
    m_due = std::min(m_due + elapsed, std::max(kMostOwed, elapsed));
    const std::shared_ptr<VoiceOutput> output = Sound::Output();
    gain = std::clamp(gain, 0.f, 1.f);
    VoiceFrame frame;
    // If the deque runs short, the unpaid debt stays for the next Poll.
    while (m_due >= kFrameSeconds && m_feed->TakeFrame(frame)) {
        m_due -= kFrameSeconds;
        double energy = 0;
        for (std::int16_t s : frame) {
            // The gain is applied here for the level only; the output gets the unscaled frame and
            // the gain. A constant sample of 16384 at gain 0.5 gives a level of 0.25.
            const double v = s * static_cast<double>(gain) / 32768.0;
            energy += v * v;
        }
        m_lastLevel = std::sqrt(energy / static_cast<double>(frame.size()));
        ++m_framesPlayed;
        if (output) {
            output->Play(m_stream, frame, gain, now);
        }
    }
    // Read again because the loop may have taken the last samples, in which case the end is
    // reported in this same Poll.
    const SoundFeed::State after = m_feed->Read();
    if (after.ended && after.available == 0) {
        Stop();
        return Step::Ended;
    }
    return Step::Nothing;
}

}  // namespace Expo::Platform
