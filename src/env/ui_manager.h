// The process-wide UI manager as the rest of the library reaches it directly: creation and
// destruction from the library lifetime, registration from loading and the pop-ups, lookups
// and walks from event translation and painting, tick subscription from the element class,
// the idle pass from KZEndUseEvent. Every handle it stores is borrowed. While no manager
// exists every operation does nothing and answers 0 or null.
#pragma once

#include "kzui/kzui.h"

// Creates the manager if none exists (KZInit). A failed creation leaves the manager absent,
// and every operation then does nothing.
void CreateUiManager();
// Destroys the manager if one exists (the last KZUninit, process detach).
void DestroyUiManager();
bool UiManagerExists();

// Lists env in front of the window's other environments and stores the window in it.
// 1; 0 when env is not an environment or the listing could not be allocated (nothing changed).
int32_t RegisterEnv(KZWindow window, Handle* env);
// Clears env's window field and removes its listing: 1 when it was listed, else 0.
int32_t UnregisterEnv(Handle* env);
// Environments registered under the window.
int32_t CountEnvs(KZWindow window);
// The newest environment of the window whose root rectangle holds the point (client
// coordinates), or null.
Handle* FindEnvAt(KZWindow window, KZPoint point);

// A walk step: answer 0 to end the walk.
typedef KZWord (*EnvWalkStep)(Handle* env, void* context);
// Updates the window's regions, then passes each environment to step: direction 0 from the
// oldest to the newest, nonzero from the newest to the oldest.
void WalkEnvs(KZWindow window, int32_t direction, EnvWalkStep step, void* context);
// Gives every environment of the window the part of its root rectangle that no newer one covers.
void UpdateEnvRegions(KZWindow window);

// Idle-tick subscribers; handles are borrowed. AddTimerSubscriber answers false only when the
// element could not be listed for lack of memory; without a manager it is inert and answers
// true, as for an element listed already.
bool AddTimerSubscriber(Handle* element);
void RemoveTimerSubscriber(Handle* element);
// Sends EV_IDLE to every subscriber unless keyboard or mouse input is waiting.
void RunIdlePass();
// Creates the hidden timer window (and registers its class) if it does not exist.
void EnsureTimerWindow();
// The hidden timer window, or null while there is none.
KZWindow TimerWindow();
