// Sound cues: short WAV files synthesised here (wooden knocks, plucked strings in a pentatonic
// scale, chimes), and the spoken characters of move texts read by espeak-ng from tone-numbered
// pinyin, trimmed by sox and fitted to the time the animation gives each character. Two sound
// sets: 语音2 (the default, which calls out checks) and 木声 (wood only).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include "art.h"

namespace art {
namespace {

constexpr int kRate = 22050;
using Wave = std::vector<float>;

struct Random {
    uint32_t state;
    float Next() {  // -1..1
        state = state * 1664525u + 1013904223u;
        return float((state >> 8) & 0xFFFF) / 32767.5f - 1.0f;
    }
};

int Samples(double seconds) { return int(seconds * kRate); }

void MixInto(Wave& out, const Wave& in, double at, double gain = 1.0) {
    const size_t start = size_t(std::max(0, Samples(at)));
    if (out.size() < start + in.size()) out.resize(start + in.size(), 0.0f);
    for (size_t i = 0; i < in.size(); ++i) out[start + i] += float(in[i] * gain);
}

// A piece of hard wood struck: a few inharmonic modes and a click of noise.
Wave Knock(double freq, double decay, uint32_t seed) {
    Wave w(size_t(Samples(decay * 5)));
    Random rnd{seed};
    const double ratios[] = {1.0, 2.32, 4.25, 6.63};
    const double gains[] = {1.0, 0.55, 0.3, 0.15};
    double lowpass = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / kRate;
        double v = 0;
        for (int k = 0; k < 4; ++k)
            v += gains[k] * std::sin(2 * M_PI * freq * ratios[k] * t) * std::exp(-t / (decay / (1 + k * 0.8)));
        lowpass += 0.35 * (rnd.Next() - lowpass);
        v += 0.9 * lowpass * std::exp(-t / 0.006);
        w[i] = float(v * std::min(1.0, t / 0.0008));
    }
    return w;
}

// A plucked string (Karplus-Strong), close to a guzheng note.
Wave Pluck(double freq, double seconds, uint32_t seed, double brightness = 0.5) {
    Wave w(size_t(Samples(seconds)));
    Random rnd{seed};
    const int period = std::max(2, int(std::lround(kRate / freq)));
    std::vector<float> line(static_cast<size_t>(period));
    for (float& s : line) s = rnd.Next();
    double smooth = 0;
    for (float& s : line) s = float(smooth += brightness * (s - smooth));  // soften the attack
    size_t pos = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        const size_t next = (pos + 1) % line.size();
        const float out = line[pos];
        line[pos] = 0.4985f * (line[pos] + line[next]);
        pos = next;
        w[i] = out;
    }
    // Fade out the last 30 ms so the cut is silent.
    const size_t fade = std::min(w.size(), size_t(Samples(0.03)));
    for (size_t i = 0; i < fade; ++i) w[w.size() - 1 - i] *= float(i) / float(fade);
    return w;
}

// A small bell: a few partials with a long decay.
Wave Chime(double freq, double seconds) {
    Wave w(size_t(Samples(seconds)));
    const double ratios[] = {1.0, 2.0, 2.76, 5.4};
    const double gains[] = {1.0, 0.4, 0.25, 0.1};
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / kRate;
        double v = 0;
        for (int k = 0; k < 4; ++k)
            v += gains[k] * std::sin(2 * M_PI * freq * ratios[k] * t) * std::exp(-t * (2.2 + k * 1.5));
        w[i] = float(v * std::min(1.0, t / 0.002));
    }
    return w;
}

// A soft refusal tone.
Wave Buzz(double freq, double seconds) {
    Wave w(size_t(Samples(seconds)));
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / kRate;
        double v = 0;
        for (int k = 1; k <= 7; k += 2) v += std::sin(2 * M_PI * freq * k * t) / k;
        const double env = std::min(1.0, t / 0.005) * std::min(1.0, (seconds - t) / 0.02);
        w[i] = float(0.6 * v * env);
    }
    return w;
}

