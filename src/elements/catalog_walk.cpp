// The tree walk (CATA_WALK), the one traversal of element trees, and callback binding by
// name (CATA_BIND_CALLBACKS), which walks the tree once.
//
// The walk is iterative, with two private growable stacks, LockedLists of the walk's own: the
// nodes whose descendants are still being visited, and for each the next index to visit, its
// high bit set while the node's catalog children are being visited (clear: its sub-elements).
// Deep trees therefore cost no call-stack depth, only memory. The node being worked on is
// kept in locals and goes onto the stacks only when the walk descends below it, so a leaf
// costs no stack step at all. Nodes are fetched by index at the moment they are reached and
// no references are taken: a callback may insert or remove elements anywhere (what has not
// been fetched yet is fetched at its index as that index then stands), but it must not
// destroy an element that is still to be visited or whose descendants are being visited.
#include <stdint.h>
#include <string.h>

#include <algorithm>

#include "elements/catalog.h"
#include "elements/element.h"
#include "platform/platform.h"

namespace {

// The phase bit of the index stack: set while a node's catalog children are visited.
constexpr uint32_t kChildrenPhase = 0x80000000u;
constexpr int32_t kIndexMask = 0x7FFFFFFF;

inline int32_t CataCount(Handle* node) {
    return Narrow(KZInterface(node, FAM_CATA, CATA_COUNT, 0, 0));
}
inline int32_t SubElementCount(Handle* node) {
    return Narrow(KZInterface(node, FAM_ELEM, ELEM_COUNT_SUBELEMS, 0, 0));
}
inline Handle* SubElementAt(Handle* node, int32_t index) {
    return AsHandle(KZInterface(node, FAM_ELEM, ELEM_GET_SUBELEM, index, 0));
}

// The node being worked on: the stacks' top, held in locals.
struct Frame {
    Handle* node;
    LockedList* children;  // the node's own list while its catalog children are visited
    int32_t index;         // forward: the next index; backward: how many are left (next - 1)
    bool childrenPhase;
};

// The catalog child at an index, or null, straight from the node's list (never by CATA_GET,
// which a subclass may answer otherwise). A node that answers CATA_COUNT without being a
// catalog has no list, and so no children to visit.
inline Handle* ChildAt(const Frame& f, int32_t index) {
    return f.children ? AsHandle(GetAt(f.children, index)) : nullptr;
}

class Walker {
public:
    Walker(const WalkRequest& request, bool subElements)
        : request_(request), subElements_(subElements) {
        CreateList(&nodes_);
        CreateList(&next_);
    }
    ~Walker() {
        DestroyList(&nodes_);
        DestroyList(&next_);
    }
    Walker(const Walker&) = delete;
    Walker& operator=(const Walker&) = delete;

    // Pre-order: a node, then its sub-elements (index 0 up, until the first null), then its
    // catalog children (index 0 up, as long as its list has an entry there).
    void Forward(Handle* root) {
        if (!Call(root)) return;
        Frame f = {root, nullptr, 0, false};
        if (!(subElements_ && SubElementCount(root) > 0) && !StartChildrenForward(&f)) return;
        for (;;) {
            Handle* next;
            if (!f.childrenPhase) {
                next = f.index < kIndexMask ? SubElementAt(f.node, f.index) : nullptr;
                if (!next) {
                    if (!StartChildrenForward(&f) && !Resume(&f)) return;
                    continue;
                }
            } else {
                next = f.index < kIndexMask ? ChildAt(f, f.index) : nullptr;
                if (!next) {
                    if (!Resume(&f)) return;
                    continue;
                }
            }
            f.index++;
            if (!Call(next)) return;
            // What the node has below it, asked in the order of its own visit.
            Frame g = {next, nullptr, 0, false};
            if (!(subElements_ && SubElementCount(next) > 0) && !StartChildrenForward(&g)) {
                continue;  // a leaf: nothing to come back to
            }
            if (!Suspend(f)) return;
            f = g;
        }
    }

    // The exact mirror: catalog children from the highest index down (the count taken when
    // the node is reached), then sub-elements from the highest index down (the count taken
    // when the children are done), then the node itself.
    void Backward(Handle* root) {
        Frame f = {root, nullptr, 0, false};
        if (!StartBackward(&f)) {
            Call(root);
            return;
        }
        for (;;) {
            Handle* next;
            if (f.index <= 0) {
                if (f.childrenPhase) {
                    f.childrenPhase = false;
                    f.children = nullptr;
                    f.index = subElements_ ? std::max(SubElementCount(f.node), 0) : 0;
                    continue;
                }
                if (!Call(f.node) || !Resume(&f)) return;
                continue;
            }
            f.index--;
            next = f.childrenPhase ? ChildAt(f, f.index) : SubElementAt(f.node, f.index);
            if (!next) continue;  // an empty place is skipped
            Frame g = {next, nullptr, 0, false};
            if (!StartBackward(&g)) {
                if (!Call(next)) return;  // a leaf: visited at once
                continue;
            }
            if (!Suspend(f)) return;
            f = g;
        }
    }

private:
    bool Call(Handle* node) { return Narrow(request_.callback(node, request_.userData)) != 0; }

    // Forward: enters the catalog-children phase of f when its CATA_COUNT is positive.
    bool StartChildrenForward(Frame* f) {
        if (CataCount(f->node) <= 0) return false;
        LockedList* children = ChildrenOf(f->node);
        if (!children) return false;  // no list: no entry at any index
        f->childrenPhase = true;
        f->children = children;
        f->index = 0;
        return true;
    }

