// Whether music recorded from a sound server is the song, in order: each quarter-second of the
// recording is matched against the song (both signed 16-bit mono at one rate), and the song's
// position must move on with the recording's but for the silence the server put in where the
// player's stream ran dry (an underrun delays the rest of the song by the silence's length).
// Nothing of the song may be lost, repeated or garbled.
//   music-match SONG.raw RECORDING.raw RATE
// Prints one line of figures; status 0 when the recording is the song, 1 when it is not, 2 when
// there was too little music to judge or the files cannot be read.
//   music-match --seconds RECORDING.raw RATE
// Prints how many seconds of the recording follow the start of its music (0 before it).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <tuple>
#include <utility>
#include <vector>

namespace {

std::vector<float> readSamples(const char *path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<float> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto low = static_cast<std::uint8_t>(bytes[2 * i]);
        const auto high = static_cast<std::uint8_t>(bytes[2 * i + 1]);
        samples[i] = static_cast<float>(static_cast<std::int16_t>(low | high << 8));
    }
    return samples;
}

// The normalised correlation of COUNT samples of A and B, taking every STEP-th.
double correlation(const float *a, const float *b, long count, long step) {
    double ab = 0, aa = 0, bb = 0;
    for (long i = 0; i < count; i += step) {
        ab += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// Silence the server wrote: a run of exact zeros longer than any in the song itself (whose
// quietest moments last well under this).
constexpr long GAP_RUN_MS = 5;
// Zeros in a run this long or longer may be silence the server put in.
constexpr long ZERO_RUN = 4;
// Quieter than a step of the game's eight-bit output, a quarter-second is mostly rounding.
constexpr double QUIET = 256;
// The correlation above which a quarter-second is the song there.
constexpr double MATCH = 0.9;

// The first sample of the music; before it the server's monitor is silent.
long musicStart(const std::vector<float> &recording) {
    long start = 0;
    while (start < static_cast<long>(recording.size()) && recording[start] == 0) {
        ++start;
    }
    return start;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 4 && std::strcmp(argv[1], "--seconds") == 0) {
        const std::vector<float> recording = readSamples(argv[2]);
        const long rate = std::atol(argv[3]);
        const long after = static_cast<long>(recording.size()) - musicStart(recording);
        std::printf("%ld\n", rate > 0 ? after / rate : 0);
        return 0;
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: music-match SONG.raw RECORDING.raw RATE\n");
        return 2;
    }
    const std::vector<float> once = readSamples(argv[1]);
    const std::vector<float> recording = readSamples(argv[2]);
    const long rate = std::atol(argv[3]);
    const long window = rate / 4;
    if (once.size() < static_cast<std::size_t>(rate) || rate <= 0) {
        std::fprintf(stderr, "music-match: no song in %s\n", argv[1]);
        return 2;
    }
    // The song loops: from any place in it, a quarter-second goes on into the next pass.
    std::vector<float> song(once);
    song.insert(song.end(), once.begin(), once.end());
    const long length = static_cast<long>(once.size());
    const auto songAt = [&](long place) { return &song[(place % length + length) % length]; };
    const long end = static_cast<long>(recording.size());

    // Where the music starts, which is where the song does: the recording must begin before
    // it, in the silence of a sink that nothing plays on.
    const long start = musicStart(recording);
    if (start == 0) {
        std::fprintf(stderr, "music-match: the recording began after the music\n");
        return 2;
    }
    // Zeros counted up to each sample: those in runs long enough to be only the server's
    // silence (a quarter-second holding one is not judged), and all in runs of a few or more,
    // which may be silence too, shortened by the resamplers' edges (or the song's own quietest
    // moments, which eight bits round to zero).
    std::vector<long> gapsbefore(end + 1, 0), zerosbefore(end + 1, 0);
    const long gaprun = GAP_RUN_MS * rate / 1000;
    for (long i = start, run = 0; i < end; ++i) {
        run = recording[i] == 0 ? run + 1 : 0;
        gapsbefore[i + 1] = gapsbefore[i] + (run == gaprun ? gaprun : run > gaprun ? 1 : 0);
        zerosbefore[i + 1] = zerosbefore[i] + (run == ZERO_RUN ? ZERO_RUN : run > ZERO_RUN ? 1 : 0);
    }

    // A quarter-second's place in the song: the best match from FROM to TO, searched every
    // fourth sample where that is far, then to the sample around the best.
    const auto bestPlace = [&](long at, long from, long to) {
        const long coarse = to - from > 64 ? 4 : 1;
        long best = from;
        double top = -2;
        for (long place = from; place <= to; place += coarse) {
            const double r = correlation(&recording[at], songAt(place), window, coarse);
            if (r > top) {
                top = r;
                best = place;
            }
        }
        if (coarse == 1) {
            return std::pair<long, double>(best, top);
        }
        long fine = best;
        top = -2;
        for (long place = std::max(from, best - coarse); place <= std::min(to, best + coarse);
             ++place) {
            const double r = correlation(&recording[at], songAt(place), window, 1);
            if (r > top) {
                top = r;
                fine = place;
            }
        }
        return std::pair<long, double>(fine, top);
    };
    // The resamplers' own drift and edges, and how much of a silence's length its edges hide.
    const long slack = rate * 2 / 1000, edge = rate * 2 / 1000;
    int judged = 0, matched = 0, unexplained = 0;
    double worst = 1;
    bool anchored = false; // whether a quarter-second has been matched yet
    long first = 0, previous = 0, previousat = 0, silences = 0, largest = 0;
    for (long at = start; at + window <= end; at += window) {
        if (gapsbefore[at + window] != gapsbefore[at]) {
            continue;
        }
        double energy = 0;
        for (long i = at; i < at + window; ++i) {
            energy += recording[i] * recording[i];
        }
        if (std::sqrt(energy / window) < QUIET) {
            continue;
        }
        // The song's place minus the recording's, its offset: it never moves ahead (nothing
        // of the song is lost) and falls behind by no more than the silence since the last
        // quarter-second matched (nothing is played twice). The first quarter-second is as far
        // into the song as the music has played, less its silence; the song's opening may be
        // too quiet for eight bits, so the song may have started a little earlier.
        long from = 0, to = 0;
        if (anchored) {
            const long zeros = zerosbefore[at] - zerosbefore[previousat];
            from = at + previous - zeros - (zeros > 0 ? edge : 0) - slack;
            to = at + previous + slack;
        } else {
            const long played = at - start - (zerosbefore[at] - zerosbefore[start]);
            from = played - slack;
            to = played + rate / 20;
        }
        auto [place, r] = bestPlace(at, from, to);
        // Where it is not there, looked for further afield, to say where it went.
        bool moved = false;
        if (anchored && r < MATCH) {
            const auto wider = bestPlace(at, at + previous - rate, at + previous + rate);
            moved = wider.second >= MATCH;
            std::tie(place, r) = moved ? wider : std::pair(place, r);
        }
        ++judged;
        worst = std::min(worst, r);
        if (r < MATCH) {
            continue;
        }
        ++matched;
        const long offset = place - at;
        if (!anchored) {
            anchored = true;
            first = offset;
        } else if (moved) {
            ++unexplained;
            largest = std::max(largest, std::labs(offset - previous));
        }
        silences += gapsbefore[at] - gapsbefore[previousat];
        previous = offset;
        previousat = at;
    }
    const long slip = first - previous;
    std::printf("music: %d of %d quarter-seconds match the song (worst r %.3f); over %.1f s it "
                "fell %.1f ms behind, in %.1f ms of the server's silence; %d unexplained "
                "moves (largest %.1f ms)\n",
                matched, judged, worst, double(end - start) / rate, 1000.0 * slip / rate,
                1000.0 * silences / rate, unexplained, 1000.0 * largest / rate);
    if (judged < 20) {
        return 2;
    }
    return matched == judged && unexplained == 0 ? 0 : 1;
}
