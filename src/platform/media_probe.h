// Reading what a video file or stream holds (frame count, frame rate, picture
// size, audio tracks) without decoding it, for the headless players.
//
// Sources are either a local path (opened as a plain file, nothing else) or a
// URL with one of the schemes in IsStreamUrl. Every nested open is limited to
// the protocols of its kind, so a source string can never make the demuxer read
// local files through a URL, run "concat:"/"pipe:" tricks, or open other
// protocols. Calls block: run them off the main loop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace Expo::Platform {

struct MediaInfo {
    bool hasVideo = false;         // A video stream was found.
    std::uint64_t frameCount = 0;  // Frames of the video stream (estimated from its length when unstored).
    double frameRate = 0;          // Frames per second; 0 when unknown.
    double length = 0;             // Seconds of the whole file; 0 when unknown (live streams).
    int width = 0;                 // Picture width in pixels; 0 without video.
    int height = 0;                // Picture height in pixels; 0 without video.
    int audioTrackCount = 0;       // Audio streams in the container.
};

namespace Media {

using CancelCheck = std::function<bool()>;  // Polled during blocking I/O; true aborts it.

bool IsStreamUrl(std::string_view source);  // Starts with http://, https://, rtmp:// or rtmps:// (any case).

// Opens the source and reads its stream information; a failure names the source
// and the reason ("cannot open", "no stream", "cancelled").
Result<MediaInfo> Probe(const std::string& source, const CancelCheck& cancelled = {});

// Opens a URL and reads nothing: success when the far end answers (HTTP status
// below 400, or an accepted stream connection).
Result<void> Reach(const std::string& url, const CancelCheck& cancelled = {});

// Limit of every network wait inside Probe, Reach and the decoders (default 15 s).
void SetNetworkTimeout(double seconds);
std::int64_t NetworkTimeoutMicros();  // That limit in microseconds.

}  // namespace Media

}  // namespace Expo::Platform
