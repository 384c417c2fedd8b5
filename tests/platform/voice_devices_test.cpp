// Headless voice devices: the microphone setting, WAV files in and out, the tone
// and file microphones, and the output's mix and level meters.
#include "platform/headless/voice_devices.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/config.h"
#include "platform/json.h"
#include "platform/voice_support.h"

namespace {

using namespace Expo::Platform;
namespace fs = std::filesystem;

// Exercises the headless voice path from setting text to finished file: texts are parsed into a
// microphone choice, the choice becomes a microphone, WAV bytes are written and read back, and
// frames played into the output are mixed, metered and saved. Expected signals come from Tone or
// ToneMicrophone. Where conversion or mixing changes the samples, they are judged by their level
// at a frequency instead of one by one. Tests that write files own a TempFolder, whose destructor
// deletes the directory, so the files have to be read back before the test ends.
struct TempFolder {
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "expo-voice-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place and creates the directory, so the
        // pattern has to be a mutable string and path is taken from it afterwards.
        EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
        path = pattern;
    }
    ~TempFolder() {
        // With an error_code, a failed removal is reported in ec instead of as a filesystem_error;
        // an exception leaving this destructor would end the whole test run.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

// The stream is flushed and closed as it goes out of scope, so the file is complete by the time
// the caller opens it.
void WriteBytes(const fs::path& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The sample count is seconds times rate, cut to a whole number: 0.5 s at 24000 gives 12000. The
// phase is computed from the index instead of being summed up, so rounding errors do not build up
// along the tone. An amplitude of 1 peaks at 32767, which still fits 16 bits.
std::vector<std::int16_t> Tone(double frequency, double seconds, int rate, double amplitude = 0.5) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<std::int16_t>(amplitude * 32767 *
                                           std::sin(2 * std::numbers::pi * frequency * i / rate));
    }
    return out;
}

// A tone without an amplitude gets 0.5; an amplitude of exactly 1 is accepted, 0 and 1.5 are not.
// The frequency has to lie above 0 and below 24000, half the 48 kHz sample rate. NaN has a row of
// its own because it fails ordered comparisons, so a check for "too low or too high" would let it
// pass. Text left over after the number, as in 440Hz, also refuses the setting.
TEST(MicrophoneChoice, SettingTexts) {
    const struct {
        const char* text;
        bool ok;
        MicrophoneChoice::Kind kind;
        double frequency, amplitude;
    } cases[] = {
        {"none", true, MicrophoneChoice::Kind::None, 0, 0},
        {"tone:440", true, MicrophoneChoice::Kind::Tone, 440, 0.5},
        {"tone:1000.5:0.25", true, MicrophoneChoice::Kind::Tone, 1000.5, 0.25},
        {"tone:440:1", true, MicrophoneChoice::Kind::Tone, 440, 1},
        {"file:voice.wav", true, MicrophoneChoice::Kind::File, 0, 0},
        {"tone:", false, {}, 0, 0},
        {"tone:0", false, {}, 0, 0},
        {"tone:24000", false, {}, 0, 0},
        {"tone:440Hz", false, {}, 0, 0},
        {"tone:440:0", false, {}, 0, 0},
        {"tone:440:1.5", false, {}, 0, 0},
        {"tone:nan", false, {}, 0, 0},
        {"file:", false, {}, 0, 0},
        {"mic", false, {}, 0, 0},
        {"", false, {}, 0, 0},
    };
    for (const auto& c : cases) {
        Result<MicrophoneChoice> choice = MicrophoneChoice::Parse(c.text);
        ASSERT_EQ(choice.Ok(), c.ok) << c.text << ": " << choice.Error();
        // The other fields are compared for accepted texts alone; in the refused rows they are
        // mere placeholders.
        if (c.ok) {
            EXPECT_EQ(choice->kind, c.kind) << c.text;
            EXPECT_DOUBLE_EQ(choice->frequency, c.frequency) << c.text;
            EXPECT_DOUBLE_EQ(choice->amplitude, c.amplitude) << c.text;
        }
    }
}

// Missing voice settings load as empty strings. A relative path is joined to the folder passed to
// FromText, and for the microphone the file: prefix stays in front of the joined path. A text that
// MicrophoneChoice cannot parse fails the whole load.
TEST(MicrophoneChoice, SettingsAreOptionalCheckedAndResolvedBesideTheFile) {
    Json::Value settings;
    ASSERT_TRUE(Json::Parse(R"({
        "backendBaseUrl": "http://127.0.0.1:1", "chatHost": "127.0.0.1:2", "chatRestBaseUrl": "http://127.0.0.1:2",
        "chatSocketUrl": "ws://127.0.0.1:2/ws?authToken=", "flagServiceBaseUrl": "http://127.0.0.1:1",
        "sessionCipherKey": "k3y-0f-th1rty-tw0-ch4racters!!xx", "sessionCipherIv": "8080808080808080",
        "tokenUserName": "u", "tokenPassword": "p", "realtimeAppId": "a", "realtimeChatAppId": "c",
        "realtimeVoiceAppId": "v", "realtimeRegion": "r", "realtimeServer": "s", "realtimeProtocol": "p",
        "gameVersion": "1", "maxCCU": 1, "hostedVideoApiBaseUrl": "https://v.test", "hostedVideoAccessToken": "t",
        "homePage": "https://h.test", "appVersion": "1", "dataFolder": "d", "logLevel": "off",
        "httpTimeoutSeconds": 30, "socketTimeoutSeconds": 60, "realtimeChatHistory": 20})",
                            settings)
                    .Ok());
    // Each variant is dumped to text and loaded again, so it goes through the parsing and checking
    // of a settings text.
    const auto load = [&](const Json::Value& s) { return Config::FromText(s.Dump(), "/srv/expo", nullptr); };
    Result<Config> absent = load(settings);
    ASSERT_TRUE(absent.Ok()) << absent.Error();
    EXPECT_EQ(absent->voiceMicrophone, "");
    EXPECT_EQ(absent->voiceOutputFile, "");

    Json::Value given = settings;
    given.Set("voiceMicrophone", "file:voices/a.wav").Set("voiceOutputFile", "out/heard.wav");
    Result<Config> resolved = load(given);
    ASSERT_TRUE(resolved.Ok()) << resolved.Error();
    EXPECT_EQ(resolved->voiceMicrophone, "file:/srv/expo/voices/a.wav");
    EXPECT_EQ(resolved->voiceOutputFile, "/srv/expo/out/heard.wav");

    Json::Value wrong = settings;
    wrong.Set("voiceMicrophone", "tone:loud");
    Result<Config> refused = load(wrong);
    ASSERT_FALSE(refused.Ok());
    EXPECT_NE(refused.Error().find("'voiceMicrophone'"), std::string::npos) << refused.Error();
}

