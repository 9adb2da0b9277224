// dromlin-embed: the media built into the libretro core, as a C++ source. The font strip and
// the music file as they are, and the song decoded as the desktop's SDL_mixer plays it: Ogg
// Vorbis through vorbisfile's ov_read as 16-bit signed little-endian samples, which SDL 1.2
// turns into the mixer's unsigned 8-bit by keeping the high byte with its sign flipped. Made
// on the build machine once, so every build of the core plays the very same samples.
//   dromlin-embed FONT.png MUSIC.ogg OUT.cpp
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <vorbis/vorbisfile.h>

namespace {

[[noreturn]] void fail(const std::string &why) {
    std::fprintf(stderr, "dromlin-embed: %s\n", why.c_str());
    std::exit(1);
}

std::vector<unsigned char> readWhole(const char *path) {
    std::FILE *file = std::fopen(path, "rb");
    if (file == nullptr) {
        fail(std::string("cannot read ") + path);
    }
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    std::fclose(file);
    return bytes;
}

// The mixer's own samples: 22050 a second, one channel, unsigned 8 bits.
std::vector<unsigned char> decodeSong(const char *path) {
    OggVorbis_File vorbis;
    if (ov_fopen(path, &vorbis) != 0) {
        fail(std::string(path) + " is no Ogg Vorbis file");
    }
    const vorbis_info *info = ov_info(&vorbis, -1);
    if (info == nullptr || info->channels != 1 || info->rate != 22050) {
        fail(std::string(path) + " is not the game's 22050 Hz mono");
    }
    std::vector<unsigned char> song;
    char buffer[4096];
    int section = 0;
    for (long n; (n = ov_read(&vorbis, buffer, sizeof buffer, 0, 2, 1, &section)) != 0;) {
        if (n < 0) {
            fail(std::string(path) + " does not decode");
        }
        for (long i = 1; i < n; i += 2) {
            song.push_back(static_cast<unsigned char>(buffer[i] ^ 0x80));
        }
    }
    ov_clear(&vorbis);
    if (song.empty()) {
        fail(std::string(path) + " holds no sound");
    }
    return song;
}

void writeArray(std::FILE *out, const char *name, const std::vector<unsigned char> &bytes) {
    std::fprintf(out, "extern const unsigned char %s[] = {", name);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::fprintf(out, "%s%u,", i % 24 == 0 ? "\n" : "", bytes[i]);
    }
    std::fprintf(out, "\n};\nextern const std::size_t %s_SIZE = %zu;\n", name, bytes.size());
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        fail("usage: dromlin-embed FONT.png MUSIC.ogg OUT.cpp");
    }
    const std::vector<unsigned char> font = readWhole(argv[1]);
    const std::vector<unsigned char> music = readWhole(argv[2]);
    const std::vector<unsigned char> song = decodeSong(argv[2]);
    const std::string temporary = std::string(argv[3]) + ".new";
    std::FILE *out = std::fopen(temporary.c_str(), "w");
    if (out == nullptr) {
        fail(std::string("cannot write ") + argv[3]);
    }
    std::fprintf(out, "// Made by dromlin-embed from the game's media.\n#include <cstddef>\n"
                      "namespace dromlin {\n");
    writeArray(out, "BUILTIN_FONT", font);
    writeArray(out, "BUILTIN_MUSIC", music);
    writeArray(out, "BUILTIN_SONG", song);
    std::fprintf(out, "} // namespace dromlin\n");
    if (std::fclose(out) != 0 || std::rename(temporary.c_str(), argv[3]) != 0) {
        fail(std::string("cannot write ") + argv[3]);
    }
    return 0;
}
