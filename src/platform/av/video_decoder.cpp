#include <algorithm>

#include "platform/av/av_input.h"
#include "platform/av/decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace Expo::Platform::Av {

struct VideoDecoder::State {
    std::string source;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    double timeBase = 0;
    std::int64_t startPts = 0;
    int width = 0;
    int height = 0;
    bool draining = false;

    ~State() {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        if (format != nullptr) {
            avformat_close_input(&format);
        }
    }

    Failure Fail(const std::string& what, int rc) const {
        return Failure{"cannot decode video " + source + ": " + what +
                       (rc < 0 ? " (" + Error(rc) + ")" : "")};
    }

    // Reads the next packet of our stream into `packet`; false at the end of the file.
    Result<bool> ReadPacket() {
        for (;;) {
            const int rc = av_read_frame(format, packet);
            if (rc == AVERROR_EOF) {
                return false;
            }
            if (rc < 0) {
                return Fail("read failed", rc);
            }
            if (packet->stream_index == stream) {
                return true;
            }
            av_packet_unref(packet);
        }
    }

    Result<bool> Convert(VideoFrame& out) {
        scaler = sws_getCachedContext(scaler, frame->width, frame->height,
                                      static_cast<AVPixelFormat>(frame->format), width, height,
                                      AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (scaler == nullptr) {
            return Fail("no conversion of this picture format", 0);
        }
        out.width = width;
        out.height = height;
        out.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
        std::uint8_t* planes[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
        int strides[4] = {width * 4, 0, 0, 0};
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
        std::int64_t pts = frame->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE) {
            pts = frame->pts == AV_NOPTS_VALUE ? startPts : frame->pts;
        }
        out.time = std::max(0.0, static_cast<double>(pts - startPts) * timeBase);
        av_frame_unref(frame);
        return true;
    }
};

VideoDecoder::VideoDecoder(std::unique_ptr<State> state) : m_state(std::move(state)) {}
VideoDecoder::~VideoDecoder() = default;

Result<std::unique_ptr<VideoDecoder>> VideoDecoder::Open(const std::string& source, int width, int height,
                                                         const Media::CancelCheck* cancelled) {
    Result<AVFormatContext*> opened = OpenInput(source, cancelled);
    if (!opened) {
        return Failure{opened.Error()};
    }
    auto s = std::make_unique<State>();
    s->source = source;
    s->format = *opened;
    const AVCodec* decoder = nullptr;
    s->stream = av_find_best_stream(s->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (s->stream < 0 || decoder == nullptr) {
        return s->Fail("no video stream", 0);
    }
    AVStream* st = s->format->streams[s->stream];
    s->codec = avcodec_alloc_context3(decoder);
    if (s->codec == nullptr || avcodec_parameters_to_context(s->codec, st->codecpar) < 0) {
        return s->Fail("no decoder context", 0);
    }
    s->codec->thread_count = 1;  // One worker per player is enough for screen-sized clips.
    if (const int rc = avcodec_open2(s->codec, decoder, nullptr); rc < 0) {
        return s->Fail("the decoder does not open", rc);
    }
    s->packet = av_packet_alloc();
    s->frame = av_frame_alloc();
    if (s->packet == nullptr || s->frame == nullptr) {
        return s->Fail("out of memory", 0);
    }
    s->timeBase = av_q2d(st->time_base);
    s->startPts = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
    s->width = width > 0 ? width : s->codec->width;
    s->height = height > 0 ? height : s->codec->height;
    if (s->width <= 0 || s->height <= 0 || s->width > 8192 || s->height > 8192) {
        return s->Fail("no usable picture size", 0);
    }
    return std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(s)));
}

Result<bool> VideoDecoder::Next(VideoFrame& out) {
    State& s = *m_state;
    for (;;) {
        int rc = avcodec_receive_frame(s.codec, s.frame);
        if (rc == 0) {
            return s.Convert(out);
        }
        if (rc == AVERROR_EOF) {
            return false;
        }
        if (rc != AVERROR(EAGAIN)) {
            return s.Fail("decoding failed", rc);
        }
        if (s.draining) {
            return false;
        }
        Result<bool> read = s.ReadPacket();
        if (!read) {
            return Failure{read.Error()};
        }
        if (!*read) {
            s.draining = true;
            avcodec_send_packet(s.codec, nullptr);
            continue;
        }
        rc = avcodec_send_packet(s.codec, s.packet);
        av_packet_unref(s.packet);
        if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA) {
            return s.Fail("decoding failed", rc);
        }
    }
}

Result<bool> VideoDecoder::NextPacket() {
    Result<bool> read = m_state->ReadPacket();
    if (read && *read) {
        av_packet_unref(m_state->packet);
    }
    return read;
}

Result<void> VideoDecoder::Rewind() {
    State& s = *m_state;
    const int rc = av_seek_frame(s.format, s.stream, s.startPts, AVSEEK_FLAG_BACKWARD);
    if (rc < 0) {
        return s.Fail("cannot seek", rc);
    }
    avcodec_flush_buffers(s.codec);
    s.draining = false;
    return {};
}

int VideoDecoder::width() const {
    return m_state->width;
}

int VideoDecoder::height() const {
    return m_state->height;
}

}  // namespace Expo::Platform::Av