TEST(Wav, WrittenFilesReadBackAndOtherRatesAndChannelsAreConverted) {
    TempFolder dir;
    const std::vector<std::int16_t> tone = Tone(440, 0.5, 48000);
    WriteBytes(dir.path / "mono.wav", Wav::Encode(tone, 48000));
    Result<std::vector<std::int16_t>> mono = Wav::ReadVoice(dir.path / "mono.wav");
    ASSERT_TRUE(mono.Ok()) << mono.Error();
    // Mono at 48 kHz needs no conversion, so the samples must come back bit for bit. The converted
    // file below can be held to its length and level only.
    EXPECT_EQ(*mono, tone);

    // A stereo file at 24 kHz: one channel the tone, the other silent; heard at half level.
    const std::vector<std::int16_t> low = Tone(440, 0.5, 24000, 0.8);
    // Encode is used here for its header and for a data chunk of the right size: 12000 stereo
    // pairs need 24000 samples, or 48000 bytes. The header fields that depend on the channel count
    // are then patched by hand.
    Bytes stereo = Wav::Encode(std::vector<std::int16_t>(low.size() * 2), 24000);
    stereo[22] = 2;                            // channels
    stereo[32] = 4;                            // block align
    const std::uint32_t byteRate = 24000 * 4;  // bytes per second
    // The field is stored lowest byte first: 96000 is 0x00017700 and becomes 00 77 01 00.
    for (int i = 0; i < 4; ++i) {
        stereo[28 + i] = static_cast<std::uint8_t>(byteRate >> (8 * i));
    }
    // The samples start at offset 44 and a pair takes 4 bytes, so the first channel of pair i sits
    // at 44 + 4i and 45 + 4i. The two bytes after it stay zero, which is the silent channel.
    for (std::size_t i = 0; i < low.size(); ++i) {
        stereo[44 + 4 * i] = static_cast<std::uint8_t>(low[i]);
        stereo[45 + 4 * i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(low[i]) >> 8);
    }
    WriteBytes(dir.path / "stereo.wav", stereo);
    Result<std::vector<std::int16_t>> converted = Wav::ReadVoice(dir.path / "stereo.wav");
    ASSERT_TRUE(converted.Ok()) << converted.Error();
    EXPECT_NEAR(static_cast<double>(converted->size()), 24000.0, 2);  // 0.5 s at 48 kHz
    // The mean of 0.8 and 0 is 0.4. The level also proves the rate conversion: samples at 24 kHz
    // taken as 48 kHz would put the tone at 880 Hz.
    EXPECT_NEAR(VoiceTest::ToneLevel(*converted, 440), 0.4, 0.02);
}

