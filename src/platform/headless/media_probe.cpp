/*
 * Opens a media source through libavformat just long enough to read its length, tracks and picture
 * data, or to learn whether a network URL can be opened at all. Both jobs report failure as text
 * in a Result and pass the caller's cancel check down to libav, so a blocked open can be given up.
 * The network timeout is one process-wide atomic, so it can be set on one thread and read on
 * another.
 */
#include "platform/media_probe.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <string>

#include "platform/av/av_input.h"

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

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // std::tolower is undefined for negative values, hence the cast for bytes above 127.
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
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
    // The floor turns zero, negative and NaN input into 1000 microseconds; 2.5 seconds is stored
    // as 2500000.
    g_networkTimeoutMicros = static_cast<std::int64_t>(std::max(0.001, seconds) * 1e6);
}

Result<MediaInfo> Probe(const std::string& source, const CancelCheck& cancelled) {
    Result<AVFormatContext*> opened = Av::OpenInput(source, &cancelled);
    if (!opened) {
        return Failure{opened.Error()};
    }
    AVFormatContext* context = *opened;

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
        // The first real video stream wins. Cover art is stored as a video stream too, so an audio
        // file with a picture keeps hasVideo false.
        if (codec->codec_type != AVMEDIA_TYPE_VIDEO || info.hasVideo ||
            (s->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0) {
            continue;
        }
        info.hasVideo = true;
        info.width = codec->width;
        info.height = codec->height;
        info.frameRate = Rational(s->avg_frame_rate);
        // An unknown average rate of 0/0 comes out of Rational as 0, which selects the stream's
        // base rate instead.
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
            // Without a stored count the frames are estimated: 10 s at 30000/1001 fps is 299.7,
            // rounded to 300.
            const double len = streamLength > 0 ? streamLength : info.length;
            info.frameCount = static_cast<std::uint64_t>(std::llround(std::max(0.0, len * info.frameRate)));
        }
    }
    // Closed before the check below so that both returns release the context; info holds only
    // copied values.
    avformat_close_input(&context);

    if (!info.hasVideo && info.audioTrackCount == 0) {
        return Failure{"cannot read media " + source + ": no audio or video stream"};
    }
    return info;
}

Result<void> Reach(const std::string& url, const CancelCheck& cancelled) {
    Av::QuietLibraryLog();
    if (!IsStreamUrl(url)) {
        return Failure{"cannot reach " + url + ": not an http(s) or rtmp(s) URL"};
    }
    // libav keeps a raw pointer to the cancel check, which is sound because the connection is
    // closed before this function returns.
    AVIOInterruptCB interrupt{&Av::InterruptCallback, const_cast<CancelCheck*>(&cancelled)};
    AVDictionary* options = Av::StreamOptions();
    AVIOContext* io = nullptr;
    const int rc = avio_open2(&io, url.c_str(), AVIO_FLAG_READ, &interrupt, &options);
    // avio_open2 leaves unconsumed options in the dictionary, so it is freed on success and
    // failure alike.
    av_dict_free(&options);
    if (rc < 0) {
        return Failure{"cannot reach " + url + ": " + Av::Error(rc)};
    }
    avio_closep(&io);
    return {};
}

std::int64_t NetworkTimeoutMicros() {
    return g_networkTimeoutMicros.load();
}

}  // namespace Expo::Platform::Media
