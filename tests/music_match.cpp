// Whether music recorded from a sound server is the song, in order: each quarter-second of the
// recording is matched against the song (both signed 16-bit mono at one rate), and the song's
// position must move on with the recording's but for what the server filled in where the
// player's stream ran dry (an underrun delays the rest of the song by the fill's length, or a
// server drops what then comes too late, by no more than that).
// Nothing of the song may be lost, repeated or garbled.
//   music-match [--started-late SECONDS] [--replays MS] SONG.raw RECORDING.raw RATE
// (--started-late: the music may have begun up to that long before the server heard it, as
// under Wine, whose sound runs before its stream reaches the server. --replays: after a fill,
// the song may go on from up to that long before where it stopped, as on SDL 2, which sends
// again a piece of what it had sent when its stream ran dry.) Prints one line of
// figures; status 0 when the recording is the song, 1 when it is not, 2 when there was too
// little music to judge or the files cannot be read.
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

// What the server writes where it has nothing of the stream: a stretch of one value (silence,
// or on PipeWire's eight-bit streams, zero bytes: full scale below) longer than any in the
// song itself, whose quietest moments, rounded to eight bits, last well under this.
constexpr long FILL_MS = 5;
// Stretches of one value this long or longer may be the server's too, shortened at their
// edges by the resamplers.
constexpr long FLAT_RUN = 4;
// Quieter than a step of the game's eight-bit output, a quarter-second is mostly rounding.
constexpr double QUIET = 256;
// The correlation above which a quarter-second is the song there, and beyond doubt.
constexpr double MATCH = 0.8, ANCHOR = 0.98;
// How many of the far search's best peaks are looked at to the sample.
constexpr std::size_t PEAKS = 8;

// For each sample, the length of the stretch of one value it is part of.
std::vector<long> flatRuns(const std::vector<float> &recording) {
    const long end = static_cast<long>(recording.size());
    std::vector<long> runs(end, 1);
    for (long i = 0, from = 0; i <= end; ++i) {
        if (i == end || recording[i] != recording[from]) {
            std::fill(runs.begin() + from, runs.begin() + i, i - from);
            from = i;
        }
    }
    return runs;
}

