// HashKey: the platform's 32-bit hash of a wide text; new calendar ids are drawn from the hash
// of a unique text. Every character up to the terminating zero enters it; the value is
// well spread (32-bit FNV-1a over the characters' four bytes, low byte first), so that texts
// that differ in one character give unrelated values. A null or empty text hashes to 0.
#pragma once

#include "platform/Win32Types.h"

namespace workcal {

UINT HashKey(const wchar_t* key);

}  // namespace workcal
