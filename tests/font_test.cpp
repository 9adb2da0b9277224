// The font strip, its glyph table and text drawing.
#include "gfx/gfx.h"
#include "sdl_support.h"

#include <cstring>
#include <gtest/gtest.h>
#include <png.h>
#include <vector>

using namespace dromlin;
using testing_support::pixel;

namespace {

const Uint16 WHITE = 0xFFFF;
const Uint16 CYAN = 0x07FF; // pure cyan in the screen's RGB565

// Pitch counts bytes and may include padding, so the row is found by stepping bytes and only then
// read as 16-bit pixels. Needs a loaded 16-bit fontimage and a position inside the strip; nothing
// here checks either.
Uint16 fontPixel(int x, int y) {
    const auto *row = static_cast<const Uint8 *>(fontimage->pixels) + y * fontimage->pitch;
    return reinterpret_cast<const Uint16 *>(row)[x];
}

// True when the cell of code c, drawn with its top-left at (x, y) over white, is on screen.
bool cellDrawnAt(unsigned char c, int x, int y) {
    // The strip starts at the space, code 32: 'A' (65) begins at 33 * 6 = 198. A code outside 32
    // to 126 would read beyond the strip.
    const int sx = (c - 32) * 6;
    for (int py = 0; py < 10; ++py) {
        for (int px = 0; px < 6; ++px) {
            const Uint16 ink = fontPixel(sx + px, py);
            // Cyan is the transparent key, so those pixels must still show the white that the
            // caller filled the screen with.
            const Uint16 expected = ink == CYAN ? WHITE : ink;
            if (pixel(x + px, y + py) != expected) {
                return false;
            }
        }
    }
    return true;
}

// Copies the whole 320 x 240 screen row by row, so comparing two snapshots also catches stray
// pixels far from the text.
std::vector<Uint16> snapshot() {
    std::vector<Uint16> all;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            all.push_back(pixel(x, y));
        }
    }
    return all;
}

TEST(Font, GlyphTableCoversCodes32To126) {
    ASSERT_NE(fontimage, nullptr);
    EXPECT_EQ(fontimage->format->BitsPerPixel, 16);
    EXPECT_TRUE(fontimage->flags & SDL_SRCCOLORKEY);
    EXPECT_EQ(fontimage->format->colorkey, CYAN);
    for (int i = 0; i < GLYPH_COUNT; ++i) {
        EXPECT_EQ(fontglyphs[i].x, 6 * i);
        EXPECT_EQ(fontglyphs[i].y, 0);
        EXPECT_EQ(fontglyphs[i].w, 6);
        EXPECT_EQ(fontglyphs[i].h, 10);
    }
    EXPECT_EQ(fontglyphs[' ' - 32].x, 0);
    // 94 * 6 = 564, so the last cell ends at 570, the width of the strip.
    EXPECT_EQ(fontglyphs['~' - 32].x, 564);
}

TEST(Font, LeftAlignedTextPlacesOneCellPerCharacter) {
    testing_support::fillScreen(WHITE);
    const char *text = "press select to exit";
    drawText(5, 15, text, ALIGN_LEFT);
    for (int i = 0; text[i] != '\0'; ++i) {
        EXPECT_TRUE(cellDrawnAt(static_cast<unsigned char>(text[i]), 5 + 6 * i, 15)) << i;
    }
    EXPECT_TRUE(cellDrawnAt('t', 119, 15)); // the twentieth and last cell
    // The last cell covers x 119 to 124, which makes 125 the first column that must stay
    // untouched.
    EXPECT_EQ(pixel(125, 20), WHITE);
}

TEST(Font, AlignmentMovesThePenStart) {
    struct Case {
        int align, pen;
    };
    // Four characters take 24 pixels: right alignment starts at 100 - 24 = 76, while centring
    // starts at 91, 9 left of x and not 12. The values 0, 1 and 7 start at x itself.
    for (const Case &c : {Case{ALIGN_CENTRE, 91}, Case{ALIGN_RIGHT, 76}, Case{0, 100}, Case{1, 100},
                          Case{7, 100}}) {
        SCOPED_TRACE(c.align);
        testing_support::fillScreen(WHITE);
        drawText(100, 50, "AB~#", c.align);
        const auto aligned = snapshot();
        testing_support::fillScreen(WHITE);
        drawText(c.pen, 50, "AB~#", ALIGN_LEFT);
        EXPECT_EQ(snapshot(), aligned);
        // Two blank screens would also compare equal, so this proves that something was drawn.
        EXPECT_TRUE(cellDrawnAt('A', c.pen, 50));
    }
}