TEST(Wav, UnusableFilesAreRefusedWithAReason) {
    TempFolder dir;
    const Bytes good = Wav::Encode(Tone(440, 0.1, 48000), 48000);
    // Each variant differs from the good file in one header byte, so the refusal can be traced to
    // that field. Offset 20 holds the format code, 22 the channel count and 34 the bits per
    // sample. Offset 25 is the second byte of the sample rate; clearing it turns 0xBB80 into
    // 0x0080.
    const auto with = [&](std::size_t at, std::uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    // The two shortened files end at different places. 36 bytes stop before the header of the data
    // chunk, while 100 bytes keep a header that announces 9600 bytes with just 56 behind it.
    const struct {
        const char* name;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"text.wav", Bytes{'h', 'e', 'l', 'l', 'o'}, "not a WAV file"},
        {"float.wav", with(20, 3), "16-bit PCM"},
        {"8bit.wav", with(34, 8), "16-bit PCM"},
        {"rate.wav", with(25, 0), "sample rate"},  // 48000 -> 128 Hz
        {"short.wav", Bytes(good.begin(), good.begin() + 100), "cut short"},
        {"nodata.wav", Bytes(good.begin(), good.begin() + 36), "no data chunk"},
        {"nochannels.wav", with(22, 0), "channels"},
    };
    for (const auto& c : cases) {
        WriteBytes(dir.path / c.name, c.bytes);
        Result<std::vector<std::int16_t>> read = Wav::ReadVoice(dir.path / c.name);
        ASSERT_FALSE(read.Ok()) << c.name;
        EXPECT_NE(read.Error().find(c.reason), std::string::npos) << c.name << ": " << read.Error();
    }
    EXPECT_FALSE(Wav::ReadVoice(dir.path / "missing.wav").Ok());
}