// The first sample of the music: before it the server's monitor is silent, or holds what the
// server filled in before the stream's first samples came.
long musicStart(const std::vector<float> &recording, const std::vector<long> &runs, long rate) {
    long start = 0;
    while (start < static_cast<long>(recording.size()) &&
           (recording[start] == 0 || runs[start] >= FILL_MS * rate / 1000)) {
        ++start;
    }
    return start;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 4 && std::strcmp(argv[1], "--seconds") == 0) {
        const std::vector<float> recording = readSamples(argv[2]);
        const long rate = std::atol(argv[3]);
        const long after =
            static_cast<long>(recording.size()) - musicStart(recording, flatRuns(recording), rate);
        std::printf("%ld\n", rate > 0 ? after / rate : 0);
        return 0;
    }
    long late = 0, replays = 0; // seconds, milliseconds
    for (; argc > 4 && argv[1][0] == '-'; argv += 2, argc -= 2) {
        if (std::strcmp(argv[1], "--started-late") == 0) {
            late = std::atol(argv[2]);
        } else if (std::strcmp(argv[1], "--replays") == 0) {
            replays = std::atol(argv[2]);
        } else {
            argc = 0;
        }
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: music-match [--started-late SECONDS] [--replays MS] SONG.raw "
                             "RECORDING.raw RATE\n");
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
    const std::vector<long> runs = flatRuns(recording);
    const long start = musicStart(recording, runs, rate);
    if (start == 0) {
        std::fprintf(stderr, "music-match: the recording began after the music\n");
        return 2;
    }
    // The samples counted up to each: those in stretches long enough to be only the server's
    // fill (a quarter-second holding one is not judged), and all in stretches of a few or
    // more, which may be its fill too (or the song's own quietest moments).
    std::vector<long> fillbefore(end + 1, 0), flatbefore(end + 1, 0);
    const long fillrun = FILL_MS * rate / 1000;
    long loudfill = 0; // fill that is not silence: a click where it starts and ends
    for (long i = 0; i < end; ++i) {
        const bool fill = runs[i] >= fillrun;
        fillbefore[i + 1] = fillbefore[i] + (i >= start && fill ? 1 : 0);
        flatbefore[i + 1] = flatbefore[i] + (i >= start && runs[i] >= FLAT_RUN ? 1 : 0);
        loudfill += fill && recording[i] != 0 ? 1 : 0;
    }

    // A quarter-second's place in the song: the best match from FROM to TO, searched every
    // fourth sample where that is far, then to the sample around the best few peaks of that
    // search: seen every fourth sample, a place where the song repeats itself can look more
    // like the music than the music's own place does.
    const auto bestPlace = [&](long at, long from, long to) {
        const long coarse = to - from > 64 ? 4 : 1;
        std::vector<std::pair<double, long>> seen; // r, place
        for (long place = from; place <= to; place += coarse) {
            seen.emplace_back(correlation(&recording[at], songAt(place), window, coarse), place);
        }
        std::vector<std::pair<double, long>> peaks;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            if ((i == 0 || seen[i].first >= seen[i - 1].first) &&
                (i + 1 == seen.size() || seen[i].first >= seen[i + 1].first)) {
                peaks.push_back(seen[i]);
            }
        }
        const std::size_t few = std::min<std::size_t>(PEAKS, peaks.size());
        std::partial_sort(peaks.begin(), peaks.begin() + few, peaks.end(),
                          [](const auto &a, const auto &b) { return a.first > b.first; });
        long fine = from;
        double top = -2;
        for (std::size_t k = 0; k < few; ++k) {
            const long near = peaks[k].second;
            for (long place = std::max(from, near - coarse); place <= std::min(to, near + coarse);
                 ++place) {
                const double r = correlation(&recording[at], songAt(place), window, 1);
                if (r > top) {
                    top = r;
                    fine = place;
                }
            }
        }
        return std::pair<long, double>(fine, top);
    };
    // The resamplers' own drift and edges, and how much of a fill's length its edges hide (a
    // fill that is not silence has three: into it, out of it to silence, and to the song).
    const long slack = rate * 2 / 1000, edge = rate * 2 / 1000;
    int judged = 0, matched = 0, unexplained = 0;
    double worst = 1;
    bool anchored = false; // whether the music has been found in the song yet
    int unsettled = 0;     // the quarter-seconds before that
    long first = 0, previous = 0, previousat = 0, filled = 0, largest = 0, replayed = 0;
    for (long at = start; at + window <= end; at += window) {
        if (fillbefore[at + window] != fillbefore[at]) {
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
        // of the song is lost) and falls behind by no more than the fill since the last
        // quarter-second matched (nothing is played twice), but around the server's fill. It is
        // first found near as far into the song as the music has played: at its start a busy server
        // may fill in before the stream runs steadily, so the music is judged from the first
        // quarter-second that is the song beyond doubt.
        if (!anchored) {
            const long played = at - start - (flatbefore[at] - flatbefore[start]);
            const auto [place, r] =
                bestPlace(at, played - rate / 2, played + rate / 2 + late * rate);
            if (r < ANCHOR) {
                ++unsettled;
                continue;
            }
            anchored = true;
            first = previous = place - at;
            previousat = at;
        }
        // Where the server did fill in, it may also have let go of what came too late for it
        // (PipeWire does, under load, at once or a while later): the song may then move ahead
        // by as much as the fill, or by as much as it has fallen behind in all, never beyond
        // where it would be had nothing been filled in.
        const long flat = flatbefore[at] - flatbefore[previousat];
        const long fill = fillbefore[at] - fillbefore[previousat];
        const long hidden = fill > 0 ? 3 * edge : flat > 0 ? edge : 0;
        const long behind = std::max(0L, first - previous);
        const long again = fill > 0 ? replays * rate / 1000 : 0;
        const long from = at + previous - flat - hidden - again - slack;
        const long to = at + previous + std::max(fill + (fill > 0 ? edge : 0), behind) + slack;
        auto [place, r] = bestPlace(at, from, to);
        // Where it is not there, looked for further afield, to say where it went.
        bool moved = false;
        if (r < MATCH) {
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
        if (moved) {
            ++unexplained;
            largest = std::max(largest, std::labs(offset - previous));
            std::printf("at %.2f s of the recording the song moved %s by %.1f ms\n",
                        double(at - start) / rate, offset > previous ? "ahead" : "back",
                        1000.0 * std::labs(offset - previous) / rate);
        }
        replayed += std::max(0L, previous - fill - offset);
        filled += fill;
        previous = offset;
        previousat = at;
    }
    const long slip = first - previous;
    std::printf("music: %d of %d quarter-seconds match the song (worst r %.3f, %d before the "
                "first sure match); over %.1f s it fell %.1f ms behind, in %.1f ms that the "
                "server filled in; %d unexplained moves (largest %.1f ms); %.1f ms of fill not "
                "silent; %.1f ms played again after a fill\n",
                matched, judged, worst, unsettled, double(end - start) / rate, 1000.0 * slip / rate,
                1000.0 * filled / rate, unexplained, 1000.0 * largest / rate,
                1000.0 * loudfill / rate, 1000.0 * replayed / rate);
    if (!anchored) {
        return 1;
    }
    if (judged < 20) {
        return 2;
    }
    return matched == judged && unexplained == 0 ? 0 : 1;
}
