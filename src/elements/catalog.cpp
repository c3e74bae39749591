// The catalog class: the container element. It adds an ordered child list to the element,
// answers FAM_CATA (child list, name search, tree walk, callback binding and the two steps of
// ELEM_ATTACH_TO), reads its own layout block, and replaces four element messages with
// container behaviour. Everything else goes to the element class through inheritedProc.
//
// Ownership: the catalog holds one reference to each child (taken in CATA_INSERT, given up in
// DetachChild). Parent and environment links are borrowed.
//
// Re-entrancy: every message sent to a child, an environment or the reader may run host code
// that changes this catalog's list, releases children or releases the catalog itself. Loops
// over the list therefore step a registered cursor (which inserts and removals adjust), steps
// that still touch the catalog after such a call hold a reference to it, and the data block is
// read again after every call that may have changed it.
#include "elements/catalog.h"

#include <assert.h>
#include <string.h>

#include "elements/builtin.h"
#include "elements/element.h"
#include "elements/geometry.h"
#include "platform/platform.h"
#include "reader/load_reader.h"
#include "runtime/registry.h"

namespace {

// The two reserved positions of CATA_INSERT. -1 may arrive sign-extended or as the 32-bit
// value zero-extended into the word; no handle lives at either address.
inline bool IsLastPosition(KZWord pos) {
    return pos == -1 || static_cast<uintptr_t>(pos) == 0xFFFFFFFFu;
}

constexpr int32_t kChildTagBuffer = 5;   // a four-character tag and its terminator
constexpr int32_t kPrefixBuffer = 1024;  // LoadContext::name

KZWord KZ_CALL CatalogProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b);

KZWord KZ_CALL CatalogInit(Handle* self);
KZWord KZ_CALL CatalogFinish(Handle* self);
KZWord KZ_CALL CatalogCopy(Handle* source, Handle* copy);

ClassDesc gDesc = {
    nullptr,                // parent: set by registration
    0,                      // dataOffset: set by registration
    0,                      // typeId: set by registration
    KZ_CLASS_FLAG_BUILTIN,  // flags
    sizeof(CatalogData),    // dataSize
    CatalogInit,            // init
    CatalogFinish,          // finish
    CatalogCopy,            // copy
    CatalogProc,            // messageProc
    nullptr,                // inheritedProc: the element's, set by registration
};

KZWord Inherited(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    return gDesc.inheritedProc ? gDesc.inheritedProc(self, family, selector, a, b) : 0;
}

// ---- the list itself --------------------------------------------------------------------

inline LockedList* OwnList(Handle* self) { return OwnCatalogData(self)->children; }

KZPoint AbsPos(Handle* h) {
    KZPoint p = {0, 0};
    KZInterface(h, FAM_ELEM, ELEM_GET_ABS_POS, 0, AsWord(&p));
    return p;
}

// Whether self's list holds e. The element's mark answers at once; only an entry that is not
// an element (it has no block to carry a mark) is searched for.
bool Listed(Handle* self, Handle* e) {
    LockedList* list = OwnList(self);
    if (!list) return false;
    if (const ElementData* d = ElementDataOf(e)) return d->listedIn == self;
    return FindWord(list, AsWord(e), nullptr) != 0;
}

}  // namespace

// An entry that is not an element names nothing. A handler run by a removal's messages may
// have taken it out already (a nested removal, which did the whole detachment and gave up the
// reference) or moved it on; the removal then leaves it to whoever did.
bool StillChild(Handle* self, Handle* e) {
    if (!Listed(self, e)) return false;
    const ElementData* d = ElementDataOf(e);
    return !d || d->parent == self;
}

