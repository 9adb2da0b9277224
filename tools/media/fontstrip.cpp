// dromlin-fontstrip: turns an X11 PCF bitmap font (such as the public-domain misc-fixed 6x10
// of Debian's xfonts-base) into the game's font strip: one row of 6 x 10 cells for the
// codes 32 to 126, black ink on pure cyan, as an RGB PNG without alpha.
//
//   dromlin-fontstrip /usr/share/fonts/X11/misc/6x10.pcf.gz Media/fontimage.png
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The strip is COUNT cells of CELL_W pixels, so 6 * 95 = 570 pixels wide and CELL_H high; code c
// starts at x = (c - FIRST) * CELL_W, which puts 'A' (65) at 198.
constexpr int CELL_W = 6;
constexpr int CELL_H = 10;
constexpr int FIRST = 32;
constexpr int COUNT = 95;

enum : std::uint32_t {
    PCF_ACCELERATORS = 1u << 1,
    PCF_METRICS = 1u << 2,
    PCF_BITMAPS = 1u << 3,
    PCF_BDF_ENCODINGS = 1u << 5,
    PCF_BDF_ACCELERATORS = 1u << 8,
};
constexpr std::uint32_t PCF_COMPRESSED_METRICS = 0x100;
constexpr std::uint32_t PCF_BYTE_MSB = 1u << 2;
constexpr std::uint32_t PCF_BIT_MSB = 1u << 3;

// Reads the whole file into memory, so that parse can jump to any table by its offset. gzopen also
// passes through a file that isn't compressed, so a plain .pcf works too.
std::vector<unsigned char> readGzip(const char *path) {
    gzFile in = gzopen(path, "rb");
    if (in == nullptr) {
        throw std::runtime_error(std::string("cannot open ") + path);
    }
    std::vector<unsigned char> data;
    unsigned char buffer[65536];
    int got;
    while ((got = gzread(in, buffer, sizeof buffer)) > 0) {
        data.insert(data.end(), buffer, buffer + got);
    }
    gzclose(in);
    // gzread gives 0 at the end of the data and a negative value on an error. The test comes after
    // gzclose so that the handle is released on both paths.
    if (got < 0) {
        throw std::runtime_error(std::string("cannot read ") + path);
    }
    return data;
}

// A reader over one table, in the byte order its format word gives.
struct Table {
    const std::vector<unsigned char> *data = nullptr;
    std::size_t at = 0;
    std::uint32_t format = 0;

    // All the other reads go through here, so running off the end of the file throws instead of
    // reading past the vector.
    std::uint32_t byte() {
        if (at >= data->size()) {
            throw std::runtime_error("font file is truncated");
        }
        return (*data)[at++];
    }
    // Least significant byte first whatever `format` says: the file header and each table's format
    // word are stored that way, and the format word has to be read before the table's own order is
    // known.
    std::uint32_t lsb32() {
        std::uint32_t v = byte();
        v |= byte() << 8;
        v |= byte() << 16;
        return v | byte() << 24;
    }
    std::int32_t int32() {
        std::uint32_t v = 0;
        if (format & PCF_BYTE_MSB) {
            for (int i = 0; i < 4; ++i) {
                v = v << 8 | byte();
            }
        } else {
            v = lsb32();
        }
        return static_cast<std::int32_t>(v);
    }
    // The cast to 16 bits brings back the sign: 0xfffe becomes -2, as a glyph reaching left of its
    // origin needs.
    int int16() {
        std::uint32_t v = byte();
        v = (format & PCF_BYTE_MSB) ? (v << 8 | byte()) : (v | byte() << 8);
        return static_cast<std::int16_t>(v);
    }
};

// Extents in pixels from the glyph's origin on the baseline: the bitmap covers columns left to
// right - 1, and ascent rows above the baseline plus descent rows below it.
struct Metric {
    int left, right, width, ascent, descent;
};

// metrics and offsets are both indexed by glyph number, while glyphIndex leads from a character
// code to that number. Each offset counts from `bitmaps`, the position in `data` where the glyph
// images start.
struct Font {
    std::vector<unsigned char> data;
    std::vector<Metric> metrics;
    std::vector<std::uint32_t> offsets;
    std::size_t bitmaps = 0;
    std::uint32_t bitmapFormat = 0;
    int firstCol = 0, lastCol = 0, firstRow = 0, lastRow = 0;
    std::vector<int> glyphIndex;
    int ascent = 0;
};