TEST(Font, BytesWithoutAGlyphLeaveTheirCellEmpty) {
    testing_support::fillScreen(WHITE);
    // The literal is split because a hex escape takes every hex digit after it, and B is one. The
    // last two bytes are negative where char is signed.
    drawText(10, 10,
             "A\x01\x7f\x80\xff"
             "B",
             ALIGN_LEFT);
    EXPECT_TRUE(cellDrawnAt('A', 10, 10));
    // The space's cell is all cyan, so matching it means the cell is wholly white. Cells 16 and 34
    // are the first and last of the four without a glyph.
    EXPECT_TRUE(cellDrawnAt(' ', 16, 10));
    EXPECT_TRUE(cellDrawnAt(' ', 34, 10));
    EXPECT_TRUE(cellDrawnAt('B', 40, 10));
}

TEST(Font, EmptyStringAndClippedTextAreHarmless) {
    testing_support::fillScreen(WHITE);
    const auto before = snapshot();
    drawText(100, 100, "", ALIGN_LEFT);
    drawText(100, 100, "", ALIGN_CENTRE);
    EXPECT_EQ(snapshot(), before);
    drawText(-3, -4, "clipped at the top left", ALIGN_LEFT);
    drawText(316, 236, "and the bottom right", ALIGN_LEFT);
    EXPECT_NE(snapshot(), before);
}

TEST(Font, MissingImageDrawsNothingAndKeepsTheTable) {
    // loadFont replaces the global, so the loaded strip is kept here and put back for the tests
    // that follow.
    SDL_Surface *real = fontimage;
    {
        testing_support::TempDir empty; // no Media here
        EXPECT_EQ(loadColourKeyedImage("Media/fontimage.png"), nullptr);
        // Zeroed first, so the values checked below can only come from loadFont, even with no
        // image.
        std::memset(fontglyphs, 0, sizeof fontglyphs);
        loadFont();
        EXPECT_EQ(fontimage, nullptr);
        for (int i = 0; i < GLYPH_COUNT; ++i) {
            ASSERT_EQ(fontglyphs[i].x, 6 * i);
            ASSERT_EQ(fontglyphs[i].w, 6);
            ASSERT_EQ(fontglyphs[i].h, 10);
        }
        testing_support::fillScreen(0x1234);
        const auto before = snapshot();
        drawText(5, 5, "nothing shows", ALIGN_LEFT);
        EXPECT_EQ(snapshot(), before);
    }
    fontimage = real;
}

TEST(Font, CommittedImageIsAnRgbStripOnCyan) {
    FILE *f = std::fopen(DROMLIN_SOURCE_DIR "/Media/fontimage.png", "rb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here with a nonzero value, which fails the test.
    ASSERT_FALSE(setjmp(png_jmpbuf(png)));
    png_init_io(png, f);
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    EXPECT_EQ(png_get_image_width(png, info), 570u);
    EXPECT_EQ(png_get_image_height(png, info), 10u);
    EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(png_get_bit_depth(png, info), 8);
    EXPECT_FALSE(png_get_valid(png, info, PNG_INFO_tRNS));
    png_bytepp rows = png_get_rows(png, info);
    std::vector<int> ink(95, 0);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 570; ++x) {
            const png_byte *p = rows[y] + 3 * x;
            const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
            const bool cyan = p[0] == 0 && p[1] == 255 && p[2] == 255;
            // A blended shade would not equal the colour key and would show as a fringe around the
            // glyphs.
            ASSERT_TRUE(black || cyan) << x << "," << y;
            ink[x / 6] += black;
        }
    }
    EXPECT_EQ(ink[0], 0); // the space
    for (int i = 1; i < 95; ++i) {
        EXPECT_GT(ink[i], 0) << static_cast<char>(32 + i);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
}

} // namespace