// A piece sliding over the board: band-limited noise that swells and fades.
Wave Slide(double seconds, uint32_t seed) {
    Wave w(size_t(Samples(seconds)));
    Random rnd{seed};
    double low = 0, lower = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / seconds / kRate;
        low += 0.12 * (rnd.Next() - low);
        lower += 0.02 * (low - lower);
        const double env = std::sin(M_PI * t) * std::sin(M_PI * t);
        w[i] = float((low - lower) * env * 2.2);
    }
    return w;
}

void Normalise(Wave& w, double peak) {
    float top = 0;
    for (float s : w) top = std::max(top, std::fabs(s));
    if (top <= 0) return;
    for (float& s : w) s = float(s * peak / top);
}

std::string WavBytes(const Wave& w) {
    auto le32 = [](std::string& b, uint32_t v) {
        for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
    };
    auto le16 = [](std::string& b, uint16_t v) {
        b += char(v & 0xFF);
        b += char(v >> 8);
    };
    const uint32_t dataBytes = uint32_t(w.size() * 2);
    std::string b = "RIFF";
    le32(b, 36 + dataBytes);
    b += "WAVEfmt ";
    le32(b, 16);
    le16(b, 1);  // PCM
    le16(b, 1);  // mono
    le32(b, kRate);
    le32(b, kRate * 2);
    le16(b, 2);
    le16(b, 16);
    b += "data";
    le32(b, dataBytes);
    for (float s : w) le16(b, uint16_t(int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767))));
    return b;
}

void SaveWave(Wave w, const std::filesystem::path& path, double peak = 0.8) {
    Normalise(w, peak);
    SaveBytes(WavBytes(w), path);
}

// ---- speech ----

// Reads the samples of a WAV file (16-bit mono at kRate); empty when unusable.
Wave ParseWav(const QByteArray& bytes) {
    Wave w;
    if (bytes.size() < 12 || std::memcmp(bytes.constData(), "RIFF", 4) != 0) return w;
    qsizetype pos = 12;
    int rate = 0, bits = 0, channels = 0;
    while (pos + 8 <= bytes.size()) {
        const char* chunk = bytes.constData() + pos;
        uint32_t size;
        std::memcpy(&size, chunk + 4, 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && pos + 24 <= bytes.size()) {
            uint16_t ch, bt;
            uint32_t rt;
            std::memcpy(&ch, chunk + 10, 2);
            std::memcpy(&rt, chunk + 12, 4);
            std::memcpy(&bt, chunk + 22, 2);
            channels = ch, rate = int(rt), bits = bt;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (rate != kRate || bits != 16 || channels != 1) return w;
            // A cut-short file may announce more data than follows.
            const qsizetype available = std::min<qsizetype>(qsizetype(size), bytes.size() - pos - 8) / 2;
            w.resize(size_t(available));
            for (qsizetype i = 0; i < available; ++i) {
                int16_t s;
                std::memcpy(&s, chunk + 8 + i * 2, 2);
                w[size_t(i)] = s / 32768.0f;
            }
            return w;
        }
        pos += 8 + qsizetype(size) + (size & 1);
    }
    return w;
}

// The programs the voice is made with; empty names when one of them is missing.
struct VoiceTools {
    QString espeak;  // espeak-ng: reads tone-numbered pinyin with its Mandarin pinyin voice
    QString sox;     // sox: trims the silence around a clip and speeds it up when it is too long
    QString work;    // folder for the intermediate files
    bool usable() const { return !espeak.isEmpty() && !sox.isEmpty() && !work.isEmpty(); }
};

bool Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

Wave ReadWav(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return ParseWav(file.readAll());
}

// sox output options: the sample format every clip of the program folder uses.
QStringList SoxOutput(const QString& path) {
    return {"-b", "16", "-e", "signed-integer", "-c", "1", "-r", QString::number(kRate), path};
}

