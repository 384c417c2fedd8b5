/*
 * Opens media sources under a protocol whitelist and pairs them with a decoder. OpenInput tells
 * URLs from local paths by "://", attaches the cancel check to libavformat's blocking I/O and
 * returns a context whose stream information has been read. StreamDecoder::Open builds on it: it
 * picks a stream of the wanted kind and stores each libav object in the new decoder as it is made,
 * so an early return releases what exists so far.
 */
#include "platform/av/av_input.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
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

// The caller owns the returned dictionary and must free it after the open call, which leaves the
// entries it did not use in it.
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
    // The initializer of a function-local static runs once even when several threads arrive
    // together, so OpenInput can call this each time.
    static const bool once = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)once;
}

int InterruptCallback(void* opaque) {
    const auto* cancelled = static_cast<const Media::CancelCheck*>(opaque);
    // Returning 1 makes libav give up the blocking call. A null pointer and an empty function both
    // mean that nothing can cancel it.
    return (cancelled != nullptr && *cancelled && (*cancelled)()) ? 1 : 0;
}

AVDictionary* StreamOptions() {
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", kStreamProtocols, 0);
    const std::string micros = std::to_string(Media::NetworkTimeoutMicros());
    // Protocols differ in the timeout option they read; an entry that none of them takes is merely
    // left over in the dictionary.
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
        // The check is asked again so that a cancelled open is reported as cancelled and not with
        // libav's error text.
        if (cancelled != nullptr && *cancelled && (*cancelled)()) {
            return Failure{"cannot open media " + source + ": cancelled"};
        }
        return Failure{"cannot open media " + source + ": " + Error(rc)};
    }
    rc = avformat_find_stream_info(context, nullptr);
    if (rc < 0) {
        // The context is open by now, so this path has to close it, unlike the failed open above.
        avformat_close_input(&context);
        return Failure{"cannot read media " + source + ": " + Error(rc)};
    }
    return context;
}

Result<std::unique_ptr<StreamDecoder>> StreamDecoder::Open(const std::string& source, int kind,
                                                           const Media::CancelCheck* cancelled) {
    Result<AVFormatContext*> opened = OpenInput(source, cancelled);
    if (!opened) {
        return Failure{opened.Error()};
    }
    auto d = std::make_unique<StreamDecoder>();
    d->source = source;
    d->what = kind == AVMEDIA_TYPE_VIDEO ? "video" : "sound";
    // The decoder takes over the context here; the returns below close it through the destructor.
    d->format = *opened;
    const AVCodec* decoder = nullptr;
    d->stream = av_find_best_stream(d->format, static_cast<AVMediaType>(kind), -1, -1, &decoder, 0);
    // A negative index also covers a stream that exists but has no decoder, so both cases give the
    // same message.
    if (d->stream < 0 || decoder == nullptr) {
        return d->Fail("no " + std::string(kind == AVMEDIA_TYPE_VIDEO ? "video" : "audio") + " stream", 0);
    }
    d->codec = avcodec_alloc_context3(decoder);
    if (d->codec == nullptr ||
        avcodec_parameters_to_context(d->codec, d->format->streams[d->stream]->codecpar) < 0) {
        return d->Fail("no decoder context", 0);
    }
    d->codec->thread_count = 1;  // One worker per player is enough for screen-sized clips.
    if (const int rc = avcodec_open2(d->codec, decoder, nullptr); rc < 0) {
        return d->Fail("the decoder does not open", rc);
    }
    d->packet = av_packet_alloc();
    d->frame = av_frame_alloc();
    if (d->packet == nullptr || d->frame == nullptr) {
        return d->Fail("out of memory", 0);
    }
    return d;
}

// The libav free functions accept a pointer that holds null, so an object left half built by a
// failed Open can be destroyed too.
StreamDecoder::~StreamDecoder() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    if (format != nullptr) {
        avformat_close_input(&format);
    }
}

// With rc 0 the text ends at the reason, as in "cannot decode sound a.mp3: no sample rate"; a
// negative rc adds libav's text in brackets.
Failure StreamDecoder::Fail(const std::string& why, int rc) const {
    return Failure{"cannot decode " + what + " " + source + ": " + why +
                   (rc < 0 ? " (" + Error(rc) + ")" : "")};
}

}  // namespace Expo::Platform::Av