// Leaves the reader just past the format word, with `format` set, so the next int16 or int32
// already uses the table's byte order.
Table openTable(const Font &font, std::size_t offset) {
    Table t;
    t.data = &font.data;
    t.at = offset;
    t.format = t.lsb32();
    return t;
}

// Walks the table directory and follows each entry to its table. The tables may come in any order,
// since nothing is combined until render; types not handled here are passed over.
Font parse(std::vector<unsigned char> data) {
    Font font;
    // Moved in before any reader is made, because the readers point at font.data.
    font.data = std::move(data);
    Table header{&font.data, 0, 0};
    if (header.lsb32() != 0x70636601u) { // "\1fcp"
        throw std::runtime_error("not a PCF font");
    }
    const std::uint32_t tables = header.lsb32();
    bool haveMetrics = false, haveBitmaps = false, haveEncodings = false, haveAscent = false;
    for (std::uint32_t i = 0; i < tables; ++i) {
        const std::uint32_t type = header.lsb32();
        header.lsb32(); // format, repeated at the table itself
        header.lsb32(); // size
        const std::uint32_t offset = header.lsb32();
        Table t = openTable(font, offset);
        if (type == PCF_METRICS) {
            const bool compressed = (t.format & PCF_COMPRESSED_METRICS) != 0;
            const int count = compressed ? t.int16() : t.int32();
            for (int g = 0; g < count; ++g) {
                Metric m{};
                if (compressed) {
                    // Compressed metrics hold each value in one byte with 0x80 added: 0x86 stands
                    // for 6 and 0x7f for -1.
                    m.left = static_cast<int>(t.byte()) - 0x80;
                    m.right = static_cast<int>(t.byte()) - 0x80;
                    m.width = static_cast<int>(t.byte()) - 0x80;
                    m.ascent = static_cast<int>(t.byte()) - 0x80;
                    m.descent = static_cast<int>(t.byte()) - 0x80;
                } else {
                    m.left = t.int16();
                    m.right = t.int16();
                    m.width = t.int16();
                    m.ascent = t.int16();
                    m.descent = t.int16();
                    // Unused, but it must be read to bring the reader to the next glyph's metrics.
                    t.int16(); // attributes
                }
                font.metrics.push_back(m);
            }
            haveMetrics = true;
        } else if (type == PCF_BITMAPS) {
            const int count = t.int32();
            for (int g = 0; g < count; ++g) {
                font.offsets.push_back(static_cast<std::uint32_t>(t.int32()));
            }
            for (int s = 0; s < 4; ++s) {
                t.int32(); // bitmap sizes for each padding
            }
            // After the offsets and the four sizes the reader stands at the first byte of the
            // image data, the base of all the offsets.
            font.bitmaps = t.at;
            font.bitmapFormat = t.format;
            haveBitmaps = true;
        } else if (type == PCF_BDF_ENCODINGS) {
            font.firstCol = t.int16();
            font.lastCol = t.int16();
            font.firstRow = t.int16();
            font.lastRow = t.int16();
            t.int16(); // default character
            // One entry for each code in the rectangle of columns and rows: columns 0 to 255 with
            // the single row 0 give 256.
            const int n = (font.lastCol - font.firstCol + 1) * (font.lastRow - font.firstRow + 1);
            for (int e = 0; e < n; ++e) {
                // int16 turns 0xffff into -1; the mask restores 65535, the mark for "no glyph"
                // that glyphFor tests.
                font.glyphIndex.push_back(t.int16() & 0xffff);
            }
            haveEncodings = true;
        } else if (type == PCF_BDF_ACCELERATORS || (type == PCF_ACCELERATORS && !haveAscent)) {
            for (int b = 0; b < 8; ++b) {
                t.byte(); // flags and padding
            }
            font.ascent = t.int32();
            haveAscent = true;
        }
    }
    if (!haveMetrics || !haveBitmaps || !haveEncodings || !haveAscent) {
        throw std::runtime_error("font lacks metrics, bitmaps, encodings or accelerators");
    }
    return font;
}

