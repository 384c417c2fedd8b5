#include "platform/av/av_input.h"

#include <algorithm>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace Expo::Platform::Av {

namespace {

constexpr const char* kFileProtocols = "file";
// hls and crypto cover playlists with encrypted segments; the rest are the transports under them.
constexpr const char* kStreamProtocols = "http,https,tls,tcp,crypto,hls,rtmp,rtmps";

AVDictionary* OpenOptions(bool stream) {
    if (stream) {
        return StreamOptions();
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", kFileProtocols, 0);
    return options;
}

}  // namespace

std::string Error(int code) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof buffer);
    return buffer;
}

void QuietLibraryLog() {
    static const bool once = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)once;
}

int InterruptCallback(void* opaque) {
    const auto* cancelled = static_cast<const Media::CancelCheck*>(opaque);
    return (cancelled != nullptr && *cancelled && (*cancelled)()) ? 1 : 0;
}

AVDictionary* StreamOptions() {
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", kStreamProtocols, 0);
    const std::string micros = std::to_string(Media::NetworkTimeoutMicros());
    av_dict_set(&options, "rw_timeout", micros.c_str(), 0);
    av_dict_set(&options, "timeout", micros.c_str(), 0);
    av_dict_set(&options, "reconnect", "0", 0);
    return options;
}

Result<AVFormatContext*> OpenInput(const std::string& source, const Media::CancelCheck* cancelled) {
    QuietLibraryLog();
    if (source.empty()) {
        return Failure{"cannot open media: no source given"};
    }
    const bool stream = source.find("://") != std::string::npos;
    if (stream && !Media::IsStreamUrl(source)) {
        return Failure{"cannot open media " + source + ": unsupported scheme"};
    }
    AVFormatContext* context = avformat_alloc_context();
    if (context == nullptr) {
        return Failure{"cannot open media " + source + ": out of memory"};
    }
    context->interrupt_callback.callback = &InterruptCallback;
    context->interrupt_callback.opaque = const_cast<Media::CancelCheck*>(cancelled);

    AVDictionary* options = OpenOptions(stream);
    const std::string name = stream ? source : "file:" + source;
    int rc = avformat_open_input(&context, name.c_str(), nullptr, &options);  // Frees context on failure.
    av_dict_free(&options);
    if (rc < 0) {
        if (cancelled != nullptr && *cancelled && (*cancelled)()) {
            return Failure{"cannot open media " + source + ": cancelled"};
        }
        return Failure{"cannot open media " + source + ": " + Error(rc)};
    }
    rc = avformat_find_stream_info(context, nullptr);
    if (rc < 0) {
        avformat_close_input(&context);
        return Failure{"cannot read media " + source + ": " + Error(rc)};
    }
    return context;
}

}  // namespace Expo::Platform::Av