    // Backward: f has something below it to visit first (catalog children, or with
    // WALK_SUBELEMS sub-elements); false for a leaf.
    bool StartBackward(Frame* f) {
        const int32_t n = CataCount(f->node);
        LockedList* children = n > 0 ? ChildrenOf(f->node) : nullptr;
        if (children) {
            // The places from the list's end up to n are empty: no callback runs while they
            // are passed over, so the walk starts at the last entry the list holds.
            f->childrenPhase = true;
            f->children = children;
            f->index = std::min(n, children->count);
            return true;
        }
        const int32_t m = subElements_ ? SubElementCount(f->node) : 0;
        if (m <= 0) return false;
        f->index = m;
        return true;
    }

    // Pushes the frame being left for one of its descendants; false (the walk ends) when a
    // stack cannot grow. Slots above depth_ are reused, so the stacks never shrink.
    bool Suspend(const Frame& f) {
        const uint32_t word =
            static_cast<uint32_t>(f.index & kIndexMask) | (f.childrenPhase ? kChildrenPhase : 0u);
        if (!Put(&nodes_, AsWord(f.node))) return false;
        if (!Put(&next_, static_cast<KZWord>(word))) return false;
        ++depth_;
        return true;
    }
    bool Put(LockedList* stack, KZWord value) {
        return depth_ < stack->count ? SetAt(stack, depth_, value) != 0
                                     : InsertAt(stack, depth_, value) != 0;
    }

    // Pops the frame to go back to; false when none is left (the walk is complete).
    bool Resume(Frame* f) {
        if (depth_ == 0) return false;
        --depth_;
        const uint32_t word = static_cast<uint32_t>(GetAt(&next_, depth_));
        f->node = AsHandle(GetAt(&nodes_, depth_));
        f->childrenPhase = (word & kChildrenPhase) != 0;
        f->index = static_cast<int32_t>(word & kIndexMask);
        f->children = f->childrenPhase ? ChildrenOf(f->node) : nullptr;
        return true;
    }

    const WalkRequest& request_;
    const bool subElements_;
    LockedList nodes_;
    LockedList next_;
    int32_t depth_ = 0;  // frames on the stacks
};

// ---- callback binding -------------------------------------------------------------------

// Names in ascending order of unsigned bytes, a name before every longer one it begins.
inline int CompareNames(const char* x, const char* y) { return strcmp(x, y); }

struct BindTable {
    const CallbackBinding** rows;  // sorted by name
    int32_t count;
};

const CallbackBinding* FindRow(const BindTable& table, const char* name) {
    int32_t low = 0;
    int32_t high = table.count - 1;
    while (low <= high) {
        const int32_t middle = low + (high - low) / 2;
        const int r = CompareNames(table.rows[middle]->name, name);
        if (r == 0) return table.rows[middle];
        if (r < 0) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return nullptr;
}

KZWord KZ_CALL BindVisit(Handle* element, KZWord userData) {
    const BindTable& table = *reinterpret_cast<const BindTable*>(userData);
    // The name query may run host code that takes the element out of the tree; it is held
    // until it has been bound. The walk does not come back to a node after its visit.
    ElementHold hold(element);
    char name[kElementNameBuffer];
    name[0] = 0;  // starts empty: a class that answers without writing has no name
    KZInterface(element, FAM_ELEM, ELEM_GET_NAME, AsWord(name), 0);
    name[sizeof(name) - 1] = 0;
    if (const CallbackBinding* row = FindRow(table, name)) {
        KZInterface(element, FAM_ELEM, ELEM_SET_CALLBACK, reinterpret_cast<KZWord>(row->callback),
                    row->userData);
    }
    return 1;  // never stops early
}

}  // namespace

void WalkTree(Handle* self, uint32_t flags, const WalkRequest* request) {
    if (!request || !request->callback) return;
    Walker walker(*request, (flags & WALK_SUBELEMS) != 0);
    switch (flags & WALK_ORDER_MASK) {
        case WALK_FORWARD:
            walker.Forward(self);
            break;
        case WALK_BACKWARD:
            walker.Backward(self);
            break;
        default:
            break;  // any other order visits nothing
    }
}

KZWord BindCallbacks(Handle* self, int32_t count, const CallbackBinding* rows) {
    if (count <= 0 || !rows) return 0;
    if (static_cast<size_t>(count) > SIZE_MAX / sizeof(CallbackBinding*)) return 0;
    auto** sorted = static_cast<const CallbackBinding**>(
        PlatHeapAlloc(sizeof(CallbackBinding*) * static_cast<size_t>(count)));
    if (!sorted) return 0;
    // The rows themselves are neither moved nor changed. A row without a name can match no
    // element (an element without a name matches the empty name), so it is left out.
    int32_t used = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (rows[i].name) sorted[used++] = &rows[i];
    }
    std::sort(sorted, sorted + used, [](const CallbackBinding* x, const CallbackBinding* y) {
        return CompareNames(x->name, y->name) < 0;
    });
    BindTable table = {sorted, used};
    WalkRequest request = {BindVisit, AsWord(&table)};
    KZInterface(self, FAM_CATA, CATA_WALK, WALK_BACKWARD, AsWord(&request));
    PlatHeapFree(sorted);
    return 0;
}
