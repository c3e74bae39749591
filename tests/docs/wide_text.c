/* KZ_WTEXT and KZWidenText in C (built as C99 and as C11, and for Windows): the wide path a C
 * host hands to KZCreateEnv is the UTF-16 form of the text it wrote. Exits 0 when every case
 * holds; otherwise names each case that does not. */
#include <stdio.h>
#include <string.h>

#include <kzui/kzui.h>

static int failures;

static size_t WideLength(const KZWChar* s) {
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

/* got is the NUL-terminated expected.count characters of expected. */
static void Expect(const char* what, const KZWChar* got, const unsigned* expected, size_t count) {
    size_t i;
    if (!got) {
        printf("FAIL %s: null\n", what);
        ++failures;
        return;
    }
    for (i = 0; i < count; ++i) {
        if ((unsigned)got[i] != expected[i]) break;
    }
    if (i < count || got[count] != 0) {
        printf("FAIL %s: character %u is 0x%04x, not 0x%04x\n", what, (unsigned)i, (unsigned)got[i],
               i < count ? expected[i] : 0u);
        ++failures;
    }
}

/* A literal, as a host writes a path. */
static void Literals(void) {
    static const unsigned path[] = {'l', 'a', 'y', 'o', 'u', 't', 's', '/', 'm', 'a', 'i', 'n'};
    static const unsigned mixed[] = {'a', 0xE9, 0x20AC, 0xD83D, 0xDE00, 'z'};
    static const unsigned none[] = {0};
    Expect("KZ_WTEXT ascii", KZ_WTEXT("layouts/main"), path, 12);
    Expect("KZ_WTEXT non-ascii", KZ_WTEXT("a\u00e9\u20ac\U0001F600z"), mixed, 6);
    Expect("KZ_WTEXT empty", KZ_WTEXT(""), none, 0);
    /* Each use has its own storage: two at once do not overwrite each other. */
    {
        const KZWChar* a = KZ_WTEXT("main");
        const KZWChar* b = KZ_WTEXT("popup");
        if (a == b || a[0] != 'm' || b[0] != 'p') {
            printf("FAIL KZ_WTEXT: two uses share their storage\n");
            ++failures;
        }
    }
}

struct WidenCase {
    const char* what;
    const char* text;
    size_t capacity;
    int fits;
    unsigned expected[8];
    size_t count;
};

static void Widen(void) {
    static const struct WidenCase cases[] = {
        {"ascii", "ab", 8, 1, {'a', 'b'}, 2},
        {"two-byte", "\xC3\xA9", 8, 1, {0xE9}, 1},
        {"three-byte", "\xE2\x82\xAC", 8, 1, {0x20AC}, 1},
        {"four-byte as a surrogate pair", "\xF0\x9F\x98\x80", 8, 1, {0xD83D, 0xDE00}, 2},
        {"highest character", "\xF4\x8F\xBF\xBF", 8, 1, {0xDBFF, 0xDFFF}, 2},
        {"lone continuation byte", "a\x80z", 8, 1, {'a', 0xFFFD, 'z'}, 3},
        {"overlong two-byte", "\xC0\xAF", 8, 1, {0xFFFD, 0xFFFD}, 2},
        {"overlong three-byte", "\xE0\x80\xAF", 8, 1, {0xFFFD, 0xFFFD, 0xFFFD}, 3},
        {"encoded surrogate", "\xED\xA0\x80", 8, 1, {0xFFFD, 0xFFFD, 0xFFFD}, 3},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 8, 1, {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}, 4},
        {"lead byte F5", "\xF5z", 8, 1, {0xFFFD, 'z'}, 2},
        {"sequence cut by the end", "a\xE2\x82", 8, 1, {'a', 0xFFFD, 0xFFFD}, 3},
        {"sequence cut by a plain byte", "\xE2\x82z", 8, 1, {0xFFFD, 0xFFFD, 'z'}, 3},
        {"exact fit", "abc", 4, 1, {'a', 'b', 'c'}, 3},
        {"no room for the terminator", "abc", 3, 0, {0}, 0},
        {"no room for the second half of a pair", "a\xF0\x9F\x98\x80", 3, 0, {0}, 0},
        {"empty text", "", 1, 1, {0}, 0},
    };
    size_t i;
    for (i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const struct WidenCase* c = &cases[i];
        KZWChar out[16];
        KZWChar* got;
        size_t k;
        for (k = 0; k < 16; ++k) out[k] = 0x5A5A;
        got = KZWidenText(out, c->capacity, c->text);
        if (!c->fits) {
            if (got || out[0] != 0) {
                printf("FAIL %s: answered a string, or left the buffer non-empty\n", c->what);
                ++failures;
            }
        } else {
            if (got != out) {
                printf("FAIL %s: did not answer the buffer\n", c->what);
                ++failures;
                continue;
            }
            Expect(c->what, got, c->expected, c->count);
        }
        /* Nothing is written past the capacity given. */
        for (k = c->capacity; k < 16; ++k) {
            if (out[k] != 0x5A5A) {
                printf("FAIL %s: wrote past the capacity\n", c->what);
                ++failures;
                break;
            }
        }
    }
    {
        KZWChar out[4] = {'x', 'x', 'x', 'x'};
        if (KZWidenText(out, 4, NULL) || out[0] != 0) {
            printf("FAIL null text: not null, or the buffer not emptied\n");
            ++failures;
        }
        if (KZWidenText(NULL, 4, "a") || KZWidenText(out, 0, "a")) {
            printf("FAIL no buffer: not null\n");
            ++failures;
        }
    }
    /* A path taken from the command line or a file, as the example host does with argv. */
    {
        char path[300];
        KZWChar wide[256];
        memset(path, 'p', sizeof(path));
        path[255] = 0;
        if (!KZWidenText(wide, 256, path) || WideLength(wide) != 255) {
            printf("FAIL 255 bytes into 256 characters\n");
            ++failures;
        }
        path[255] = 'p';
        path[256] = 0;
        if (KZWidenText(wide, 256, path)) {
            printf("FAIL 256 bytes into 256 characters\n");
            ++failures;
        }
    }
}

int main(void) {
    Literals();
    Widen();
    if (failures == 0) printf("wide text: all cases hold\n");
    return failures == 0 ? 0 : 1;
}
