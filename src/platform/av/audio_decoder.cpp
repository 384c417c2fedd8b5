#include <algorithm>

#include "platform/av/av_input.h"
#include "platform/av/decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace Expo::Platform::Av {

struct AudioDecoder::State {
    std::string source;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    bool draining = false;
    bool flushed = false;

    ~State() {
        swr_free(&resampler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        if (format != nullptr) {
            avformat_close_input(&format);
        }
    }

    Failure Fail(const std::string& what, int rc) const {
        return Failure{"cannot decode sound " + source + ": " + what +
                       (rc < 0 ? " (" + Error(rc) + ")" : "")};
    }

    Result<void> Setup() {
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        AVChannelLayout in{};
        if (codec->ch_layout.nb_channels > 0) {
            av_channel_layout_copy(&in, &codec->ch_layout);
        } else {
            av_channel_layout_default(&in, 1);
        }
        const int rc = swr_alloc_set_opts2(&resampler, &mono, AV_SAMPLE_FMT_S16, kSampleRate, &in,
                                           codec->sample_fmt, codec->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        if (rc < 0 || resampler == nullptr) {
            return Fail("no resampler for this format", rc);
        }
        if (const int init = swr_init(resampler); init < 0) {
            return Fail("no resampler for this format", init);
        }
        return {};
    }

    Result<void> Append(const AVFrame* in, std::vector<std::int16_t>& out) {
        const int capacity = swr_get_out_samples(resampler, in != nullptr ? in->nb_samples : 0);
        if (capacity <= 0) {
            return {};
        }
        const std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>(capacity));
        auto* dst = reinterpret_cast<std::uint8_t*>(out.data() + at);
        const int n =
            swr_convert(resampler, &dst, capacity,
                        in != nullptr ? const_cast<const std::uint8_t**>(in->extended_data) : nullptr,
                        in != nullptr ? in->nb_samples : 0);
        if (n < 0) {
            out.resize(at);
            return Fail("resampling failed", n);
        }
        out.resize(at + static_cast<std::size_t>(n));
        return {};
    }
};

AudioDecoder::AudioDecoder(std::unique_ptr<State> state) : m_state(std::move(state)) {}
AudioDecoder::~AudioDecoder() = default;

Result<std::unique_ptr<AudioDecoder>> AudioDecoder::Open(const std::string& source,
                                                         const Media::CancelCheck* cancelled) {
    Result<AVFormatContext*> opened = OpenInput(source, cancelled);
    if (!opened) {
        return Failure{opened.Error()};
    }
    auto s = std::make_unique<State>();
    s->source = source;
    s->format = *opened;
    const AVCodec* decoder = nullptr;
    s->stream = av_find_best_stream(s->format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (s->stream < 0 || decoder == nullptr) {
        return s->Fail("no audio stream", 0);
    }
    s->codec = avcodec_alloc_context3(decoder);
    if (s->codec == nullptr ||
        avcodec_parameters_to_context(s->codec, s->format->streams[s->stream]->codecpar) < 0) {
        return s->Fail("no decoder context", 0);
    }
    if (const int rc = avcodec_open2(s->codec, decoder, nullptr); rc < 0) {
        return s->Fail("the decoder does not open", rc);
    }
    if (s->codec->sample_rate <= 0) {
        return s->Fail("no sample rate", 0);
    }
    s->packet = av_packet_alloc();
    s->frame = av_frame_alloc();
    if (s->packet == nullptr || s->frame == nullptr) {
        return s->Fail("out of memory", 0);
    }
    if (Result<void> ok = s->Setup(); !ok) {
        return Failure{ok.Error()};
    }
    return std::unique_ptr<AudioDecoder>(new AudioDecoder(std::move(s)));
}

Result<bool> AudioDecoder::Decode(std::vector<std::int16_t>& out) {
    State& s = *m_state;
    for (;;) {
        int rc = avcodec_receive_frame(s.codec, s.frame);
        if (rc == 0) {
            Result<void> ok = s.Append(s.frame, out);
            av_frame_unref(s.frame);
            if (!ok) {
                return Failure{ok.Error()};
            }
            return true;
        }
        if (rc != AVERROR(EAGAIN) && rc != AVERROR_EOF) {
            return s.Fail("decoding failed", rc);
        }
        if (s.draining) {
            if (!s.flushed) {
                s.flushed = true;
                if (Result<void> ok = s.Append(nullptr, out); !ok) {
                    return Failure{ok.Error()};
                }
            }
            return false;
        }
        rc = av_read_frame(s.format, s.packet);
        if (rc == AVERROR_EOF) {
            s.draining = true;
            avcodec_send_packet(s.codec, nullptr);
            continue;
        }
        if (rc < 0) {
            return s.Fail("read failed", rc);
        }
        if (s.packet->stream_index == s.stream) {
            rc = avcodec_send_packet(s.codec, s.packet);
        } else {
            rc = 0;
        }
        av_packet_unref(s.packet);
        if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA) {
            return s.Fail("decoding failed", rc);
        }
    }
}

}  // namespace Expo::Platform::Av