namespace {

// The entry of e in self's list has gone: so does its mark.
void Unlist(Handle* self, Handle* e) {
    ElementData* d = ElementDataOf(e);
    if (d && d->listedIn == self) d->listedIn = nullptr;
}

// The one way a child leaves a catalog: the child loses its environment, its drawables go
// back to the coordinates of no container, it loses its parent, and the catalog's reference
// goes. The list is not touched; the callers do that.
//
// finishing: self's finish is running. Self is then sent nothing (a host class derived from
// it has been finished already), so its position is read from its own element block; and its
// list has left its block, so no handler can take the child out meanwhile. Otherwise the
// detachment stops, answering false, as soon as a handler has done that.
bool DetachChild(Handle* child, Handle* self, bool finishing) {
    SendEnv(child, nullptr);
    if (!finishing && !StillChild(self, child)) return false;
    Handle* parent = nullptr;
    KZInterface(child, FAM_ELEM, ELEM_GET_PARENT, 0, AsWord(&parent));
    // A subtree of the library's own classes alone has nobody to hear the offset. What is
    // given back is what the subtree was given: an insertion under way may not have brought
    // it all yet.
    if (parent && MayHoldHost(child)) {
        const KZPoint p =
            finishing && parent == self ? ComputeAbsPos(OwnElementData(self)) : AbsPos(parent);
        const KZPoint shortfall = OffsetShortfall(child);
        KZPoint back = {Sub32(shortfall.x, p.x), Sub32(shortfall.y, p.y)};
        KZInterface(child, FAM_ELEM, ELEM_OFFSET, 0, AsWord(&back));
        if (!finishing && !StillChild(self, child)) return false;
    }
    // A dying catalog's list has left its block already: the child is listed nowhere from here
    // on, as a handler of the next message may see.
    if (finishing) Unlist(self, child);
    KZInterface(child, FAM_ELEM, ELEM_SET_PARENT, 0, 0);
    // The parent is gone now; the entry tells whether the reference is still self's to give.
    if (!finishing && !Listed(self, child)) return false;
    KZRelease(child);
    return true;
}

// The element's ELEM_SET_ENV step with a null environment, for a catalog whose finish is
// running: the same messages to the environment and the children, read from the catalog's
// own blocks instead of sent to itself. Sub-elements could only come from a host class
// derived from the catalog, which has been finished already.
void DropEnvironment(Handle* self, LockedList* children) {
    ElementData* d = OwnElementData(self);
    Handle* const env = d->env;
    if (!env) return;  // nothing changes, and nothing is passed down
    KZInterface(env, FAM_BASE, ENV_MARK_REBUILD, 0, 0);
    OwnElementData(self)->env = nullptr;
    if (!children) return;
    const int32_t count = children->count;  // asked once, as the element's loop does
    for (int32_t i = 0; i < count; ++i) {
        if (Handle* child = AsHandle(GetAt(children, i))) SendEnv(child, nullptr);
    }
}

// ---- class callbacks --------------------------------------------------------------------

KZWord KZ_CALL CatalogInit(Handle* self) {
    CatalogData* data = OwnCatalogData(self);
    *data = CatalogData{};
    data->children = NewList();
    return 1;
}

// Runs after the finish of every class derived from the catalog, so it sends the catalog
// itself nothing and reads its own blocks. The list leaves the block first: a dying catalog
// answers as an empty one and refuses insertions, so a handler that runs meanwhile can neither
// add an entry that would outlive the list nor see a child twice.
KZWord KZ_CALL CatalogFinish(Handle* self) {
    CatalogData* data = OwnCatalogData(self);
    LockedList* list = data->children;
    data->children = nullptr;
    // First the whole subtree loses its environment.
    DropEnvironment(self, list);
    if (!list) return 1;
    {
        // Last child first. The cursor guards against a child's handlers changing the list
        // meanwhile (nothing else can reach it now).
        ScopedCursor cursor(list);
        cursor.FromEnd();
        KZWord item;
        while (cursor.Previous(&item)) {
            if (item) DetachChild(AsHandle(item), self, true);
        }
    }
    // An entry that a handler put in the dying list meanwhile is refused (no list in the
    // block); nothing listed here keeps a mark.
    FreeList(list);
    ReleaseSlotsLeftBehind();  // by elements of the subtree that somebody else still holds
    return 1;
}

KZWord KZ_CALL CatalogCopy(Handle* source, Handle* copy) {
    if (!source) {
        // A body just duplicated byte for byte names the source's list, which it does not
        // own: it holds none until the copy below gives it one. Should a later copy callback
        // refuse the duplicate, its finish then touches nothing of the source's.
        OwnCatalogData(copy)->children = nullptr;
        return 1;
    }

    // The copy must own its body before its list word is replaced: while the body is still
    // shared that word is the source's. Refused (a callback turned the duplicate down after
    // the step above emptied its list), the copy is finished with no list of its own.
    const int32_t made = CopyOnWrite(copy);
    CatalogData* from = OwnCatalogData(source);
    CatalogData* to = OwnCatalogData(copy);
    if (!from || !to || to == from || !made) return 0;
    // The copy is a tree of its own, placed nowhere, and holds nothing yet.
    to->placeEpoch = 0;
    to->holdsHost = 0;
    to->children = NewList();
    if (!to->children) return 0;
    if (LockedList* children = from->children) {
        ScopedCursor cursor(children);
        KZWord item;
        while (cursor.Next(&item)) {
            Handle* twin = KZCopyObject(AsHandle(item));
            if (!twin) continue;  // a child that cannot be copied is skipped
            KZInterface(twin, FAM_ELEM, ELEM_ATTACH_TO, AsWord(copy), CATA_POS_LAST);
            KZRelease(twin);  // the copy keeps its own reference
        }
    }
    // The copy has no parent: its own drawables move by minus the absolute position of the
    // source's parent.
    const KZPoint p = AbsPos(source);
    KZPoint q = {0, 0};
    KZInterface(source, FAM_ELEM, ELEM_GET_POS, 0, AsWord(&q));
    KZPoint delta = {Sub32(q.x, p.x), Sub32(q.y, p.y)};
    KZInterface(copy, FAM_ELEM, ELEM_OFFSET_ATTACHED, 0, AsWord(&delta));
    return 1;
}

// ---- FAM_CATA ---------------------------------------------------------------------------

KZWord Count(Handle* self) {
    LockedList* list = OwnList(self);
    return list ? list->count : 0;
}

KZWord Get(Handle* self, KZWord a) {
    LockedList* list = OwnList(self);
    return list ? GetAt(list, Narrow(a)) : 0;
}

// The index just after the child pos, searching from the first child; -1 when pos is not a
// child.
int32_t IndexAfter(LockedList* list, Handle* pos) {
    ScopedCursor cursor(list);
    KZWord item;
    while (cursor.Next(&item)) {
        if (AsHandle(item) == pos) return cursor.get()->position + 1;
    }
    return -1;
}

// ---- the place of a catalog in its tree ----------------------------------------------------

uint64_t gTreeEpoch = 1;

void NextEpoch() {
    if (++gTreeEpoch == 0) gTreeEpoch = 1;  // 0 marks a record that never holds
}

// A record's hostAbove was read from its containers' classes, which CKZSetObjType may have
// changed since: every record stops holding after a class change.
uint32_t gClassChangesSeen = 0;

void SyncWithClassChanges() {
    const uint32_t changes = ClassChanges();
    if (changes == gClassChangesSeen) return;
    gClassChangesSeen = changes;
    NextEpoch();
}

// The containers Locate climbed through, c first. It sends nothing, so one array serves.
Handle* gClimbed[CATA_MAX_DEPTH + 2];

// The place of c: climbs its containers (read from the element blocks, so nothing is sent)
// only as far as the first catalog whose record still holds, and records the place of every
// catalog it climbed through. False when the chain does not end within CATA_MAX_DEPTH: a tree
// deeper than allowed, or a loop of links a host made with ELEM_SET_PARENT.
bool Locate(Handle* c, Place* out) {
    SyncWithClassChanges();
    Handle* h = c;
    int32_t steps = 0;  // gClimbed[0 .. steps] are c and the containers climbed through
    Place top;          // the place of gClimbed[steps]
    for (;;) {
        gClimbed[steps] = h;
        const CatalogData* cd = CatalogDataOf(h);
        if (cd && cd->placeEpoch == gTreeEpoch) {
            top = Place{cd->depth, cd->root, cd->hostAbove != 0};
            break;
        }
        const ElementData* d = ElementDataOf(h);
        Handle* parent = d ? d->parent : nullptr;
        if (!parent) {
            top = Place{0, h, false};
            break;
        }
        if (++steps > CATA_MAX_DEPTH) return false;
        h = parent;
    }
    if (top.depth + steps > CATA_MAX_DEPTH) return false;
    Place place = top;
    RecordPlace(gClimbed[steps], place);
    for (int32_t k = steps - 1; k >= 0; --k) {
        place.hostAbove = place.hostAbove || !IsBuiltIn(gClimbed[k + 1]);
        place.depth++;
        RecordPlace(gClimbed[k], place);
    }
    *out = place;
    return true;
}

// Whether no element below e lies more than budget levels under it, following the catalogs'
// child lists. Reads the lists only and sends nothing, so one stack serves every call; it is
// never deeper than the budget.
struct Level {
    LockedList* list;
    int32_t next;
};
Level gLevels[CATA_MAX_DEPTH + 1];

bool SubtreeFits(Handle* e, int32_t budget) {
    LockedList* list = ChildrenOf(e);
    if (!list || list->count == 0) return true;  // e alone
    if (budget < 1) return false;
    int32_t top = 0;  // gLevels[top] lists the elements top + 1 levels below e
    gLevels[0] = Level{list, 0};
    while (top >= 0) {
        Level& level = gLevels[top];
        if (level.next >= level.list->count) {
            --top;
            continue;
        }
        Handle* child = AsHandle(GetAt(level.list, level.next++));
        LockedList* inner = ChildrenOf(child);
        if (!inner || inner->count == 0) continue;
        if (top + 2 > budget) return false;  // the child's children would lie too deep
        gLevels[++top] = Level{inner, 0};
    }
    return true;
}

// Whether the trees' shape lets e join container's list: container is not e and does not lie
// in e's subtree (which would close a cycle that no walk, search or release could leave, nor
// could its references ever go), and no element of e's subtree would lie deeper than
// CATA_MAX_DEPTH. *place receives container's place. Everything is read from the blocks and
// place records, so the insertion's messages stay exactly its own steps, and a join climbs
// nothing in the common case.
//
// container lies in e's subtree when e is its tree's root, or when e is a catalog placed in
// the same tree above container's depth and container's chain meets it that many levels up
// (only a move asks about an e that still has a container: CATA_INSERT refuses one first).
bool ShapeAllowsJoin(Handle* container, Handle* e, Place* place) {
    if (container == e || !Locate(container, place) || place->root == e) return false;
    const ElementData* ed = ElementDataOf(e);
    if (ed && ed->parent && CatalogDataOf(e)) {
        Place at;
        if (!Locate(e, &at)) return false;
        if (at.root == place->root && at.depth < place->depth) {
            Handle* h = container;
            for (int32_t k = place->depth - at.depth; k > 0 && h; --k) {
                const ElementData* d = ElementDataOf(h);
                h = d ? d->parent : nullptr;
            }
            if (h == e) return false;
        }
    }
    const int32_t budget = CATA_MAX_DEPTH - place->depth - 1;  // levels left below e
    return budget >= 0 && SubtreeFits(e, budget);
}

// Whether e is in a catalog already: it names a container, or a list holds it. A handle
// occurs at most once, in at most one catalog; only ELEM_ATTACH_TO moves an element, and it
// leaves the old container first. Read from the blocks: nothing is sent, and nothing is
// searched but for a handle that is not an element (it has no block to carry the mark).
bool AlreadyPlaced(LockedList* list, Handle* e) {
    if (const ElementData* d = ElementDataOf(e)) return d->parent || d->listedIn;
    return FindWord(list, AsWord(e), nullptr) != 0;
}

}  // namespace

