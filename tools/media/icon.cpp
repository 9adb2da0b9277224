// dromlin-icon: draws the game's icon, the shapes of dist/dromlin.svg (the grey ball with its
// black rim above a gap in a black bar, on a white field with a black border), as a PNG of
// the size asked for, each pixel averaged over 8 x 8 samples. WIDTHxHEIGHT makes a picture of
// that size with the square icon as high as it is, at its left (the GP2X's menu shows the
// top-left 20 x 15 pixels of a game's icon), the rest clear.
//
//   dromlin-icon SIZE|WIDTHxHEIGHT OUT.png
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <png.h>
#include <vector>

namespace {

struct Colour {
    double r, g, b, a;
};

constexpr Colour CLEAR = {0, 0, 0, 0};
constexpr Colour WHITE = {255, 255, 255, 1};
constexpr Colour BLACK = {0, 0, 0, 1};
constexpr Colour GREY = {175, 175, 175, 1};

bool inRoundedRect(double x, double y, double left, double top, double size, double radius) {
    const double cx = std::fmax(left + radius, std::fmin(x, left + size - radius));
    const double cy = std::fmax(top + radius, std::fmin(y, top + size - radius));
    return x >= left && x <= left + size && y >= top && y <= top + size &&
           (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

// The colour at (x, y) in the icon's 64 x 64 units, painted in the SVG's order.
Colour at(double x, double y) {
    Colour c = CLEAR;
    if (inRoundedRect(x, y, 1, 1, 62, 9)) {
        c = BLACK; // the border, 2 units wide, centred on the field's edge
    }
    if (inRoundedRect(x, y, 3, 3, 58, 7)) {
        c = WHITE;
    }
    if (y >= 42 && y < 50 && ((x >= 3 && x < 23) || (x >= 41 && x < 61))) {
        c = BLACK;
    }
    const double d = std::hypot(x - 32, y - 26);
    if (d <= 12) {
        c = BLACK; // the rim: 3 units round a radius of 10.5
    }
    if (d <= 9) {
        c = GREY;
    }
    return c;
}

// SIZE or WIDTHxHEIGHT, each from 1 to 1024; false for anything else.
bool readSize(const char *text, int &width, int &height) {
    char *end = nullptr;
    width = height = static_cast<int>(std::strtol(text, &end, 10));
    if (*end == 'x') {
        height = static_cast<int>(std::strtol(end + 1, &end, 10));
    }
    return *end == '\0' && width >= 1 && width <= 1024 && height >= 1 && height <= 1024;
}

// The RGBA pixels as a PNG file; false when it cannot be written. Apart from main, so that
// nothing but its arguments lives across the setjmp.
bool writePng(const char *path, const std::vector<png_byte> &pixels, int width, int height) {
    FILE *out = std::fopen(path, "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (out == nullptr || png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, &pixels[static_cast<std::size_t>(y) * width * 4]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(out) == 0;
}

} // namespace

int main(int argc, char **argv) {
    int width = 0, height = 0;
    if (argc != 3 || !readSize(argv[1], width, height)) {
        std::fprintf(stderr, "usage: dromlin-icon SIZE|WIDTHxHEIGHT OUT.png\n");
        return 2;
    }
    const int size = std::min(width, height);
    constexpr int SAMPLES = 8;
    std::vector<png_byte> pixels(static_cast<std::size_t>(width) * height * 4); // clear
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < SAMPLES; ++sy) {
                for (int sx = 0; sx < SAMPLES; ++sx) {
                    const Colour c = at((px + (sx + 0.5) / SAMPLES) * 64.0 / size,
                                        (py + (sy + 0.5) / SAMPLES) * 64.0 / size);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            png_byte *p = &pixels[(static_cast<std::size_t>(py) * width + px) * 4];
            p[0] = static_cast<png_byte>(a > 0 ? std::lround(r / a) : 0);
            p[1] = static_cast<png_byte>(a > 0 ? std::lround(g / a) : 0);
            p[2] = static_cast<png_byte>(a > 0 ? std::lround(b / a) : 0);
            p[3] = static_cast<png_byte>(std::lround(255 * a / (SAMPLES * SAMPLES)));
        }
    }
    if (!writePng(argv[2], pixels, width, height)) {
        std::fprintf(stderr, "dromlin-icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
