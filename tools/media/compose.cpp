// dromlin-compose: synthesises "Harrowlight", the game's background music, as a mono
// 22050 Hz 16-bit WAV: a lead melody, a bass line, a soft chord pad and drums over sixteen
// bars of A minor. Every tail that runs past the end is folded back onto the start, so the
// piece loops without a click.
//
//   dromlin-compose harrowlight.wav && oggenc -q 2 -s 1 -o Harrowlight.ogg harrowlight.wav
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int RATE = 22050;
constexpr double BPM = 100.0;
constexpr int EIGHTH = static_cast<int>(RATE * 30.0 / BPM); // samples
constexpr int BARS = 16;
// One sample more than the bars: the mixer plays the track in chunks of 256 samples and adds a
// silent chunk whenever a pass ends exactly on a chunk's end, so a length that is a multiple
// of 128 stutters every other pass. An odd length comes back to that only every 256 passes.
constexpr int LENGTH = BARS * 8 * EIGHTH + 1;
static_assert(LENGTH % 2 == 1, "the loop's length must be odd");
constexpr double PI = 3.14159265358979323846;

// One eighth note per token: a pitch such as C5 or F#4, "-" to hold, "." for silence.
const char *const MELODY[BARS] = {
    "E5 . A4 C5 E5 - D5 C5",   "A4 - - C5 A4 G4 F4 -",  "G4 . C5 E5 G5 - E5 C5",
    "D5 - - - B4 - G4 .",      "E5 . A4 C5 E5 - G5 E5", "F5 - E5 D5 C5 - A4 -",
    "G4 C5 E5 G5 E5 C5 D5 E5", "D5 - - - - - . .",      "A5 - G5 E5 - C5 D5 E5",
    "F5 - E5 - C5 - A4 C5",    "G5 - E5 - C5 - E5 G5",  "G5 - F5 - D5 - B4 D5",
    "C6 - A5 - E5 - A5 G5",    "F5 - A5 - C6 - A5 F5",  "E5 - G5 - E5 C5 D5 E5",
    "D5 - B4 - G4 - B4 D5",
};

// Root and triad of each bar: Am F C G, four times.
const char *const ROOTS[4] = {"A2", "F2", "C3", "G2"};
const char *const CHORDS[4][3] = {
    {"A3", "C4", "E4"}, {"F3", "A3", "C4"}, {"G3", "C4", "E4"}, {"G3", "B3", "D4"}};

double frequency(const std::string &name) {
    static const std::map<char, int> steps = {{'C', -9}, {'D', -7}, {'E', -5}, {'F', -4},
                                              {'G', -2}, {'A', 0},  {'B', 2}};
    int semitone = steps.at(name[0]);
    std::size_t i = 1;
    if (name[i] == '#') {
        ++semitone;
        ++i;
    }
    const int octave = name[i] - '0';
    return 440.0 * std::pow(2.0, (semitone + 12 * (octave - 4)) / 12.0);
}

std::vector<double> mix(LENGTH, 0.0);

// Adds a sample at time t (in samples), wrapping round the loop.
void add(long t, double v) {
    mix[static_cast<std::size_t>(t % LENGTH)] += v;
}

double envelope(double t, double duration, double attack, double release) {
    if (t < attack) {
        return t / attack;
    }
    if (t < duration) {
        return 1.0;
    }
    const double r = 1.0 - (t - duration) / release;
    return r > 0.0 ? r : 0.0;
}

// A soft lead: a triangle with a little vibrato, decaying gently while held.
void lead(long start, double hz, double seconds, double gain) {
    const double release = 0.12;
    const long n = static_cast<long>((seconds + release) * RATE);
    double phase = 0.0;
    for (long i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / RATE;
        const double vibrato = 1.0 + 0.004 * std::sin(2 * PI * 5.0 * t) * std::min(1.0, t * 3);
        phase += hz * vibrato / RATE;
        const double p = phase - std::floor(phase);
        const double triangle = 4.0 * std::fabs(p - 0.5) - 1.0;
        const double second = std::sin(2 * PI * 2 * phase) * 0.25;
        const double level = envelope(t, seconds, 0.01, release) * (0.75 + 0.25 * std::exp(-t * 3));
        add(start + i, gain * level * (triangle + second));
    }
}

// A round bass: a sine with a touch of its octave.
void bass(long start, double hz, double seconds, double gain) {
    const long n = static_cast<long>((seconds + 0.05) * RATE);
    for (long i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / RATE;
        const double v = std::sin(2 * PI * hz * t) + 0.3 * std::sin(4 * PI * hz * t);
        add(start + i, gain * envelope(t, seconds, 0.005, 0.05) * std::exp(-t * 2.5) * v);
    }
}

