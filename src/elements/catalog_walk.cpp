// The tree walk (CATA_WALK), the one traversal of element trees, and callback binding by
// name (CATA_BIND_CALLBACKS), which walks the tree once.
//
// The walk is iterative: a private stack of frames, one per node whose descendants are still
// being visited, so deep trees cost no call-stack depth. The stack lives on the C stack up to
// kInlineFrames and grows on the heap beyond; if it cannot grow, the walk ends there. Nodes
// are fetched by index at the moment they are reached and no references are taken: a
// callback that releases an element still to be visited must not do so.
#include <stdint.h>
#include <string.h>

#include <algorithm>

#include "elements/catalog.h"
#include "platform/platform.h"

namespace {

inline Handle* AsHandle(KZWord w) { return reinterpret_cast<Handle*>(w); }
inline KZWord AsWord(const void* p) { return reinterpret_cast<KZWord>(p); }
inline int32_t Narrow(KZWord w) { return static_cast<int32_t>(w); }

// What a frame's node still has to do, in the order the phases come for each direction.
enum class Phase : int32_t {
    kSubElements,     // fetching sub-elements by index
    kChildrenStart,   // forward: about to ask CATA_COUNT
    kChildren,        // fetching catalog children by index
    kSubElementsStart,  // backward: about to ask ELEM_COUNT_SUBELEMS
    kCallback,        // backward: the node itself is due
};

struct Frame {
    Handle* node;
    LockedList* children;  // the node's list when it is a catalog; else fetched by CATA_GET
    int32_t index;         // the next index to fetch
    Phase phase;
};

constexpr int32_t kInlineFrames = 64;

class FrameStack {
public:
    FrameStack() = default;
    ~FrameStack() {
        if (frames_ != inline_) PlatHeapFree(frames_);
    }
    FrameStack(const FrameStack&) = delete;
    FrameStack& operator=(const FrameStack&) = delete;

    // Writes the fields into the slot one by one: a frame built elsewhere and copied in
    // would be read back as a whole right after its parts were stored (a store-forwarding
    // stall that dominated the walk).
    bool Push(Handle* node, LockedList* children, int32_t index, Phase phase) {
        if (depth_ == capacity_ && !Grow()) return false;
        Frame& slot = frames_[depth_++];
        slot.node = node;
        slot.children = children;
        slot.index = index;
        slot.phase = phase;
        return true;
    }
    void Pop() { --depth_; }
    bool Empty() const { return depth_ == 0; }
    // Valid until the next Push.
    Frame& Top() { return frames_[depth_ - 1]; }

private:
    bool Grow() {
        if (capacity_ > INT32_MAX / 2) return false;
        const int32_t grown = capacity_ * 2;
        const size_t bytes = sizeof(Frame) * static_cast<size_t>(grown);
        Frame* block;
        if (frames_ == inline_) {
            block = static_cast<Frame*>(PlatHeapAlloc(bytes));
            if (block) memcpy(block, inline_, sizeof(inline_));
        } else {
            block = static_cast<Frame*>(PlatHeapRealloc(frames_, bytes));
        }
        if (!block) return false;
        frames_ = block;
        capacity_ = grown;
        return true;
    }

    Frame inline_[kInlineFrames];
    Frame* frames_ = inline_;
    int32_t depth_ = 0;
    int32_t capacity_ = kInlineFrames;
};

// The catalog child at an index, or null. A node that answers CATA_COUNT without being a
// catalog has no list to read; its children are asked for with CATA_GET.
Handle* ChildAt(const Frame& frame) {
    if (frame.children) return AsHandle(GetAt(frame.children, frame.index));
    return AsHandle(KZInterface(frame.node, FAM_CATA, CATA_GET, frame.index, 0));
}

inline int32_t CataCount(Handle* node) {
    return Narrow(KZInterface(node, FAM_CATA, CATA_COUNT, 0, 0));
}
inline int32_t SubElementCount(Handle* node) {
    return Narrow(KZInterface(node, FAM_ELEM, ELEM_COUNT_SUBELEMS, 0, 0));
}
inline Handle* SubElementAt(Handle* node, int32_t index) {
    return AsHandle(KZInterface(node, FAM_ELEM, ELEM_GET_SUBELEM, index, 0));
}

class Walker {
public:
    Walker(const WalkRequest& request, bool subElements)
        : request_(request), subElements_(subElements) {}

    // Pre-order: a node, then its sub-elements, then its catalog children, lower indices
    // first.
    void Forward(Handle* root) {
        if (!EnterForward(root)) return;
        while (!stack_.Empty()) {
            Frame& top = stack_.Top();
            Handle* next = nullptr;
            switch (top.phase) {
                case Phase::kSubElements:
                    // As long as the node answers an element: the first null ends them.
                    next = SubElementAt(top.node, top.index);
                    if (next) {
                        top.index++;
                        break;
                    }
                    top.phase = Phase::kChildrenStart;
                    continue;
                case Phase::kChildrenStart:
                    if (CataCount(top.node) <= 0) {
                        stack_.Pop();
                        continue;
                    }
                    top.children = ChildrenOf(top.node);
                    top.index = 0;
                    top.phase = Phase::kChildren;
                    continue;
                default:  // Phase::kChildren
                    next = ChildAt(top);
                    if (!next) {
                        stack_.Pop();
                        continue;
                    }
                    top.index++;
                    break;
            }
            if (!EnterForward(next)) return;
        }
    }

    // The exact mirror: catalog children from the highest index, then sub-elements from the
    // highest index, then the node itself.
    void Backward(Handle* root) {
        if (!EnterBackward(root)) return;
        while (!stack_.Empty()) {
            Frame& top = stack_.Top();
            Handle* next = nullptr;
            switch (top.phase) {
                case Phase::kChildren:
                    if (top.index < 0) {
                        top.phase = Phase::kSubElementsStart;
                        continue;
                    }
                    next = ChildAt(top);  // an empty place is skipped
                    top.index--;
                    if (!next) continue;
                    break;
                case Phase::kSubElementsStart:
                    if (subElements_) {
                        top.index = SubElementCount(top.node) - 1;
                        top.phase = Phase::kSubElements;
                    } else {
                        top.phase = Phase::kCallback;
                    }
                    continue;
                case Phase::kSubElements:
                    if (top.index < 0) {
                        top.phase = Phase::kCallback;
                        continue;
                    }
                    next = SubElementAt(top.node, top.index);
                    top.index--;
                    if (!next) continue;
                    break;
                default: {  // Phase::kCallback
                    Handle* node = top.node;
                    stack_.Pop();
                    if (!Call(node)) return;
                    continue;
                }
            }
            if (!EnterBackward(next)) return;
        }
    }

private:
    bool Call(Handle* node) {
        return Narrow(request_.callback(node, request_.userData)) != 0;
    }

    // Visits the node and, unless the walk ends, pushes it for its descendants.
    bool EnterForward(Handle* node) {
        if (!Call(node)) return false;
        const bool subs = subElements_ && SubElementCount(node) > 0;
        return stack_.Push(node, nullptr, 0, subs ? Phase::kSubElements : Phase::kChildrenStart);
    }

    // Pushes the node with the count of its catalog children taken now.
    bool EnterBackward(Handle* node) {
        const int32_t n = CataCount(node);
        if (n <= 0) return stack_.Push(node, nullptr, -1, Phase::kChildren);
        return stack_.Push(node, ChildrenOf(node), n - 1, Phase::kChildren);
    }

    const WalkRequest& request_;
    const bool subElements_;
    FrameStack stack_;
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
    char name[256];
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
