// Message words and what they carry. A word (KZWord) is pointer-sized: handles, pointers to the
// caller's storage and user data travel in it as they are. Numbers of the protocol are 32-bit,
// so a word that carries one is narrowed before it is compared or computed with; on the 64-bit
// target its upper half is not part of the value. Every cast between a word and what it
// carries is written here, once. Private to the library.
#pragma once

#include <stdint.h>

#include "kzui/kzui.h"

// A pointer (to a handle, to the caller's storage, to a record) as a word.
inline KZWord AsWord(const void* p) { return reinterpret_cast<KZWord>(p); }
// The pointer a word carries.
template <typename T>
inline T* FromWord(KZWord w) {
    return reinterpret_cast<T*>(w);
}
// The handle a word carries.
inline Handle* AsHandle(KZWord w) { return reinterpret_cast<Handle*>(w); }
// The 32-bit number a word carries.
inline int32_t Narrow(KZWord w) { return static_cast<int32_t>(w); }