// Speaks tone-numbered pinyin ("pao4", "jiang1 jun1") and returns the voice from its first to its
// last audible sample, sped up (never cut) until it lasts at most `limitMs`. Empty on any failure.
Wave SpeakPinyin(const VoiceTools& tools, const QString& pinyin, int limitMs) {
    if (!tools.usable()) return {};
    const QString raw = tools.work + "/raw.wav", trimmed = tools.work + "/trimmed.wav", fast = tools.work + "/fast.wav";
    for (const QString& f : {raw, trimmed, fast}) QFile::remove(f);
    // A calm speed; the few syllables that then run long are sped up below.
    if (!Run(tools.espeak, {"-v", "cmn-latn-pinyin", "-s", "160", "-a", "120", "-w", raw, pinyin})) return {};
    // Off with the silence at the start, then (reversed) at the end.
    if (!Run(tools.sox,
             QStringList{raw} + SoxOutput(trimmed) +
                 QStringList{"silence", "1", "0.01", "1%", "reverse", "silence", "1", "0.01", "1%", "reverse"}))
        return {};
    Wave voice = ReadWav(trimmed);
    if (voice.empty()) return {};
    // WSOLA time stretching keeps the pitch; its output length follows the factor only roughly,
    // so measure again and press a little harder when it still runs over.
    const size_t limit = size_t(Samples(limitMs / 1000.0));
    double factor = 1.0;
    for (int attempt = 0; voice.size() > limit; ++attempt) {
        if (attempt == 6) return {};
        factor *= double(voice.size()) / double(limit) * 1.02;
        QFile::remove(fast);
        if (!Run(tools.sox,
                 QStringList{trimmed} + SoxOutput(fast) + QStringList{"tempo", "-s", QString::number(factor, 'f', 3)}))
            return {};
        voice = ReadWav(fast);
        if (voice.empty()) return {};
    }
    // A few milliseconds of fade so the clip neither clicks in nor out.
    const size_t fadeIn = std::min(voice.size(), size_t(Samples(0.002)));
    const size_t fadeOut = std::min(voice.size(), size_t(Samples(0.012)));
    for (size_t i = 0; i < fadeIn; ++i) voice[i] *= float(i) / float(fadeIn);
    for (size_t i = 0; i < fadeOut; ++i) voice[voice.size() - 1 - i] *= float(i) / float(fadeOut);
    return voice;
}

// D pentatonic (D E F# A B) over three octaves.
double Note(int step) {
    static const int semis[] = {0, 2, 4, 7, 9};
    const int octave = step >= 0 ? step / 5 : -((-step + 4) / 5);
    const int index = step - octave * 5;
    return 293.66 * std::pow(2.0, octave + semis[index] / 12.0);
}

Wave Arpeggio(std::initializer_list<int> steps, double gap, double ring, uint32_t seed) {
    Wave w;
    double at = 0;
    uint32_t s = seed;
    for (int step : steps) {
        MixInto(w, Pluck(Note(step), ring, s++), at, 0.8);
        at += gap;
    }
    return w;
}

}  // namespace

