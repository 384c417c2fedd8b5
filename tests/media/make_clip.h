// Writes small test videos with libavcodec: one plain colour per second of picture, so a
// test knows what each frame must show.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace MediaTest {

// Components run from 0 to 255; MakeColourClip divides them by 255.
struct Rgb {
    int r, g, b;
};

// An MPEG-4 clip in an mp4 file: `fps` frames of each colour in turn. False when it cannot be made.
inline bool MakeColourClip(const std::string& path, const std::vector<Rgb>& colours, int fps = 10,
                           int width = 64, int height = 48) {
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "mp4", path.c_str()) < 0) {
        return false;
    }
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVStream* stream = avformat_new_stream(format, nullptr);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    // Checked together after the allocations, so failures share the cleanup at the end, where the
    // free functions accept null.
    bool ok = codec != nullptr && stream != nullptr && c != nullptr && frame != nullptr && packet != nullptr;
    if (ok) {
        c->width = width;
        c->height = height;
        // One tick is one frame, so pts can simply count frames: at 10 fps, pts 10 is the start of
        // the second colour.
        c->time_base = {1, fps};
        c->framerate = {fps, 1};
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->gop_size = fps;
        // Switches the encoder to the fixed quality given in global_quality. The low quantiser of
        // 2 keeps the decoded colours close to the ones asked for.
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = FF_QP2LAMBDA * 2;
        // Some containers, mp4 among them, keep the codec headers in the file header and not in
        // the packets. The encoder must know this before it is opened.
        if ((format->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
            c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        ok = avcodec_open2(c, codec, nullptr) >= 0 &&
             avcodec_parameters_from_context(stream->codecpar, c) >= 0;
    }
    if (ok) {
        stream->time_base = c->time_base;
        ok = avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
             avformat_write_header(format, nullptr) >= 0;
    }
    // Takes out the packets that are ready. Writing the header may have changed the stream's time
    // base, so timestamps are converted from the encoder's. After a failed write the loop still
    // empties the encoder but writes no more.
    auto drain = [&] {
        while (avcodec_receive_packet(c, packet) == 0) {
            av_packet_rescale_ts(packet, c->time_base, stream->time_base);
            packet->stream_index = stream->index;
            ok = ok && av_interleaved_write_frame(format, packet) >= 0;
        }
    };
    if (ok) {
        frame->format = c->pix_fmt;
        frame->width = width;
        frame->height = height;
        ok = av_frame_get_buffer(frame, 0) >= 0;
    }
    std::int64_t pts = 0;
    for (const Rgb& colour : colours) {
        // BT.601, limited range: what the decoder's conversion expects by default.
        const double r = colour.r / 255.0, g = colour.g / 255.0, b = colour.b / 255.0;
        // Pure red (255, 0, 0) gives y = 81, u = 90 and v = 240.
        const auto y = static_cast<std::uint8_t>(std::lround(16 + 65.481 * r + 128.553 * g + 24.966 * b));
        const auto u = static_cast<std::uint8_t>(std::lround(128 - 37.797 * r - 74.203 * g + 112.0 * b));
        const auto v = static_cast<std::uint8_t>(std::lround(128 + 112.0 * r - 93.786 * g - 18.214 * b));
        for (int i = 0; ok && i < fps; ++i) {
            // The encoder may still hold a reference to the last frame's buffer; this gives the
            // frame a buffer of its own before it is overwritten.
            ok = av_frame_make_writable(frame) >= 0;
            // Rows are found through linesize, which can be larger than the width because of
            // padding. The two chroma planes have half the width and half the height.
            for (int row = 0; ok && row < height; ++row) {
                std::fill_n(frame->data[0] + row * frame->linesize[0], width, y);
            }
            for (int row = 0; ok && row < height / 2; ++row) {
                std::fill_n(frame->data[1] + row * frame->linesize[1], width / 2, u);
                std::fill_n(frame->data[2] + row * frame->linesize[2], width / 2, v);
            }
            frame->pts = pts++;
            ok = ok && avcodec_send_frame(c, frame) >= 0;
            drain();
        }
    }
    if (ok) {
        // A null frame tells the encoder that the input has ended, so that it hands out the
        // packets it held back. They must be written before the trailer.
        avcodec_send_frame(c, nullptr);
        drain();
        ok = av_write_trailer(format) >= 0;
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&c);
    if (format != nullptr) {
        // The output file has to be closed while the format context that holds its handle still
        // exists.
        if (format->pb != nullptr) {
            avio_closep(&format->pb);
        }
        avformat_free_context(format);
    }
    return ok;
}

}  // namespace MediaTest
