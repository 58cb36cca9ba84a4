// Globally unique ids, as the platform makes them: 128 random bits in the platform's record
// (a 32-bit, two 16-bit fields and eight bytes), with the version-4 and variant bits set.
//
// CoCreateGuid draws from the system's random source through a replaceable source, so that
// tests can fix the ids or make their creation fail. A failing source returns an error code and
// leaves the record as it was.
#pragma once

#include <functional>

#include "platform/Win32Types.h"

namespace workcal {

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};

// Fills `guid` with a new id: S_OK, or an error code (E_FAIL, E_INVALIDARG for a null record)
// with `guid` unchanged.
HRESULT CoCreateGuid(GUID* guid);

using GuidSource = std::function<HRESULT(GUID* guid)>;
// Installs `source` (an empty one restores the system's random source) and returns the previous
// one.
GuidSource SetGuidSource(GuidSource source);

// Installs a source until destroyed, then puts back the one it replaced (for tests).
class ScopedGuidSource {
public:
    explicit ScopedGuidSource(GuidSource source) : m_previous(SetGuidSource(std::move(source))) {}
    ~ScopedGuidSource() { SetGuidSource(std::move(m_previous)); }
    ScopedGuidSource(const ScopedGuidSource&) = delete;
    ScopedGuidSource& operator=(const ScopedGuidSource&) = delete;

private:
    GuidSource m_previous;
};

}  // namespace workcal
