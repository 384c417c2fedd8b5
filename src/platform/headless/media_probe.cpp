#include "platform/media_probe.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace Expo::Platform::Media {

namespace {

std::atomic<std::int64_t> g_networkTimeoutMicros{15'000'000};

constexpr const char* kFileProtocols = "file";
// hls and crypto cover playlists with encrypted segments; the rest are the transports under them.
constexpr const char* kStreamProtocols = "http,https,tls,tcp,crypto,hls,rtmp,rtmps";

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

std::string AvError(int code) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof buffer);
    return buffer;
}

int InterruptCallback(void* opaque) {
    const auto* cancelled = static_cast<const CancelCheck*>(opaque);
    return (cancelled != nullptr && *cancelled && (*cancelled)()) ? 1 : 0;
}

// Options shared by every open: the protocol limits and, for networks, the wait limit.
AVDictionary* OpenOptions(bool stream) {
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", stream ? kStreamProtocols : kFileProtocols, 0);
    if (stream) {
        const std::string micros = std::to_string(g_networkTimeoutMicros.load());
        av_dict_set(&options, "rw_timeout", micros.c_str(), 0);
        av_dict_set(&options, "timeout", micros.c_str(), 0);
        av_dict_set(&options, "reconnect", "0", 0);
    }
    return options;
}

// A local path always goes through the file protocol, so "concat:x|y" or "pipe:0"
// given as a clip path stays a (missing) file name.
std::string OpenName(const std::string& source, bool stream) {
    return stream ? source : "file:" + source;
}

void QuietLibraryLog() {
    static const bool once = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)once;
}

double Rational(AVRational r) {
    return r.den == 0 ? 0.0 : static_cast<double>(r.num) / static_cast<double>(r.den);
}

}  // namespace

bool IsStreamUrl(std::string_view source) {
    return StartsWithNoCase(source, "http://") || StartsWithNoCase(source, "https://") ||
           StartsWithNoCase(source, "rtmp://") || StartsWithNoCase(source, "rtmps://");
}

void SetNetworkTimeout(double seconds) {
    g_networkTimeoutMicros = static_cast<std::int64_t>(std::max(0.001, seconds) * 1e6);
}

Result<MediaInfo> Probe(const std::string& source, const CancelCheck& cancelled) {
    QuietLibraryLog();
    if (source.empty()) {
        return Failure{"cannot open media: no source given"};
    }
    const bool stream = source.find("://") != std::string::npos;
    if (stream && !IsStreamUrl(source)) {
        return Failure{"cannot open media " + source + ": unsupported scheme"};
    }

    AVFormatContext* context = avformat_alloc_context();
    if (context == nullptr) {
        return Failure{"cannot open media " + source + ": out of memory"};
    }
    context->interrupt_callback.callback = &InterruptCallback;
    context->interrupt_callback.opaque = const_cast<CancelCheck*>(&cancelled);

    AVDictionary* options = OpenOptions(stream);
    const std::string name = OpenName(source, stream);
    int rc = avformat_open_input(&context, name.c_str(), nullptr, &options);  // Frees context on failure.
    av_dict_free(&options);
    if (rc < 0) {
        if (cancelled && cancelled()) {
            return Failure{"cannot open media " + source + ": cancelled"};
        }
        return Failure{"cannot open media " + source + ": " + AvError(rc)};
    }

    rc = avformat_find_stream_info(context, nullptr);
    if (rc < 0) {
        avformat_close_input(&context);
        return Failure{"cannot read media " + source + ": " + AvError(rc)};
    }

    MediaInfo info;
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0) {
        info.length = static_cast<double>(context->duration) / AV_TIME_BASE;
    }
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* s = context->streams[i];
        const AVCodecParameters* codec = s->codecpar;
        if (codec->codec_type == AVMEDIA_TYPE_AUDIO) {
            ++info.audioTrackCount;
            continue;
        }
        if (codec->codec_type != AVMEDIA_TYPE_VIDEO || info.hasVideo ||
            (s->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0) {
            continue;
        }
        info.hasVideo = true;
        info.width = codec->width;
        info.height = codec->height;
        info.frameRate = Rational(s->avg_frame_rate);
        if (info.frameRate <= 0) {
            info.frameRate = Rational(s->r_frame_rate);
        }
        double streamLength = 0;
        if (s->duration != AV_NOPTS_VALUE && s->duration > 0) {
            streamLength = static_cast<double>(s->duration) * Rational(s->time_base);
        }
        if (s->nb_frames > 0) {
            info.frameCount = static_cast<std::uint64_t>(s->nb_frames);
        } else {
            const double len = streamLength > 0 ? streamLength : info.length;
            info.frameCount = static_cast<std::uint64_t>(std::llround(std::max(0.0, len * info.frameRate)));
        }
    }
    avformat_close_input(&context);

    if (!info.hasVideo && info.audioTrackCount == 0) {
        return Failure{"cannot read media " + source + ": no audio or video stream"};
    }
    return info;
}

Result<void> Reach(const std::string& url, const CancelCheck& cancelled) {
    QuietLibraryLog();
    if (!IsStreamUrl(url)) {
        return Failure{"cannot reach " + url + ": not an http(s) or rtmp(s) URL"};
    }
    AVIOInterruptCB interrupt{&InterruptCallback, const_cast<CancelCheck*>(&cancelled)};
    AVDictionary* options = OpenOptions(true);
    AVIOContext* io = nullptr;
    const int rc = avio_open2(&io, url.c_str(), AVIO_FLAG_READ, &interrupt, &options);
    av_dict_free(&options);
    if (rc < 0) {
        return Failure{"cannot reach " + url + ": " + AvError(rc)};
    }
    avio_closep(&io);
    return {};
}

}  // namespace Expo::Platform::Media