void MakeSounds(const Output& out) {
    VoiceTools voiceTools{QStandardPaths::findExecutable("espeak-ng"), QStandardPaths::findExecutable("sox"), {}};
    // Intermediate files go beside the program folder (the build folder) and vanish afterwards.
    QTemporaryDir work(Q(out.programDir.parent_path() / "make_artwork-voice-XXXXXX"));
    if (work.isValid()) voiceTools.work = work.path();
    if (voiceTools.espeak.isEmpty())
        std::fprintf(stderr, "make_artwork: warning: espeak-ng not found, spoken characters are tones\n");
    else if (voiceTools.sox.isEmpty())
        std::fprintf(stderr, "make_artwork: warning: sox not found, spoken characters are tones\n");
    else if (voiceTools.work.isEmpty())
        std::fprintf(stderr, "make_artwork: warning: no folder for temporary files, spoken characters are tones\n");

    // ---- the common folder: start-up, training results, spoken characters ----
    const std::filesystem::path common = out.sounds();
    {
        Wave start = Arpeggio({0, 1, 2, 3, 4, 5, 6, 7}, 0.07, 1.2, 1);
        Wave chord;
        for (int step : {5, 7, 10}) MixInto(chord, Pluck(Note(step), 1.3, 40u + uint32_t(step)), 0, 0.6);
        MixInto(start, chord, 0.62);
        SaveWave(start, common / "启动.WAV");
        Wave pass = Arpeggio({5, 7, 10}, 0.11, 0.9, 7);
        MixInto(pass, Chime(Note(12), 0.9), 0.33, 0.5);
        SaveWave(pass, common / "过关.WAV");
        SaveWave(Arpeggio({4, 2, 0, -2}, 0.16, 0.8, 9), common / "失败.WAV", 0.7);
    }
    struct Spoken {
        const char* name;    // the character of a move text
        const char* pinyin;  // its reading in a move text (车 is "ju" on the board)
        int limitMs;         // the time the animation gives the clip
    };
    const Spoken spoken[] = {
        {"1", "yi1", 335},   {"2", "er4", 437},     {"3", "san1", 404},    {"4", "si4", 502},    {"5", "wu3", 507},
        {"6", "liu4", 367},  {"7", "qi1", 396},     {"8", "ba1", 330},     {"9", "jiu3", 591},   {"车", "ju1", 381},
        {"马", "ma3", 458},  {"炮", "pao4", 363},   {"帅", "shuai4", 436}, {"兵", "bing1", 305}, {"将", "jiang4", 385},
        {"士", "shi4", 385}, {"象", "xiang4", 352}, {"卒", "zu2", 425},    {"退", "tui4", 425},  {"前", "qian2", 567},
        {"后", "hou4", 334}, {"中", "zhong1", 334}, {"平", "ping2", 456},  {"进", "jin4", 456},
    };
    // The next character starts when a clip's time is up; a short breath keeps them apart.
    constexpr int kBreathMs = 20;
    int index = 0;
    for (const Spoken& s : spoken) {
        Wave voice = SpeakPinyin(voiceTools, QString::fromLatin1(s.pinyin), s.limitMs - kBreathMs);
        if (voice.empty()) {
            if (voiceTools.usable())
                std::fprintf(stderr, "make_artwork: warning: could not synthesise \"%s\", using a tone\n", s.pinyin);
            voice = Pluck(Note(index % 10), s.limitMs / 1000.0 * 0.8, 60u + uint32_t(index));
        }
        SaveWave(voice, common / (std::string(s.name) + ".WAV"), 0.85);
        ++index;
    }

    // ---- the sound set 语音2: wooden pieces, and the check called out ----
    const std::filesystem::path set = out.sounds() / "语音2";
    std::filesystem::create_directories(set);
    SaveWave(Knock(1900, 0.012, 3), set / "点击.WAV", 0.5);
    {
        Wave begin = Chime(Note(5), 1.0);
        MixInto(begin, Chime(Note(8), 0.9), 0.12, 0.6);
        SaveWave(begin, set / "开始.WAV", 0.6);
    }
    SaveWave(Knock(520, 0.030, 11), set / "人走.WAV");
    SaveWave(Knock(610, 0.028, 12), set / "机走.WAV");
    for (auto [name, pitch, seed] : {std::tuple{"人吃.WAV", 520.0, 13u}, std::tuple{"机吃.WAV", 610.0, 14u}}) {
        Wave capture = Knock(pitch * 1.7, 0.018, seed);
        MixInto(capture, Knock(pitch, 0.032, seed + 100), 0.045);
        MixInto(capture, Slide(0.12, seed), 0.05, 0.25);
        SaveWave(capture, set / name);
    }
    // The check called out: "将军", jiang in its first tone here.
    Wave call = SpeakPinyin(voiceTools, "jiang1 jun1", 900);
    if (call.empty()) {
        if (voiceTools.usable())
            std::fprintf(stderr, "make_artwork: warning: could not synthesise \"jiang1 jun1\", using a chime\n");
        call = Chime(Note(10), 0.6);
    }
    Normalise(call, 1.0);
    for (auto [name, pitch, seed] : {std::tuple{"人将.WAV", 520.0, 15u}, std::tuple{"机将.WAV", 610.0, 16u}}) {
        Wave check = Knock(pitch, 0.03, seed);
        MixInto(check, call, 0.1, 0.9);
        SaveWave(check, set / name);
    }
    {
        Wave refuse = Buzz(196, 0.09);
        MixInto(refuse, Buzz(185, 0.12), 0.13);
        SaveWave(refuse, set / "禁止.WAV", 0.45);
    }
    SaveWave(Slide(0.22, 17), set / "移动.WAV", 0.45);
    {
        Wave win = Arpeggio({0, 2, 3, 5, 7, 8, 10}, 0.09, 1.1, 20);
        MixInto(win, Chime(Note(10), 1.2), 0.6, 0.45);
        SaveWave(win, set / "胜利.WAV");
    }
    SaveWave(Arpeggio({3, 1, -1, -2, -4}, 0.22, 0.9, 30), set / "输棋.WAV", 0.7);
    {
        Wave draw = Pluck(Note(3), 1.0, 35);
        MixInto(draw, Pluck(Note(5), 1.0, 36), 0.0, 0.8);
        MixInto(draw, Pluck(Note(3), 0.8, 37), 0.35, 0.7);
        SaveWave(draw, set / "和棋.WAV", 0.7);
    }
    SaveWave(Arpeggio({2, 0, -3}, 0.2, 0.8, 38), set / "失败.WAV", 0.7);

    // ---- the sound set 木声: only wood, no voice, short ----
    const std::filesystem::path wood = out.sounds() / "木声";
    std::filesystem::create_directories(wood);
    SaveWave(Knock(2300, 0.010, 51), wood / "点击.WAV", 0.45);
    {
        Wave begin = Knock(700, 0.03, 52);
        MixInto(begin, Knock(930, 0.03, 53), 0.12);
        SaveWave(begin, wood / "开始.WAV", 0.7);
    }
    SaveWave(Knock(420, 0.040, 54), wood / "人走.WAV");
    SaveWave(Knock(470, 0.036, 55), wood / "机走.WAV");
    for (auto [name, pitch, seed] : {std::tuple{"人吃.WAV", 420.0, 56u}, std::tuple{"机吃.WAV", 470.0, 57u}}) {
        Wave capture = Knock(pitch * 2.1, 0.015, seed);
        MixInto(capture, Knock(pitch, 0.04, seed + 100), 0.05);
        SaveWave(capture, wood / name);
    }
    for (auto [name, pitch, seed] : {std::tuple{"人将.WAV", 420.0, 58u}, std::tuple{"机将.WAV", 470.0, 59u}}) {
        Wave check;
        for (int i = 0; i < 3; ++i) MixInto(check, Knock(pitch * (1 + 0.25 * i), 0.03, seed + uint32_t(i)), 0.09 * i);
        SaveWave(check, wood / name);
    }
    {
        Wave refuse = Knock(170, 0.05, 60);
        MixInto(refuse, Knock(160, 0.05, 61), 0.14);
        SaveWave(refuse, wood / "禁止.WAV", 0.6);
    }
    SaveWave(Slide(0.18, 62), wood / "移动.WAV", 0.4);
    SaveWave(Arpeggio({0, 2, 5, 7}, 0.08, 0.6, 63), wood / "胜利.WAV");
    SaveWave(Arpeggio({3, 1, -2}, 0.16, 0.6, 64), wood / "输棋.WAV", 0.7);
    {
        Wave draw = Pluck(Note(3), 0.6, 65);
        MixInto(draw, Pluck(Note(5), 0.6, 66), 0.0, 0.8);
        SaveWave(draw, wood / "和棋.WAV", 0.7);
    }
    SaveWave(Arpeggio({1, -1, -3}, 0.16, 0.6, 67), wood / "失败.WAV", 0.7);
}

}  // namespace art
