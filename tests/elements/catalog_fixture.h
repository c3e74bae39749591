// A fixture for the catalog tests: the recording classes plus message helpers, a walk
// recorder and a small environment stand-in that answers ENV_ROOT / ENV_SET_ROOT and logs
// them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kzui/kzui.h"
#include "support/recording.h"

namespace kztest {

#define TEST_TYPE_ROOT_ENV KZ_FOURCC('t', 'e', 'n', 'v')

inline KZWord W(const void* p) { return reinterpret_cast<KZWord>(p); }
inline Handle* H(KZWord w) { return reinterpret_cast<Handle*>(w); }

// What a walk visited, by label; stops (answers 0) at the stopAt-th visit when stopAt > 0.
struct WalkLog {
    std::vector<std::string> visited;
    int stopAt = 0;
};

class CatalogTest : public rec::RecordingTest {
protected:
    void SetUp() override {
        rec::RecordingTest::SetUp();
        ASSERT_EQ(RegisterCKZClass(TEST_TYPE_ROOT_ENV, TYPE_ROOT, &EnvDesc()), 1);
    }
    void TearDown() override {
        rec::RecordingTest::TearDown();
    }

    static KZWord Cata(Handle* h, uint32_t selector, KZWord a = 0, KZWord b = 0) {
        return KZInterface(h, FAM_CATA, selector, a, b);
    }
    static int32_t Count(Handle* cat) { return static_cast<int32_t>(Cata(cat, CATA_COUNT)); }
    static Handle* ChildAt(Handle* cat, int32_t i) { return H(Cata(cat, CATA_GET, i)); }
    // The labels of a catalog's children, in index order.
    static std::vector<std::string> ChildLabels(Handle* cat) {
        std::vector<std::string> labels;
        const int32_t n = Count(cat);
        for (int32_t i = 0; i < n; ++i) labels.push_back(rec::Label(ChildAt(cat, i)));
        return labels;
    }
    static Handle* Parent(Handle* h) {
        Handle* p = nullptr;
        Elem(h, ELEM_GET_PARENT, 0, W(&p));
        return p;
    }
    static Handle* EnvOf(Handle* h) { return H(Elem(h, ELEM_GET_ENV)); }
    static void SetEnv(Handle* h, Handle* env) {
        Handle* word = env;
        Elem(h, ELEM_SET_ENV, 0, W(&word));
    }
    static void Name(Handle* h, const char* name) { Elem(h, ELEM_SET_NAME, W(name)); }
    static std::string NameOf(Handle* h) {
        char buffer[256] = {0};
        Elem(h, ELEM_GET_NAME, W(buffer));
        return buffer;
    }
    static KZWord Insert(Handle* cat, Handle* e, KZWord pos) { return Cata(cat, CATA_INSERT, W(e), pos); }

    // Walks cat with the flags; answers the labels visited.
    static std::vector<std::string> Walk(Handle* cat, uint32_t flags, int stopAt = 0,
                                         KZWord* result = nullptr) {
        WalkLog log;
        log.stopAt = stopAt;
        WalkRequest request = {&Visit, W(&log)};
        const KZWord r = Cata(cat, CATA_WALK, static_cast<KZWord>(flags), W(&request));
        if (result) *result = r;
        return log.visited;
    }

    // A named catalog / widget, owned by the fixture.
    Handle* NamedCatalog(const std::string& label) {
        Handle* h = Catalog(label);
        Name(h, label.c_str());
        return h;
    }
    Handle* NamedWidget(const std::string& label, KZTypeId type = REC_TYPE_WIDGET) {
        Handle* h = Widget(label, type);
        Name(h, label.c_str());
        return h;
    }

    // An environment stand-in: ENV_ROOT answers the root it holds, ENV_SET_ROOT stores b
    // (without references) and answers 1; every FAM_BASE message is logged as
    // "<label> ENV_<n> <b label>". Owned by the fixture.
    Handle* RootEnv(const std::string& label) {
        Handle* h = Own(KZCreateObj(TEST_TYPE_ROOT_ENV));
        rec::SetLabel(h, label);
        return h;
    }
    static void SetRootOf(Handle* env, Handle* root) {
        *static_cast<Handle**>(CKZGetObjDataC(&EnvDesc(), env)) = root;
    }

private:
    static KZWord KZ_CALL Visit(Handle* element, KZWord userData) {
        WalkLog* log = reinterpret_cast<WalkLog*>(userData);
        log->visited.push_back(rec::Label(element));
        return (log->stopAt > 0 && static_cast<int>(log->visited.size()) >= log->stopAt) ? 0 : 1;
    }

    static KZWord KZ_CALL EnvProc(Handle* self, uint32_t family, uint32_t selector, KZWord a,
                                  KZWord b) {
        if (family != FAM_BASE) return 0;
        Handle** root = static_cast<Handle**>(CKZGetObjDataC(&EnvDesc(), self));
        rec::Log().Add(rec::Label(self), "ENV_" + std::to_string(selector), rec::Label(H(b)), a, b);
        switch (selector) {
            case ENV_ROOT:
                return W(*root);
            case ENV_SET_ROOT:
                *root = H(b);
                return 1;
            default:
                return 1;
        }
    }
    static KZWord KZ_CALL EnvInit(Handle* self) {
        *static_cast<Handle**>(CKZGetObjDataC(&EnvDesc(), self)) = nullptr;
        return 1;
    }
    static ClassDesc& EnvDesc() {
        static ClassDesc desc = {nullptr, 0, 0, 0, sizeof(Handle*), EnvInit, nullptr, nullptr,
                                 EnvProc, nullptr};
        return desc;
    }
};

}  // namespace kztest