TEST(Microphones, ToneIsContinuousAcrossFramesAndAFilePlaysOnceThenSilence) {
    Result<MicrophoneChoice> choice = MicrophoneChoice::Parse("tone:440:0.5");
    Result<std::shared_ptr<Microphone>> tone = CreateMicrophone(*choice);
    // Success alone is not enough to read frames, because the choice "none" succeeds with a null
    // pointer, as checked further down.
    ASSERT_TRUE(tone.Ok() && *tone);
    std::vector<std::int16_t> samples;
    // 25 frames of 960 samples make half a second, which holds 220 whole periods of 440 Hz, so no
    // cut period blurs the measured level.
    for (int i = 0; i < 25; ++i) {
        VoiceFrame f;
        (*tone)->ReadFrame(f);
        samples.insert(samples.end(), f.begin(), f.end());
    }
    EXPECT_NEAR(VoiceTest::ToneLevel(samples, 440), 0.5, 0.01);  // a phase jump would spread it

    TempFolder dir;
    WriteBytes(dir.path / "say.wav", Wav::Encode(Tone(440, 0.03, 48000), 48000));  // 1.5 frames
    Result<std::shared_ptr<Microphone>> file =
        CreateMicrophone(*MicrophoneChoice::Parse("file:" + (dir.path / "say.wav").string()));
    ASSERT_TRUE(file.Ok()) << file.Error();
    VoiceFrame a, b, c;
    (*file)->ReadFrame(a);
    (*file)->ReadFrame(b);
    (*file)->ReadFrame(c);
    // A sine of amplitude 0.5 has an RMS of about 0.354, so 0.3 marks it as present. The file's
    // 1440 samples fill a and the first 480 of b; the rest of b and all of c must be exact zeros,
    // not the start of the file again.
    EXPECT_GT(VoiceTest::Rms(a), 0.3);
    EXPECT_GT(VoiceTest::Rms(std::span(b).first(480)), 0.3);
    EXPECT_EQ(VoiceTest::Rms(std::span(b).subspan(480)), 0);
    EXPECT_EQ(VoiceTest::Rms(c), 0);

    Result<std::shared_ptr<Microphone>> none = CreateMicrophone(*MicrophoneChoice::Parse("none"));
    ASSERT_TRUE(none.Ok());
    EXPECT_EQ(*none, nullptr);
    Result<std::shared_ptr<Microphone>> missing =
        CreateMicrophone(*MicrophoneChoice::Parse("file:/nonexistent.wav"));
    EXPECT_FALSE(missing.Ok());
}

TEST(HeadlessVoiceOutput, MixesSpeakersKeepsMetersAndWritesAWholeFile) {
    TempFolder dir;
    const fs::path file = dir.path / "heard" / "voices.wav";
    {
        // The output sits in an inner block because its destruction writes the file, which is read
        // back below the block. The folder "heard" does not exist beforehand, so the output has to
        // create it too.
        HeadlessVoiceOutput output({file});
        ToneMicrophone low(440, 0.3), high(1000, 0.3);
        double t = 10;  // engine time need not start at 0
        for (int i = 0; i < 50; ++i, t += VoiceFormat::kFrameSeconds) {
            VoiceFrame a, b;
            low.ReadFrame(a);
            high.ReadFrame(b);
            output.Play(1, a, 1.f, t);
            output.Play(2, b, i < 25 ? 1.f : 0.f, t);  // speaker 2 muted half way
        }
        EXPECT_EQ(output.Level(1).frames, 50u);
        EXPECT_NEAR(output.Level(1).lastRms, 0.3 / std::sqrt(2), 0.01);
        // The gain counts before the level is measured: after the mute the last level of speaker 2
        // is 0, while its peak keeps the 0.212 of the first half. A speaker that was not played,
        // such as 3, reports zero frames.
        EXPECT_EQ(output.Level(2).lastRms, 0);
        EXPECT_NEAR(output.Level(2).peakRms, 0.3 / std::sqrt(2), 0.01);
        EXPECT_EQ(output.Level(3).frames, 0u);

        const std::vector<std::int16_t> mixed = output.Mixed();
        // The mix opens with the playout delay, 0.06 s or 2880 samples, so both halves are cut
        // from behind it. The total is 2880 + 48000 = 50880 samples. The start time of 10 s adds
        // no leading silence, since the mix is laid out from the first frame played.
        const std::size_t delay = static_cast<std::size_t>(HeadlessVoiceOutput::kPlayoutDelaySeconds * 48000);
        ASSERT_EQ(mixed.size(), delay + 50 * 960u);  // both streams side by side, without gaps
        const std::span<const std::int16_t> first(mixed.data() + delay, 25 * 960);
        const std::span<const std::int16_t> second(mixed.data() + delay + 25 * 960, 25 * 960);
        EXPECT_NEAR(VoiceTest::ToneLevel(first, 440), 0.3, 0.01);
        EXPECT_NEAR(VoiceTest::ToneLevel(first, 1000), 0.3, 0.01);
        EXPECT_NEAR(VoiceTest::ToneLevel(second, 440), 0.3, 0.01);
        EXPECT_LT(VoiceTest::ToneLevel(second, 1000), 0.001);
        EXPECT_FALSE(fs::exists(file));  // written whole, at the end
    }
    Result<std::vector<std::int16_t>> written = Wav::ReadVoice(file);
    ASSERT_TRUE(written.Ok()) << written.Error();
    EXPECT_EQ(written->size(), static_cast<std::size_t>(0.06 * 48000) + 50 * 960u);
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        EXPECT_EQ(entry.path().filename(), "voices.wav");  // no temporary left behind
    }
}

