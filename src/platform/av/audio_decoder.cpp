/*
 * Turns one audio stream of a source into 48 kHz mono 16-bit samples. Open builds a StreamDecoder
 * and a resampler matched to its codec; Decode then pulls frames, feeds packets when the codec
 * runs dry, and passes each frame through Append onto the caller's vector. At the end of the file
 * the codec is drained first and the resampler second, since both can hold samples back.
 */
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
    std::unique_ptr<StreamDecoder> d;
    SwrContext* resampler = nullptr;
    // Set once the codec has been sent the null packet; from then on no packet is read.
    bool draining = false;
    // Set before the resampler's tail is taken, so the tail is asked for at most once.
    bool flushed = false;

    ~State() { swr_free(&resampler); }

    Result<void> Setup() {
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        const AVCodecContext* codec = d->codec;
        AVChannelLayout in{};
        // A codec that reports no channels is treated as mono, so the resampler still gets a valid
        // input layout.
        if (codec->ch_layout.nb_channels > 0) {
            av_channel_layout_copy(&in, &codec->ch_layout);
        } else {
            av_channel_layout_default(&in, 1);
        }
        const int rc = swr_alloc_set_opts2(&resampler, &mono, AV_SAMPLE_FMT_S16, kSampleRate, &in,
                                           codec->sample_fmt, codec->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        if (rc < 0 || resampler == nullptr) {
            return d->Fail("no resampler for this format", rc);
        }
        if (const int init = swr_init(resampler); init < 0) {
            return d->Fail("no resampler for this format", init);
        }
        return {};
    }

    // A null frame asks the resampler for the samples it still holds. The vector grows to the
    // upper bound from swr_get_out_samples and is then cut to what was written: with 100 samples
    // present, a capacity of 1056 and 1024 converted, it goes to 1156 and ends at 1124. On failure
    // it returns to its old size.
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
            return d->Fail("resampling failed", n);
        }
        out.resize(at + static_cast<std::size_t>(n));
        return {};
    }
};

AudioDecoder::AudioDecoder(std::unique_ptr<State> state) : m_state(std::move(state)) {}
AudioDecoder::~AudioDecoder() = default;

Result<std::unique_ptr<AudioDecoder>> AudioDecoder::Open(const std::string& source,
                                                         const Media::CancelCheck* cancelled) {
    Result<std::unique_ptr<StreamDecoder>> opened =
        StreamDecoder::Open(source, AVMEDIA_TYPE_AUDIO, cancelled);
    if (!opened) {
        return Failure{opened.Error()};
    }
    auto s = std::make_unique<State>();
    s->d = std::move(*opened);
    if (s->d->codec->sample_rate <= 0) {
        return s->d->Fail("no sample rate", 0);
    }
    if (Result<void> ok = s->Setup(); !ok) {
        return Failure{ok.Error()};
    }
    return std::unique_ptr<AudioDecoder>(new AudioDecoder(std::move(s)));
}

Result<bool> AudioDecoder::Decode(std::vector<std::int16_t>& out) {
    State& s = *m_state;
    StreamDecoder& d = *s.d;
    for (;;) {
        int rc = avcodec_receive_frame(d.codec, d.frame);
        if (rc == 0) {
            Result<void> ok = s.Append(d.frame, out);
            av_frame_unref(d.frame);
            if (!ok) {
                return Failure{ok.Error()};
            }
            return true;
        }
        if (rc != AVERROR(EAGAIN) && rc != AVERROR_EOF) {
            return d.Fail("decoding failed", rc);
        }
        if (s.draining) {
            if (!s.flushed) {
                s.flushed = true;
                if (Result<void> ok = s.Append(nullptr, out); !ok) {
                    return Failure{ok.Error()};
                }
            }
            // The flush above may have added samples to out, so the caller must use them even
            // though the result is false.
            return false;
        }
        rc = av_read_frame(d.format, d.packet);
        if (rc == AVERROR_EOF) {
            s.draining = true;
            avcodec_send_packet(d.codec, nullptr);
            continue;
        }
        if (rc < 0) {
            return d.Fail("read failed", rc);
        }
        if (d.packet->stream_index == d.stream) {
            rc = avcodec_send_packet(d.codec, d.packet);
        } else {
            rc = 0;
        }
        av_packet_unref(d.packet);
        // A packet with invalid data is passed over and the loop goes on, so one damaged packet
        // does not end the sound.
        if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA) {
            return d.Fail("decoding failed", rc);
        }
    }
}

}  // namespace Expo::Platform::Av