uint64_t TreeEpoch() { return gTreeEpoch; }

void SetTreeEpoch(uint64_t epoch) { gTreeEpoch = epoch ? epoch : 1; }

void RecordPlace(Handle* h, const Place& place) {
    if (CatalogData* c = CatalogDataOf(h)) {
        c->placeEpoch = gTreeEpoch;
        c->depth = place.depth;
        c->root = place.root;
        c->hostAbove = place.hostAbove ? 1 : 0;
    }
}

bool JoinBreaksTree(Handle* container, Handle* e) {
    if (!container || !e || !CatalogDataOf(container)) return false;
    Place place;
    return !ShapeAllowsJoin(container, e, &place);
}

// Only a catalog of the library's class that has no children can change its container alone:
// it forgets its own place. Anything else may have elements whose place depends on its own.
void NoteNewParent(Handle* e) {
    if (BuiltInClassOf(e) == BuiltIn::kElement) return;
    if (BuiltInClassOf(e) == BuiltIn::kCatalog) {
        CatalogData* data = OwnCatalogData(e);
        if (!data->children || data->children->count == 0) {
            data->placeEpoch = 0;
            return;
        }
    }
    NextEpoch();
}

void SendEnv(Handle* element, Handle* env) {
    Handle* word = env;
    KZInterface(element, FAM_ELEM, ELEM_SET_ENV, 0, AsWord(&word));
}

