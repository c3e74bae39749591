// The process-wide UI manager. For now it holds only its record; registration of
// environments, the subscribers and the timer window arrive with the manager proper.
#include "env/ui_manager.h"

#include <new>

#include "platform/platform.h"

namespace {

struct UiManager {
    int32_t reserved;
};

UiManager* gManager = nullptr;

}  // namespace

void CreateUiManager() {
    if (gManager) return;
    void* block = PlatHeapAlloc(sizeof(UiManager));
    if (!block) return;
    gManager = new (block) UiManager{0};
}

void DestroyUiManager() {
    if (!gManager) return;
    gManager->~UiManager();
    PlatHeapFree(gManager);
    gManager = nullptr;
}

bool UiManagerExists() { return gManager != nullptr; }

int32_t RegisterEnv(KZWindow, Handle*) { return 0; }
int32_t UnregisterEnv(Handle*) { return 0; }
int32_t CountEnvs(KZWindow) { return 0; }
Handle* FindEnvAt(KZWindow, KZPoint) { return nullptr; }
void WalkEnvs(KZWindow, int32_t, EnvWalkStep, void*) {}
void UpdateEnvRegions(KZWindow) {}
void AddTimerSubscriber(Handle*) {}
void RemoveTimerSubscriber(Handle*) {}
void RunIdlePass() {}
void EnsureTimerWindow() {}
