// samepicture A.rgb B.rgb: two 320 x 240 pictures as raw 8-bit RGB, the same where a 16-bit
// RGB565 picture can tell (frontends and SDL widen its channels differently), but for the
// exit hint's line, which the libretro core words its own way. Status 0 when they are, 1 with
// the count of pixels that differ otherwise; 2 where either cannot be read.
#include <cstdio>
#include <vector>

namespace {

bool readPicture(const char *path, std::vector<unsigned char> &bytes) {
    std::FILE *file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    bytes.assign(320 * 240 * 3 + 1, 0);
    const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    bytes.resize(n);
    return n == 320 * 240 * 3;
}

} // namespace

int main(int argc, char **argv) {
    std::vector<unsigned char> a, b;
    if (argc != 3 || !readPicture(argv[1], a) || !readPicture(argv[2], b)) {
        std::fprintf(stderr, "samepicture: two 320x240 raw RGB pictures wanted\n");
        return 2;
    }
    int different = 0;
    for (int y = 0; y < 240; ++y) {
        if (y >= 15 && y < 25) {
            continue; // the exit hint's line
        }
        for (int x = 0; x < 320; ++x) {
            const unsigned char *p = &a[(y * 320 + x) * 3], *q = &b[(y * 320 + x) * 3];
            different += (p[0] >> 3) != (q[0] >> 3) || (p[1] >> 2) != (q[1] >> 2) ||
                         (p[2] >> 3) != (q[2] >> 3);
        }
    }
    if (different != 0) {
        std::printf("%d pixels differ\n", different);
        return 1;
    }
    return 0;
}