void LeaveEnvRoot(Handle* e) {
    if (Handle* env = EnvOf(e)) {
        if (AsHandle(KZInterface(env, FAM_BASE, ENV_ROOT, 0, 0)) == e) {
            KZInterface(env, FAM_BASE, ENV_SET_ROOT, 0, 0);
        }
    }
}

// ---- insertions under way -----------------------------------------------------------------

namespace {

PendingInsert* gPending = nullptr;  // innermost first

// The frame of an insertion of h into its present container whose offset is still to come.
const PendingInsert* PendingFrameOf(Handle* h, Handle* parent) {
    for (const PendingInsert* f = gPending; f; f = f->outer) {
        if (f->offsetPending && f->element == h && f->container == parent) return f;
    }
    return nullptr;
}

}  // namespace

PendingInsertScope::PendingInsertScope(Handle* element, Handle* container)
    : frame_{element, container, true, gPending} {
    gPending = &frame_;
}

PendingInsertScope::~PendingInsertScope() {
    // Frames end in the order they began: each lives in the scope of one insertion.
    assert(gPending == &frame_);
    gPending = frame_.outer;
}

KZPoint OffsetShortfall(Handle* from) {
    bool any = false;
    for (const PendingInsert* f = gPending; f && !any; f = f->outer) any = f->offsetPending;
    if (!any) return KZPoint{0, 0};
    // Bounded: a loop of links a host made with ELEM_SET_PARENT ends the climb.
    Handle* h = from;
    for (int32_t steps = 0; h && steps <= CATA_MAX_DEPTH + 1; ++steps) {
        const ElementData* d = ElementDataOf(h);
        Handle* parent = d ? d->parent : nullptr;
        if (!parent) break;
        if (PendingFrameOf(h, parent)) {
            KZPoint p = {0, 0};
            AskGeometry(parent, ELEM_GET_ABS_POS, &p);
            return p;
        }
        h = parent;
    }
    return KZPoint{0, 0};
}