// The glyph number for a code below 256, or -1 when the font has none. Such codes lie in row 0,
// which comes first in glyphIndex when firstRow is 0, so the column alone is the index.
int glyphFor(const Font &font, int code) {
    if (font.firstRow > 0 || code < font.firstCol || code > font.lastCol) {
        return -1;
    }
    const int index = font.glyphIndex.at(static_cast<std::size_t>(code - font.firstCol));
    return index == 0xffff ? -1 : index;
}

// RGB rows of the strip: true where a glyph has ink.
std::vector<std::vector<bool>> render(const Font &font) {
    std::vector<std::vector<bool>> ink(CELL_H, std::vector<bool>(CELL_W * COUNT, false));
    // The low two bits of the format give the row padding as a power of two: 0 to 3 mean 1, 2, 4
    // or 8 bytes.
    const int pad = 1 << (font.bitmapFormat & 3);
    const bool msbBit = (font.bitmapFormat & PCF_BIT_MSB) != 0;
    for (int slot = 0; slot < COUNT; ++slot) {
        const int g = glyphFor(font, FIRST + slot);
        // A code without a glyph leaves its cell blank, and the later cells keep their places.
        if (g < 0) {
            continue;
        }
        const Metric &m = font.metrics.at(static_cast<std::size_t>(g));
        const int width = m.right - m.left;
        const int height = m.ascent + m.descent;
        // Bits rounded up to bytes, then bytes up to a multiple of pad: a width of 6 takes 1 byte,
        // and with pad 4 the row takes 4.
        const int rowBytes = ((width + 7) / 8 + pad - 1) / pad * pad;
        const std::size_t base = font.bitmaps + font.offsets.at(static_cast<std::size_t>(g));
        for (int row = 0; row < height; ++row) {
            // Lines all glyphs up on one baseline: with a font ascent of 8, a glyph of ascent 6
            // starts at row 2 of its cell.
            const int y = font.ascent - m.ascent + row;
            for (int col = 0; col < width; ++col) {
                const int x = m.left + col;
                // Clipped to the cell, never spilling into a neighbour.
                if (x < 0 || x >= CELL_W || y < 0 || y >= CELL_H) {
                    continue;
                }
                const std::size_t at = base + static_cast<std::size_t>(row * rowBytes + col / 8);
                const unsigned byte = font.data.at(at);
                // With the most significant bit first, column 0 is bit 7 of its byte; otherwise it
                // is bit 0.
                const int bit = msbBit ? 7 - col % 8 : col % 8;
                if ((byte >> bit) & 1u) {
                    ink[static_cast<std::size_t>(y)][static_cast<std::size_t>(slot * CELL_W + x)] =
                        true;
                }
            }
        }
    }
    return ink;
}

void writePng(const char *path, const std::vector<std::vector<bool>> &ink) {
    FILE *out = std::fopen(path, "wb");
    if (out == nullptr) {
        throw std::runtime_error(std::string("cannot write ") + path);
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        throw std::runtime_error("PNG encoding failed");
    }
    png_init_io(png, out);
    const auto width = static_cast<png_uint_32>(ink[0].size());
    png_set_IHDR(png, info, width, CELL_H, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Three bytes a pixel, reused for each line. Red stays 0 throughout, so only green and blue
    // tell ink (0, 0, 0) from cyan (0, 255, 255).
    std::vector<png_byte> row(width * 3);
    for (const auto &line : ink) {
        for (std::size_t x = 0; x < width; ++x) {
            row[x * 3 + 0] = 0;
            row[x * 3 + 1] = line[x] ? 0 : 255;
            row[x * 3 + 2] = line[x] ? 0 : 255;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk only at the close, so a full disk can first show here.
    if (std::fclose(out) != 0) {
        throw std::runtime_error(std::string("cannot write ") + path);
    }
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: dromlin-fontstrip FONT.pcf.gz OUT.png\n");
        return 2;
    }
    try {
        // The font is read, parsed and rendered before writePng opens its file, so a bad font
        // leaves an existing output untouched.
        writePng(argv[2], render(parse(readGzip(argv[1]))));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "dromlin-fontstrip: %s\n", e.what());
        return 1;
    }
    return 0;
}
