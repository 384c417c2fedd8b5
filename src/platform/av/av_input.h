// Opening a media source with libavformat, limited to the protocols of its kind.
//
// A local path always goes through the file protocol (so "concat:x|y" or "pipe:0" given
// as a path stays a missing file name); a URL must be http(s) or rtmp(s), and every nested
// open (playlists, segments, redirects) is limited to the stream transports. Network waits
// end after Media::SetNetworkTimeout's limit. Calls block: run them off the main loop.
#pragma once

#include <string>

#include "platform/media_probe.h"
#include "platform/result.h"

struct AVFormatContext;
struct AVDictionary;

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

}  // namespace Expo::Platform::Av