void SettleEnvironment(Handle* e) {
    const ElementData* d = ElementDataOf(e);
    if (!d) return;
    Handle* env = nullptr;
    if (d->parent) {
        env = EnvOf(d->parent);
    } else if (Handle* own = d->env) {
        if (AsHandle(KZInterface(own, FAM_BASE, ENV_ROOT, 0, 0)) == e) return;
    }
    SendEnv(e, env);  // the same again changes nothing
}

KZWord CatalogInsert(Handle* self, Handle* e, KZWord pos) {
    if (!self || !e) return 1;
    LockedList* list = OwnList(self);
    if (!list) return 0;  // no list to hold the child: refused, nothing changed
    Place place;
    if (AlreadyPlaced(list, e) || !ShapeAllowsJoin(self, e, &place)) return 0;
    int32_t index;
    if (pos == 0) {
        index = 0;
    } else if (IsLastPosition(pos)) {
        index = list->count;
    } else {
        index = IndexAfter(list, AsHandle(pos));
        if (index < 0) return 0;
    }
    // Memory exhausted: refused before anything else changed, so the element is never left
    // naming this catalog as its parent while missing from the list.
    if (!InsertAt(list, index, AsWord(e))) return 0;
    if (ElementData* d = ElementDataOf(e)) d->listedIn = self;
    KZRetain(e);
    NoteJoined(self, e);
    ElementHold hold(self);
    PendingInsertScope pending(e, self);
    if (TryBuiltInInsertSteps(self, e, place, &pending.frame())) return 1;
    // The child is told its container and environment, its drawables move by the container's
    // absolute position, and it repaints. Every step may run host code that takes the child
    // out again (a handler that moves it elsewhere): the steps stop there, and the insertion
    // answers as a removal does whose child a handler took out, having done its part.
    KZInterface(e, FAM_ELEM, ELEM_SET_PARENT, 0, AsWord(self));
    if (!StillChild(self, e)) return 1;
    LeaveEnvRoot(e);
    if (!StillChild(self, e)) return 1;
    SendEnv(e, EnvOf(self));
    if (!StillChild(self, e)) {
        SettleEnvironment(e);
        return 1;
    }
    KZPoint p = {0, 0};
    AskGeometry(self, ELEM_GET_ABS_POS, &p);
    if (!StillChild(self, e)) return 1;
    const KZPoint shortfall = OffsetShortfall(self);
    pending.frame().offsetPending = false;
    KZPoint delta = {Sub32(p.x, shortfall.x), Sub32(p.y, shortfall.y)};
    KZInterface(e, FAM_ELEM, ELEM_OFFSET, 0, AsWord(&delta));
    if (!StillChild(self, e)) return 1;
    KZInterface(e, FAM_ELEM, ELEM_INVALIDATE, 0, 0);
    return 1;
}

