/* IMG_Load and IMG_Load_RW for the console's build: PNG only, on libpng, in the surface layout
   SDL_image gives (bytes in R, G, B[, A] order), so the game converts it as it does on a
   desktop. */
#include <png.h>

#include "SDL.h"
#include "SDL_image.h"

struct reading {
    SDL_RWops *source;
    png_structp png;
    png_infop info;
    SDL_Surface *surface;
    png_bytep *rows;
};

static void readSource(png_structp png, png_bytep data, png_size_t length) {
    SDL_RWops *source = png_get_io_ptr(png);
    if (SDL_RWread(source, data, 1, (int)length) != (int)length) {
        png_error(png, "the file ends early");
    }
}

/* Everything after the set-up, apart so that nothing it changes is live across setjmp. */
static int decode(struct reading *r) {
    png_set_read_fn(r->png, r->source, readSource);
    png_read_info(r->png, r->info);
    png_set_strip_16(r->png);
    png_set_packing(r->png);
    png_set_expand(r->png); /* palette, low-depth grey and tRNS become RGB(A) */
    png_set_gray_to_rgb(r->png);
    png_read_update_info(r->png, r->info);
    const png_uint_32 width = png_get_image_width(r->png, r->info);
    const png_uint_32 height = png_get_image_height(r->png, r->info);
    const int channels = png_get_channels(r->png, r->info);
    if (width > 16384 || height > 16384 || (channels != 3 && channels != 4)) {
        SDL_SetError("unsupported PNG layout");
        return -1;
    }
    r->surface =
        SDL_CreateRGBSurface(SDL_SWSURFACE, (int)width, (int)height, channels * 8, 0x000000FF,
                             0x0000FF00, 0x00FF0000, channels == 4 ? 0xFF000000 : 0);
    r->rows = SDL_malloc(sizeof *r->rows * height);
    if (r->surface == NULL || r->rows == NULL) {
        SDL_OutOfMemory();
        return -1;
    }
    for (png_uint_32 y = 0; y < height; ++y) {
        r->rows[y] = (png_bytep)r->surface->pixels + y * r->surface->pitch;
    }
    png_read_image(r->png, r->rows);
    png_read_end(r->png, NULL);
    return 0;
}

SDL_Surface *IMG_Load_RW(SDL_RWops *source, int freesource) {
    struct reading r = {0};
    if (source == NULL) {
        return NULL;
    }
    r.source = source;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    r.info = r.png != NULL ? png_create_info_struct(r.png) : NULL;
    struct reading *volatile held = &r; /* reached after a longjmp */
    int ok = 0;
    if (r.info == NULL) {
        SDL_SetError("out of memory for libpng");
    } else if (setjmp(png_jmpbuf(r.png)) != 0) {
        SDL_SetError("no readable PNG");
    } else {
        ok = decode(held) == 0;
    }
    png_destroy_read_struct(&held->png, &held->info, NULL);
    SDL_free(held->rows);
    if (freesource) {
        SDL_RWclose(held->source);
    }
    if (!ok) {
        SDL_FreeSurface(held->surface);
        return NULL;
    }
    return held->surface;
}

SDL_Surface *IMG_Load(const char *path) {
    SDL_RWops *source = SDL_RWFromFile(path, "rb");
    if (source == NULL) {
        SDL_SetError("cannot open %s", path);
        return NULL;
    }
    return IMG_Load_RW(source, 1);
}
