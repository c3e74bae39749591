/* The public headers compile as C99: this file is built as C into every test program. */
#include "kzui/kzui.h"
#include "kzui/protocol.h"
#include "kzui/platform_types.h"
#ifndef _WIN32
#include "kzui/headless.h"
#endif

/* Answers a few layout facts the C++ side compares with its own view of the records. */
int KzCHeaderFacts(int which) {
    switch (which) {
    case 0: return (int)sizeof(ClassDesc);
    case 1: return (int)sizeof(KeyTableRow);
    case 2: return (int)sizeof(LoadContext);
    case 3: return (int)sizeof(PaintContext);
    case 4: return (int)sizeof(UiMessage);
    case 5: return (int)sizeof(UiEvent);
    case 6: return (int)sizeof(WalkRequest);
    case 7: return (int)sizeof(CallbackBinding);
    case 8: return (int)TYPE_ELEM == (int)0x6D656C65;
    default: return -1;
    }
}