namespace {

KZWord Remove(Handle* self, Handle* e) {
    if (!e) return 0;
    LockedList* list = OwnList(self);
    if (!list) return 0;
    ElementHold holdSelf(self);
    // The child is held until its entry is gone, so that the list never names a destroyed
    // handle while the messages below run; its last release, if it is the last, comes after.
    ElementHold holdChild(e);
    if (!Listed(self, e)) return 0;
    ScopedCursor cursor(list);
    cursor.FromEnd();
    KZWord item;
    bool found = false;
    while (cursor.Previous(&item)) {
        if (AsHandle(item) == e) {
            found = true;
            break;
        }
    }
    if (!found) return 0;
    KZInterface(e, FAM_ELEM, ELEM_INVALIDATE, 0, 0);
    // A handler that took the child out meanwhile has done the removal.
    if (!StillChild(self, e) || !DetachChild(e, self, false)) return 1;
    // The cursor stands just before the entry and has followed any change made meanwhile;
    // should a handler have moved the entry anyway, it is looked for again.
    int32_t index = cursor.get()->position + 1;
    if (AsHandle(GetAt(list, index)) != e) {
        if (!FindWord(list, AsWord(e), &index)) return 1;
    }
    RemoveAt(list, index);  // cannot fail: the index names the entry
    Unlist(self, e);
    if (list->count == 0) NoteEmptied(self);
    return 1;
}

KZWord Detach(Handle* e) {
    if (!e) return 0;
    KZRetain(e);
    const int32_t n = KZRetainCount(e);
    const KZWord result = KZInterface(e, FAM_ELEM, ELEM_ATTACH_TO, 0, 0);
    // Unchanged: e was in no catalog, and the reference is given back. Otherwise it replaces
    // the one the old container gave up and belongs to the caller.
    if (KZRetainCount(e) == n) KZRelease(e);
    return result;
}

// Depth first, later children before earlier ones, a child before the catalogs inside it.
//
// A child's name query may run host code that changes this list or any other; the cursor
// keeps the loop on the entries that remain, and the child is held while it is compared and
// searched, so that neither it nor its own list can be destroyed under the search. A child
// that only the hold still keeps has left the tree during its own query and is passed over.
Handle* FindIn(LockedList* list, const char* name, bool deep) {
    ScopedCursor cursor(list);
    cursor.FromEnd();
    KZWord item;
    while (cursor.Previous(&item)) {
        Handle* child = AsHandle(item);
        if (!child) continue;
        KZRetain(child);
        char buffer[kElementNameBuffer];
        buffer[0] = 0;  // starts empty: a class that answers without writing has no name
        KZInterface(child, FAM_ELEM, ELEM_GET_NAME, AsWord(buffer), 0);
        buffer[kElementNameBuffer - 1] = 0;
        Handle* hit = nullptr;
        if (KZRetainCount(child) > 1) {
            if (strcmp(buffer, name) == 0) {
                hit = child;
            } else if (deep && KZIsTypeOf(child, TYPE_CATA)) {
                if (LockedList* inner = ChildrenOf(child)) hit = FindIn(inner, name, deep);
            }
        }
        KZRelease(child);
        if (hit) return hit;
    }
    return nullptr;
}

KZWord Find(Handle* self, KZWord a, KZWord b) {
    const char* name = reinterpret_cast<const char*>(b);
    LockedList* list = OwnList(self);
    if (!name || !list) return 0;
    ElementHold hold(self);
    return AsWord(FindIn(list, name, a != 0));
}

// ---- FAM_ELEM steps the catalog answers itself ------------------------------------------

// Extends the name prefix by this catalog's level. Fails when the context is not a prefix
// the catalogs built, or when the path would not fit the context's buffer.
bool ExtendPrefix(Handle* self, LoadContext* context, int32_t s) {
    if (s == -1) {
        context->namePrefixLength = 0;
        context->name[0] = 0;
        return true;
    }
    if (s < 0 || s >= kPrefixBuffer) return false;
    char name[kElementNameBuffer] = {0};
    KZInterface(self, FAM_ELEM, ELEM_GET_NAME, AsWord(name), 0);
    name[kElementNameBuffer - 1] = 0;
    const int32_t length = static_cast<int32_t>(strlen(name));
    const char* separator = s == 0 ? "cata_" : "~cata_";
    const int32_t sepLength = static_cast<int32_t>(strlen(separator));
    if (s + sepLength + length + 1 > kPrefixBuffer) return false;
    memcpy(context->name + s, separator, static_cast<size_t>(sepLength));
    memcpy(context->name + s + sepLength, name, static_cast<size_t>(length) + 1);
    context->namePrefixLength = s + sepLength + length;
    return true;
}

// Reads one child block: creates the child from its tag, attaches it at the end, lets it read
// itself. The catalog keeps the only reference the library holds.
bool LoadChild(Handle* self, Handle* reader, LoadContext* context) {
    char tag[kChildTagBuffer] = {0};
    if (!LoadReader(reader).Tag(kChildTagBuffer, tag)) return false;
    // The tag's four bytes are the type id's bytes in memory. A shorter tag names no type
    // id (small ids such as the environment's are not written as tags): the load fails
    // before anything is created. Looked at within the buffer only: a host's reader may have
    // filled it without a terminator.
    if (!tag[0] || !tag[1] || !tag[2] || !tag[3] || tag[4]) return false;
    uint32_t type;
    memcpy(&type, tag, sizeof(type));
    Handle* child = KZCreateObj(type);
    if (!child) return false;
    // Only elements belong in a catalog: a tag naming any other class (an environment, a
    // reader, an attached object) fails the load before the object is sent anything.
    if (!KZIsTypeOf(child, TYPE_ELEM)) {
        KZRelease(child);
        return false;
    }
    if (!TryBuiltInAttach(self, child)) {
        KZInterface(child, FAM_ELEM, ELEM_ATTACH_TO, AsWord(self), CATA_POS_LAST);
    }
    // ELEM_ATTACH_TO answers 1 even when the insertion was refused (memory exhausted, or a tree
    // deeper than CATA_MAX_DEPTH); a child that is not in the tree would be lost with the
    // creation reference, so the load fails instead of answering success for a tree with a
    // hole in it. The list is looked at directly: the child is sent nothing between its
    // attachment and its load.
    if (!Listed(self, child)) {
        KZRelease(child);
        return false;
    }
    KZWord loaded;
    if (!TryBuiltInLoad(child, reader, context, &loaded)) {
        loaded = KZInterface(child, FAM_ELEM, ELEM_LOAD, AsWord(reader), AsWord(context));
    }
    KZRelease(child);
    return loaded != 0;
}

}  // namespace

