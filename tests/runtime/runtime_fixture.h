// Shared by the runtime tests: a fixture that pairs KZInit with KZUninit and checks that
// nothing of the library's memory outlives it, and a recording chain of three host classes
// (A under the root, B under A, C under B) whose callbacks log what they are given.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "kzui/kzui.h"
#include "platform/platform.h"
#include "runtime/object.h"

namespace rt {

constexpr KZTypeId kTypeA = KZ_FOURCC('r', 't', 'a', ' ');
constexpr KZTypeId kTypeB = KZ_FOURCC('r', 't', 'b', ' ');
constexpr KZTypeId kTypeC = KZ_FOURCC('r', 't', 'c', ' ');
constexpr uint32_t kFamily = 77;  // answered by the recording classes

struct Call {
    char kind;      // 'i' init, 'f' finish, 'c' copy
    int level;      // 0 = A, 1 = B, 2 = C
    Handle* first;  // the handle (init, finish) or the copy's source
    Handle* second; // the copy's target
    int32_t shareCount;  // of the body the first (init, finish) or second (copy) handle holds
    bool operator==(const Call& o) const {
        return kind == o.kind && level == o.level && first == o.first && second == o.second &&
               shareCount == o.shareCount;
    }
};

inline std::ostream& operator<<(std::ostream& os, const Call& c) {
    return os << c.kind << c.level << "(" << c.first << "," << c.second << ";" << c.shareCount
              << ")";
}

// Each level's data block.
struct LevelData {
    int32_t level;
    int32_t value;
};

struct Recorder {
    std::vector<Call> calls;
    int refuseCopyAt = -1;       // the level whose copy callback answers 0
    int copyOnWriteAt = -1;      // the level whose copy callback makes the target private
    ClassDesc desc[3];
    void Clear() { calls.clear(); }
};

inline Recorder& Rec() {
    static Recorder recorder;
    return recorder;
}

inline int32_t ShareCountOf(Handle* h) { return h ? h->body->shareCount : 0; }

inline LevelData* DataOf(int level, Handle* h) {
    return static_cast<LevelData*>(CKZGetObjDataC(&Rec().desc[level], h));
}

template <int L>
KZWord KZ_CALL LevelInit(Handle* h) {
    Rec().calls.push_back({'i', L, h, nullptr, ShareCountOf(h)});
    *DataOf(L, h) = {L, 0};
    return 0;
}

template <int L>
KZWord KZ_CALL LevelFinish(Handle* h) {
    Rec().calls.push_back({'f', L, h, nullptr, ShareCountOf(h)});
    return 0;
}

template <int L>
KZWord KZ_CALL LevelCopy(Handle* source, Handle* target) {
    Rec().calls.push_back({'c', L, source, target, ShareCountOf(target)});
    if (source && Rec().copyOnWriteAt == L) CopyOnWrite(target);
    return Rec().refuseCopyAt == L ? 0 : 1;
}

// Answers (kFamily, L) with L * 100 + a; everything else goes up the chain.
template <int L>
KZWord KZ_CALL LevelProc(Handle* h, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    switch (family) {
    case kFamily:
        switch (selector) {
        case L:
            return L * 100 + a;
        case 10 + L:  // stores a into this level's block of the body
            DataOf(L, h)->value = static_cast<int32_t>(a);
            return 1;
        case 20 + L:
            return DataOf(L, h)->value;
        }
        break;
    }
    return Rec().desc[L].inheritedProc(h, family, selector, a, b);
}

// Fresh descriptors (registration rewrites their derived fields) and an empty log.
inline void ResetRecorder() {
    Recorder& r = Rec();
    r.calls.clear();
    r.refuseCopyAt = -1;
    r.copyOnWriteAt = -1;
    r.desc[0] = {nullptr, 0, 0, 0x10, sizeof(LevelData), LevelInit<0>, LevelFinish<0>,
                 LevelCopy<0>, LevelProc<0>, nullptr};
    r.desc[1] = {nullptr, 0, 0, 0x20, sizeof(LevelData), LevelInit<1>, LevelFinish<1>,
                 LevelCopy<1>, LevelProc<1>, nullptr};
    r.desc[2] = {nullptr, 0, 0, 0x40, sizeof(LevelData), LevelInit<2>, LevelFinish<2>,
                 LevelCopy<2>, LevelProc<2>, nullptr};
}

inline bool RegisterChain() {
    return RegisterCKZClass(kTypeA, TYPE_ROOT, &Rec().desc[0]) == 1 &&
           RegisterCKZClass(kTypeB, kTypeA, &Rec().desc[1]) == 1 &&
           RegisterCKZClass(kTypeC, kTypeB, &Rec().desc[2]) == 1;
}

// Pairs KZInit with KZUninit; after the last KZUninit the library holds no memory of the
// allocation seam. Tests release every object they create.
class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        baseline_ = PlatLiveAllocations();
        ResetRecorder();
        ASSERT_EQ(KZInit(), 0);
    }
    void TearDown() override {
        PlatFailAllocations(0, 0);
        KZUninit();
        EXPECT_EQ(PlatLiveAllocations(), baseline_) << "memory outlived the last KZUninit";
    }
    int32_t baseline_ = 0;
};

}  // namespace rt