// A slow pad: three slightly detuned sines per note.
void pad(long start, double hz, double seconds, double gain) {
    const long n = static_cast<long>((seconds + 0.4) * RATE);
    for (long i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / RATE;
        const double v = std::sin(2 * PI * hz * t) + std::sin(2 * PI * hz * 1.003 * t) +
                         std::sin(2 * PI * hz * 0.997 * t);
        add(start + i, gain * envelope(t, seconds, 0.35, 0.4) * v / 3.0);
    }
}

std::uint32_t noiseState = 12345u;
double noise() {
    noiseState = noiseState * 1664525u + 1013904223u;
    return static_cast<double>(noiseState >> 8) / 8388608.0 - 1.0;
}

void kick(long start, double gain) {
    double phase = 0.0;
    for (long i = 0; i < RATE / 4; ++i) {
        const double t = static_cast<double>(i) / RATE;
        phase += (45.0 + 90.0 * std::exp(-t * 30)) / RATE;
        add(start + i, gain * std::exp(-t * 14) * std::sin(2 * PI * phase));
    }
}

void snare(long start, double gain) {
    double low = 0.0;
    for (long i = 0; i < RATE / 5; ++i) {
        const double t = static_cast<double>(i) / RATE;
        low += 0.5 * (noise() - low);
        const double body = std::sin(2 * PI * 190.0 * t) * std::exp(-t * 30);
        add(start + i, gain * (std::exp(-t * 22) * low * 0.8 + body * 0.4));
    }
}

void hat(long start, double gain) {
    double last = 0.0;
    for (long i = 0; i < RATE / 25; ++i) {
        const double t = static_cast<double>(i) / RATE;
        const double n = noise();
        add(start + i, gain * std::exp(-t * 120) * (n - last)); // high-passed noise
        last = n;
    }
}

void compose() {
    const double eighth = static_cast<double>(EIGHTH) / RATE;
    for (int bar = 0; bar < BARS; ++bar) {
        const long barStart = static_cast<long>(bar) * 8 * EIGHTH;
        // Melody: a pitch lasts until the next pitch or rest.
        std::istringstream tokens(MELODY[bar]);
        std::vector<std::string> notes;
        for (std::string token; tokens >> token;) {
            notes.push_back(token);
        }
        for (std::size_t i = 0; i < notes.size(); ++i) {
            if (notes[i] == "-" || notes[i] == ".") {
                continue;
            }
            std::size_t held = 1;
            while (i + held < notes.size() && notes[i + held] == "-") {
                ++held;
            }
            lead(barStart + static_cast<long>(i) * EIGHTH, frequency(notes[i]),
                 eighth * static_cast<double>(held) * 0.92, 0.20);
        }
        // Bass: root, octave and fifth in a steady figure.
        const double root = frequency(ROOTS[bar % 4]);
        const double figure[8] = {1, 0, 1, 2, 0, 1, 1.5, 1};
        for (int e = 0; e < 8; ++e) {
            if (figure[e] > 0) {
                bass(barStart + e * EIGHTH, root * figure[e], eighth * 0.8, 0.30);
            }
        }
        for (const char *note : CHORDS[bar % 4]) {
            pad(barStart, frequency(note), eighth * 8 - 0.4, 0.06);
        }
        // Drums: kick on one and three, snare on two and four, hats on every eighth; the
        // first bars of each half breathe with fewer hits.
        const bool sparse = bar == 0 || bar == 8;
        for (int e = 0; e < 8; ++e) {
            const long at = barStart + e * EIGHTH;
            if (e == 0 || e == 4 || (e == 7 && bar % 4 == 3)) {
                kick(at, 0.55);
            }
            if (!sparse && (e == 2 || e == 6)) {
                snare(at, 0.30);
            }
            hat(at, e % 2 == 1 ? 0.16 : 0.09);
        }
    }
}

void put16(std::FILE *f, unsigned v) {
    std::fputc(static_cast<int>(v & 0xff), f);
    std::fputc(static_cast<int>((v >> 8) & 0xff), f);
}
void put32(std::FILE *f, unsigned v) {
    put16(f, v & 0xffff);
    put16(f, v >> 16);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dromlin-compose OUT.wav\n");
        return 2;
    }
    compose();
    double peak = 0.0;
    for (double v : mix) {
        peak = std::max(peak, std::fabs(v));
    }
    std::FILE *out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "dromlin-compose: cannot write %s\n", argv[1]);
        return 1;
    }
    const unsigned bytes = static_cast<unsigned>(LENGTH) * 2;
    std::fputs("RIFF", out);
    put32(out, 36 + bytes);
    std::fputs("WAVEfmt ", out);
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, RATE);
    put32(out, RATE * 2);
    put16(out, 2);
    put16(out, 16);
    std::fputs("data", out);
    put32(out, bytes);
    const double scale = 0.85 * 32767.0 / peak;
    for (double v : mix) {
        put16(out,
              static_cast<unsigned>(static_cast<std::int16_t>(std::lround(v * scale))) & 0xffff);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
