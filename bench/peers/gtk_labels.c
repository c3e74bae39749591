/* GTK 4's widgets doing widgets_bench's work: a 1000 x 600 window of N labels nested in the
 * same shape (blocks of 10 x 10 labels of 100 x 20 in GtkFixed containers, ten blocks to a
 * group, groups stacked down the root), presented on an X display (Xvfb) and drawn by GSK's
 * cairo renderer (GSK_RENDERER=cairo is set unless the environment sets it).
 *   first:  building the tree, presenting the window, and its first frame clock cycle
 *           (layout, snapshot, render);
 *   second: one label in view gets a new text, and the next cycle of the frame clock.
 * Only the work is timed: the time the main loop idles waiting for the frame clock (or for
 * the X server to map the window) is not, so a frame's time is the set-up or the text change
 * plus the frame clock's cycle from "before-paint" to "after-paint".
 * Prints one line per size: "gtk N first_ms second_ms", the first the best of its
 * repetitions, the second the best mean of ten batches of changes.
 * Usage: gtk_labels [N...] (1000 10000 100000 when none is given). */
#include <gtk/gtk.h>

#include <stdio.h>
#include <stdlib.h>

static double now_ms(void) { return g_get_monotonic_time() / 1000.0; }

typedef struct {
    GtkWidget* window;
    GtkWidget* watched; /* label 55, in view */
    double cycle_start;
    double cycle_ms; /* the last cycle's before-paint to after-paint */
    double cycles_ms; /* every cycle's, summed */
    int cycles;      /* cycles that painted */
    int painted;     /* set by the watched label's cycle */
} Tree;

static void on_before_paint(GdkFrameClock* clock, gpointer data) {
    (void)clock;
    ((Tree*)data)->cycle_start = now_ms();
}

static void on_after_paint(GdkFrameClock* clock, gpointer data) {
    (void)clock;
    Tree* t = data;
    t->cycle_ms = now_ms() - t->cycle_start;
    t->cycles_ms += t->cycle_ms;
    t->cycles++;
}

static GtkWidget* build(int n, GtkWidget** watched) {
    GtkWidget* window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 1000, 600);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    GtkWidget* root = gtk_fixed_new();
    gtk_widget_set_size_request(root, 1000, 600);
    gtk_widget_set_overflow(root, GTK_OVERFLOW_HIDDEN);
    const int per_block = 100, per_group = 1000;
    char text[32];
    for (int g = 0; g * per_group < n; ++g) {
        GtkWidget* group = gtk_fixed_new();
        gtk_widget_set_size_request(group, 1000, 2000);
        gtk_fixed_put(GTK_FIXED(root), group, 0, g * 2000);
        for (int b = 0; b < 10 && g * per_group + b * per_block < n; ++b) {
            GtkWidget* block = gtk_fixed_new();
            gtk_widget_set_size_request(block, 1000, 200);
            gtk_fixed_put(GTK_FIXED(group), block, 0, b * 200);
            for (int i = 0; i < per_block && g * per_group + b * per_block + i < n; ++i) {
                const int k = g * per_group + b * per_block + i;
                snprintf(text, sizeof text, "Label %d", k);
                GtkWidget* label = gtk_label_new(text);
                gtk_widget_set_size_request(label, 100, 20);
                gtk_fixed_put(GTK_FIXED(block), label, (i % 10) * 100, (i / 10) * 20);
                if (k == 55) *watched = label;
            }
        }
    }
    gtk_window_set_child(GTK_WINDOW(window), root);
    return window;
}

/* Runs the main loop until the frame clock has finished another painting cycle; false when
 * none comes within a few seconds. */
static gboolean wait_cycle(Tree* t, int before) {
    const double give_up = now_ms() + 10000;
    while (t->cycles <= before) {
        if (now_ms() > give_up) return FALSE;
        g_main_context_iteration(NULL, TRUE);
    }
    return TRUE;
}

int main(int argc, char** argv) {
    setenv("GSK_RENDERER", "cairo", 0);
    if (!gtk_init_check()) {
        fprintf(stderr, "gtk_labels: no display (run it under xvfb-run)\n");
        return 1;
    }
    int sizes[16], count = 0;
    for (int i = 1; i < argc && count < 16; ++i) sizes[count++] = atoi(argv[i]);
    if (count == 0) {
        sizes[0] = 1000, sizes[1] = 10000, sizes[2] = 100000;
        count = 3;
    }
    for (int s = 0; s < count; ++s) {
        const int n = sizes[s];
        if (n < 56) {
            fprintf(stderr, "gtk_labels: %d labels: at least 56 are needed\n", n);
            return 1;
        }
        const int reps = n >= 100000 ? 3 : 10;
        double first = 1e300, second = 1e300;
        for (int rep = 0; rep < reps; ++rep) {
            Tree t = {0};
            const double start = now_ms();
            t.window = build(n, &t.watched);
            gtk_widget_realize(t.window);
            GdkFrameClock* clock = gtk_widget_get_frame_clock(t.window);
            g_signal_connect(clock, "before-paint", G_CALLBACK(on_before_paint), &t);
            g_signal_connect_after(clock, "after-paint", G_CALLBACK(on_after_paint), &t);
            gtk_window_present(GTK_WINDOW(t.window));
            const double setup = now_ms() - start;
            /* Every cycle up to the first that found the window mapped, which drew it. */
            int drawn = 0;
            while (!drawn) {
                const int before = t.cycles;
                if (!wait_cycle(&t, before)) {
                    fprintf(stderr, "gtk_labels: the first frame did not come\n");
                    return 1;
                }
                drawn = gtk_widget_get_mapped(t.watched) && gtk_widget_get_width(t.watched) > 0;
            }
            double f = setup + t.cycles_ms;
            if (f < first) first = f;
            if (rep == 0) {
                /* Let what the first frame left pending settle. */
                for (int i = 0; i < 5; ++i) {
                    gtk_widget_queue_draw(t.watched);
                    if (!wait_cycle(&t, t.cycles)) break;
                }
                int flip = 0;
                for (int batch = 0; batch < 10; ++batch) {
                    const int changes = 20;
                    double total = 0;
                    for (int i = 0; i < changes; ++i) {
                        const int before = t.cycles;
                        const double s0 = now_ms();
                        gtk_label_set_text(GTK_LABEL(t.watched), (flip ^= 1) ? "Changed" : "Label 55");
                        const double set = now_ms() - s0;
                        if (!wait_cycle(&t, before)) {
                            fprintf(stderr, "gtk_labels: a text change did not repaint\n");
                            return 1;
                        }
                        total += set + t.cycle_ms;
                    }
                    if (total / changes < second) second = total / changes;
                }
            }
            gtk_window_destroy(GTK_WINDOW(t.window));
            while (g_main_context_iteration(NULL, FALSE)) {
            }
        }
        printf("gtk %d %.4f %.5f\n", n, first, second);
        fflush(stdout);
    }
    return 0;
}