KZWord CatalogLoad(Handle* self, KZWord a, KZWord b) {
    Handle* reader = AsHandle(a);
    LoadContext* context = reinterpret_cast<LoadContext*>(b);
    if (!context) return 0;
    char tag[kChildTagBuffer] = {0};
    if (!LoadReader(reader).Tag(kChildTagBuffer, tag)) return 0;
    if (memcmp(tag, "elem", 5) != 0) return 0;
    if (!Inherited(self, FAM_ELEM, ELEM_LOAD, a, b)) return 0;
    const int32_t s = context->namePrefixLength;
    if (!ExtendPrefix(self, context, s)) return 0;
    // A reader of each step's own: every child's load may run host code.
    while (!LoadReader(reader).AtEnd()) {
        if (!LoadChild(self, reader, context)) return 0;
    }
    context->namePrefixLength = s;
    if (s >= 0) context->name[s] = 0;
    return 1;
}

namespace {

KZWord OffsetDeep(Handle* self, KZWord b) {
    if (!b) return 0;
    LockedList* list = OwnList(self);
    if (!list) return 1;
    ElementHold hold(self);
    ScopedCursor cursor(list);
    cursor.FromEnd();
    KZWord item;
    while (cursor.Previous(&item)) {
        KZInterface(AsHandle(item), FAM_ELEM, ELEM_OFFSET_DEEP, 0, b);
    }
    return 1;
}

KZWord Clip(Handle* self, KZWord b) {
    KZPoint p = {0, 0};
    KZSize s = {0, 0};
    KZInterface(self, FAM_ELEM, ELEM_GET_ABS_POS, 0, AsWord(&p));
    KZInterface(self, FAM_ELEM, ELEM_GET_SIZE, 0, AsWord(&s));
    KZRect rect = {p.x, p.y, Add32(p.x, s.cx), Add32(p.y, s.cy)};
    if (const KZRect* bound = reinterpret_cast<const KZRect*>(b)) {
        KZRect both;
        PlatIntersectRect(&both, &rect, bound);  // an empty intersection is (0, 0, 0, 0)
        rect = both;
    }
    ElementHold hold(self);
    const int32_t count = Narrow(KZInterface(self, FAM_CATA, CATA_COUNT, 0, 0));
    for (int32_t i = 0; i < count; ++i) {
        Handle* child = AsHandle(KZInterface(self, FAM_CATA, CATA_GET, i, 0));
        if (!child) continue;
        KZRect bound = rect;  // each child gets the catalog's rectangle, whatever the last did
        KZInterface(child, FAM_ELEM, ELEM_CLIP, 0, AsWord(&bound));
    }
    return 1;
}

// ---- the message procedure --------------------------------------------------------------

KZWord CataMessage(Handle* self, uint32_t selector, KZWord a, KZWord b) {
    switch (selector) {
        case CATA_FIND:
            return Find(self, a, b);
        case CATA_DETACH:
            return Detach(AsHandle(b));
        case CATA_COUNT:
            return Count(self);
        case CATA_GET:
            return Get(self, a);
        case CATA_WALK:
            WalkTree(self, static_cast<uint32_t>(a), reinterpret_cast<const WalkRequest*>(b));
            return Inherited(self, FAM_CATA, selector, a, b);
        case CATA_BIND_CALLBACKS:
            return BindCallbacks(self, Narrow(a), reinterpret_cast<const CallbackBinding*>(b));
        case CATA_INSERT:
            return CatalogInsert(self, AsHandle(a), b);
        case CATA_REMOVE:
            return Remove(self, AsHandle(b));
        default:
            return Inherited(self, FAM_CATA, selector, a, b);
    }
}

KZWord ElemMessage(Handle* self, uint32_t selector, KZWord a, KZWord b) {
    switch (selector) {
        case ELEM_LOAD:
            return CatalogLoad(self, a, b);
        case ELEM_HIT_TEST:
            return 0;  // a catalog is never the element under a point
        case ELEM_OFFSET_DEEP:
            return OffsetDeep(self, b);
        case ELEM_CLIP:
            return Clip(self, b);
        default:
            return Inherited(self, FAM_ELEM, selector, a, b);
    }
}

KZWord KZ_CALL CatalogProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    switch (family) {
        case FAM_CATA:
            return CataMessage(self, selector, a, b);
        case FAM_ELEM:
            return ElemMessage(self, selector, a, b);
        default:
            return Inherited(self, family, selector, a, b);
    }
}

}  // namespace

ClassDesc* CatalogClassDesc() { return &gDesc; }
