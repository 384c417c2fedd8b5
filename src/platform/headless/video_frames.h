// The pictures of one playing video, decoded ahead on a worker thread.
//
// The main loop names the playback position it wants (Want); the worker decodes forward
// to the last picture at or before it (rewinding for a position behind it) and offers
// that picture once (Take). Behind() is true while the wanted picture is not decoded
// yet, so the fast-forward clock can wait for it. A source that cannot be decoded is
// logged once and shows nothing more.
#pragma once

#include <memory>
#include <string>

#include "platform/av/decoder.h"

namespace Expo::Platform {

class VideoFrames {
public:
    VideoFrames(std::string source, int width, int height);  // Starts decoding.
    ~VideoFrames();                                          // Cancels the worker (never waits for it).
    VideoFrames(const VideoFrames&) = delete;
    VideoFrames& operator=(const VideoFrames&) = delete;

    void Want(double time);          // Main loop: the position to show.
    bool Take(Av::VideoFrame& out);  // Main loop: the picture for it, once, when it is new.
    bool Behind() const;             // The wanted picture is still being decoded.
    bool Failed() const;             // The source could not be decoded.

private:
    struct Shared;  // Between the main loop and the worker, which may outlive this object.
    std::shared_ptr<Shared> m_shared;
};

}  // namespace Expo::Platform