TEST(HeadlessVoiceOutput, AStreamResumingAfterAPauseStartsAfreshAndTheMixIsBounded) {
    HeadlessVoiceOutput output({{}, /*maxSeconds=*/1.0});
    VoiceFrame loud;
    loud.fill(10000);
    output.Play(1, loud, 1.f, 0);
    output.Play(1, loud, 1.f, 0.5);  // long after the first frame ended
    std::vector<std::int16_t> mixed = output.Mixed();
    // The second frame starts at 0.5 s plus the delay, sample 26880, and ends at 27840. Appended
    // straight after the first frame, it would have ended at 4800. Sample 24000, checked next,
    // falls in the pause.
    ASSERT_EQ(mixed.size(), static_cast<std::size_t>((0.5 + 0.06) * 48000) + 960);
    EXPECT_EQ(mixed[static_cast<std::size_t>(0.5 * 48000)], 0);  // silence between

    // Two loud voices at once clip instead of wrapping around.
    HeadlessVoiceOutput pair({});
    VoiceFrame louder;
    louder.fill(-30000);
    pair.Play(1, louder, 1.f, 0);
    pair.Play(2, louder, 1.f, 0);
    // The sum of -60000 is held at the lowest 16-bit value; wrapped around, it would come out as
    // 5536.
    EXPECT_EQ(pair.Mixed().back(), -32768);

    // These frames run on to a start time of 2.5 s, well past the limit of 1.0 s. The mix stops
    // growing at 48000 samples, but the meter still counts them: 2 earlier frames plus 100.
    for (int i = 0; i < 100; ++i) {
        output.Play(1, loud, 1.f, 0.52 + i * 0.02);
    }
    EXPECT_LE(output.Mixed().size(), 48000u);
    EXPECT_EQ(output.Level(1).frames, 102u);  // the meter keeps going
}

TEST(HeadlessVoice, SettingsBuildTheClientAndABadFileIsNamed) {
    Config config;
    config.voiceMicrophone = "tone:440";
    Result<HeadlessVoice> voice = CreateHeadlessVoice(config, nullptr);
    ASSERT_TRUE(voice.Ok()) << voice.Error();
    EXPECT_NE(voice->client->microphone(), nullptr);
    // The client has to play into the very object that is returned, or the meters and the mix read
    // from voice->output would stay empty.
    EXPECT_EQ(voice->client->output(), voice->output.get());

    // An empty setting is no error: the client is built without a microphone.
    config.voiceMicrophone = "";
    ASSERT_TRUE(CreateHeadlessVoice(config, nullptr).Ok());
    EXPECT_EQ(CreateHeadlessVoice(config, nullptr)->client->microphone(), nullptr);

    config.voiceMicrophone = "file:/nonexistent/voice.wav";
    Result<HeadlessVoice> bad = CreateHeadlessVoice(config, nullptr);
    ASSERT_FALSE(bad.Ok());
    EXPECT_NE(bad.Error().find("voiceMicrophone"), std::string::npos) << bad.Error();
}

}  // namespace
