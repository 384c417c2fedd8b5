/*
 * Decodes one video stream of a source into RGBA pictures of a fixed output size. Next asks the
 * codec for a frame first and reads a packet only when it has none ready; Convert then scales the
 * frame and works out its time. NextPacket takes packets from the same file position without
 * decoding them. At the end of the file a null packet drains the pictures the codec still holds,
 * and Rewind clears that state so decoding can start again.
 */
#include <algorithm>

#include "platform/av/av_input.h"
#include "platform/av/decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace Expo::Platform::Av {

struct VideoDecoder::State {
    std::unique_ptr<StreamDecoder> d;
    SwsContext* scaler = nullptr;
    // Seconds per timestamp unit of the stream.
    double timeBase = 0;
    // The timestamp that counts as time zero, in stream units; 0 when the stream gives none.
    std::int64_t startPts = 0;
    int width = 0;
    int height = 0;
    bool draining = false;

    ~State() { sws_freeContext(scaler); }

    // Reads the next packet of our stream into the packet; false at the end of the file.
    Result<bool> ReadPacket() {
        for (;;) {
            const int rc = av_read_frame(d->format, d->packet);
            if (rc == AVERROR_EOF) {
                return false;
            }
            if (rc < 0) {
                return d->Fail("read failed", rc);
            }
            if (d->packet->stream_index == d->stream) {
                return true;
            }
            // A packet of another stream must be released here, or its data would leak when the
            // next read fills the packet.
            av_packet_unref(d->packet);
        }
    }

    Result<bool> Convert(VideoFrame& out) {
        AVFrame* frame = d->frame;
        // The scaler is reused while the picture's size and format stay the same, and rebuilt when
        // they change in mid-stream.
        scaler = sws_getCachedContext(scaler, frame->width, frame->height,
                                      static_cast<AVPixelFormat>(frame->format), width, height,
                                      AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (scaler == nullptr) {
            return d->Fail("no conversion of this picture format", 0);
        }
        out.width = width;
        out.height = height;
        out.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
        std::uint8_t* planes[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
        int strides[4] = {width * 4, 0, 0, 0};
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
        std::int64_t pts = frame->best_effort_timestamp;
        // A picture without a timestamp counts as the start. With a time base of 1/90000, a start
        // of 9000 and a timestamp of 99000, the time is 1 second; a timestamp before the start is
        // raised to 0.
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
    Result<std::unique_ptr<StreamDecoder>> opened =
        StreamDecoder::Open(source, AVMEDIA_TYPE_VIDEO, cancelled);
    if (!opened) {
        return Failure{opened.Error()};
    }
    auto s = std::make_unique<State>();
    s->d = std::move(*opened);
    const AVStream* st = s->d->format->streams[s->d->stream];
    s->timeBase = av_q2d(st->time_base);
    s->startPts = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
    // Each side falls back on its own: asking for 640 x 0 of a 1920 x 1080 picture gives 640 x
    // 1080.
    s->width = width > 0 ? width : s->d->codec->width;
    s->height = height > 0 ? height : s->d->codec->height;
    // The limit applies to the output size and so bounds each picture's buffer: 8192 x 8192 x 4
    // bytes is 256 MiB.
    if (s->width <= 0 || s->height <= 0 || s->width > 8192 || s->height > 8192) {
        return s->d->Fail("no usable picture size", 0);
    }
    return std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(s)));
}

Result<bool> VideoDecoder::Next(VideoFrame& out) {
    State& s = *m_state;
    StreamDecoder& d = *s.d;
    for (;;) {
        int rc = avcodec_receive_frame(d.codec, d.frame);
        if (rc == 0) {
            return s.Convert(out);
        }
        if (rc == AVERROR_EOF) {
            return false;
        }
        if (rc != AVERROR(EAGAIN)) {
            return d.Fail("decoding failed", rc);
        }
        // After the null packet there is nothing more to feed, so a codec without a picture means
        // the end.
        if (s.draining) {
            return false;
        }
        Result<bool> read = s.ReadPacket();
        if (!read) {
            return Failure{read.Error()};
        }
        if (!*read) {
            s.draining = true;
            avcodec_send_packet(d.codec, nullptr);
            continue;
        }
        rc = avcodec_send_packet(d.codec, d.packet);
        // The codec keeps its own reference to the data it needs, so the packet is released
        // whether or not it was accepted.
        av_packet_unref(d.packet);
        if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA) {
            return d.Fail("decoding failed", rc);
        }
    }
}

// Moves the file position on without telling the codec, so a later Next continues with the packets
// after this one.
Result<bool> VideoDecoder::NextPacket() {
    Result<bool> read = m_state->ReadPacket();
    if (read && *read) {
        av_packet_unref(m_state->d->packet);
    }
    return read;
}

Result<void> VideoDecoder::Rewind() {
    State& s = *m_state;
    // Seeking backward lands on a keyframe at or before the start, from which the codec can build
    // complete pictures.
    const int rc = av_seek_frame(s.d->format, s.d->stream, s.startPts, AVSEEK_FLAG_BACKWARD);
    if (rc < 0) {
        return s.d->Fail("cannot seek", rc);
    }
    // The flush drops buffered pictures and also ends the codec's drained state; without it the
    // next receive would go on reporting the end.
    avcodec_flush_buffers(s.d->codec);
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
