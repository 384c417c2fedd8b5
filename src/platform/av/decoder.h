// Decoders over libavformat/libavcodec: pictures as RGBA at a chosen size, sound as
// 48 kHz mono 16-bit PCM (the voice format, so every sound shares one output).
//
// Sources open as av_input.h says (local files through the file protocol only, URLs
// limited to the stream transports). Every call blocks: run decoders on a worker thread.
// The cancel check given to Open is polled during blocking I/O and must outlive the decoder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/media_probe.h"
#include "platform/result.h"

namespace Expo::Platform::Av {

struct VideoFrame {
    double time = 0;  // Seconds from the start of the stream.
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4, rows top to bottom.
};

class VideoDecoder {
public:
    // The first video stream of the source, scaled to width x height (0: the picture's size).
    static Result<std::unique_ptr<VideoDecoder>> Open(const std::string& source, int width, int height,
                                                      const Media::CancelCheck* cancelled);
    ~VideoDecoder();

    Result<bool> Next(VideoFrame& out);  // The next picture in order; false at the end.
    Result<bool> NextPacket();  // Reads one packet of the stream without decoding it; false at the end.
    Result<void> Rewind();      // Back to the first picture.
    int width() const;          // Output size.
    int height() const;

private:
    struct State;
    explicit VideoDecoder(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

class AudioDecoder {
public:
    static constexpr int kSampleRate = 48000;

    // The first audio stream of the source, mixed down to mono and resampled to 48 kHz.
    static Result<std::unique_ptr<AudioDecoder>> Open(const std::string& source,
                                                      const Media::CancelCheck* cancelled);
    ~AudioDecoder();

    // Appends the samples of the next decoded packet(s) to out; false at the end of the stream.
    Result<bool> Decode(std::vector<std::int16_t>& out);

private:
    struct State;
    explicit AudioDecoder(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

}  // namespace Expo::Platform::Av
