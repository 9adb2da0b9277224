/* The core as libretro-gtk's frontends (GNOME Games among them) find and run it: from its
 * .libretro descriptor alone, which must say it is a game and name the core's module beside it;
 * then booted with no game, as a core that needs none, run for FRAMES frames in libretro-gtk's
 * own runner process, its picture shown in libretro-gtk's view. Says what it saw; the status
 * is not zero when the descriptor is not a game's, names no module that loads, or the core
 * shows no picture of the game's size with something drawn in it.
 *   retro-gtk-check DESCRIPTOR FRAMES */
/* libretro-gtk asks that its users say they take its API as it is now. */
#define RETRO_GTK_USE_UNSTABLE_API
#include <gtk/gtk.h>
#include <retro-gtk.h>
#include <stdio.h>
#include <stdlib.h>

static int fail(const char *what, GError *error) {
    fprintf(stderr, "retro-gtk-check: %s%s%s\n", what, error ? ": " : "",
            error ? error->message : "");
    return 1;
}

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: retro-gtk-check DESCRIPTOR FRAMES\n");
        return 2;
    }
    gtk_init(&argc, &argv);
    GError *error = NULL;
    RetroCoreDescriptor *descriptor = retro_core_descriptor_new(argv[1], &error);
    if (descriptor == NULL) {
        return fail("the descriptor cannot be read", error);
    }
    if (!retro_core_descriptor_get_is_game(descriptor, &error)) {
        return fail("the descriptor does not say it is a game", error);
    }
    char *name = retro_core_descriptor_get_name(descriptor, &error);
    GFile *module = retro_core_descriptor_get_module_file(descriptor, &error);
    if (module == NULL) {
        return fail("the descriptor names no module that is there", error);
    }
    char *path = g_file_get_path(module);
    RetroCore *core = retro_core_new(path);
    char *folder = g_dir_make_tmp("retro-gtk-check-XXXXXX", NULL);
    retro_core_set_save_directory(core, folder);
    retro_core_set_system_directory(core, folder);
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    RetroCoreView *view = retro_core_view_new();
    retro_core_view_set_core(view, core);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
    retro_core_boot(core, &error);
    if (error != NULL) {
        return fail("the core does not boot", error);
    }
    if (!retro_core_get_support_no_game(core)) {
        return fail("the core does not say it runs without a game", NULL);
    }
    const int frames = atoi(argv[2]);
    for (int i = 0; i < frames; ++i) {
        retro_core_iteration(core);
        while (g_main_context_iteration(NULL, FALSE)) {
        }
    }
    GdkPixbuf *picture = retro_core_view_get_pixbuf(view);
    if (picture == NULL) {
        return fail("no picture after the frames", NULL);
    }
    const int width = gdk_pixbuf_get_width(picture), height = gdk_pixbuf_get_height(picture);
    const int stride = gdk_pixbuf_get_rowstride(picture),
              channels = gdk_pixbuf_get_n_channels(picture);
    const guchar *pixels = gdk_pixbuf_read_pixels(picture);
    /* Something drawn: pixels of more than one colour. */
    int differing = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const guchar *p = pixels + y * stride + x * channels;
            differing += p[0] != pixels[0] || p[1] != pixels[1] || p[2] != pixels[2];
        }
    }
    printf("%s (%s): %d frames at %.0f a second, a %dx%d picture, %d pixels unlike the first\n",
           name, path, frames, retro_core_get_frames_per_second(core), width, height, differing);
    retro_core_stop(core);
    g_object_unref(core);
    return width == 320 && height == 240 && differing > 0 ? 0 : 1;
}
