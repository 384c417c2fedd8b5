// Opening a media source with libavformat, limited to the protocols of its kind.
//
// A local path always goes through the file protocol (so "concat:x|y" or "pipe:0" given
// as a path stays a missing file name); a URL must be http(s) or rtmp(s), and every nested
// open (playlists, segments, redirects) is limited to the stream transports. Network waits
// end after Media::SetNetworkTimeout's limit. Calls block: run them off the main loop.
#pragma once

#include <memory>
#include <string>

#include "platform/media_probe.h"
#include "platform/result.h"

struct AVCodecContext;
struct AVDictionary;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;

namespace Expo::Platform::Av {

std::string Error(int code);  // libav's text for an error code.
void QuietLibraryLog();       // libav logs nothing of its own (once per process).

// Opens the source and reads its stream information. `cancelled` is polled during blocking
// I/O and must outlive the context. Failures read "cannot open media SOURCE: why" or
// "cannot read media SOURCE: why". Close with avformat_close_input.
Result<AVFormatContext*> OpenInput(const std::string& source, const Media::CancelCheck* cancelled);

// The same limits for a bare connection (Media::Reach): the options to pass to avio_open2.
AVDictionary* StreamOptions();

int InterruptCallback(void* opaque);  // For an AVIOInterruptCB whose opaque is a CancelCheck*.

// An opened source with the decoder of its best stream of one kind, and a packet and a
// frame to decode with; everything is freed with it.
struct StreamDecoder {
    std::string source;
    std::string what;  // "video" or "sound", for failures.
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;

    // kind: an AVMediaType. Failures read "cannot decode WHAT SOURCE: why".
    static Result<std::unique_ptr<StreamDecoder>> Open(const std::string& source, int kind,
                                                       const Media::CancelCheck* cancelled);
    ~StreamDecoder();
    Failure Fail(const std::string& why, int rc) const;  // rc < 0 adds libav's text.
};

}  // namespace Expo::Platform::Av
