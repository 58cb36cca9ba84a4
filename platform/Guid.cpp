/*
 * Makes ids through one replaceable source shared by the whole process: CoCreateGuid calls the
 * installed source, or SystemGuid while none is installed.
 */
#include "platform/Guid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstddef>

namespace workcal {

namespace {

GuidSource& CurrentSource() {
    // Starts out empty, which CoCreateGuid takes to mean the system's source.
    static GuidSource source;
    return source;
}

// Reads `size` bytes from the kernel's random source; false when it cannot.
bool RandomBytes(BYTE* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = getrandom(bytes + done, size - done, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

HRESULT SystemGuid(GUID* guid) {
    BYTE b[16];
    // The bytes are drawn before the record is touched, so a failure leaves it unchanged.
    if (!RandomBytes(b, sizeof b)) {
        return E_FAIL;
    }
    // Only the top bits are fixed: 0xAB in byte 6 becomes 0x4B, and 0xFF in byte 8 becomes 0xBF.
    b[6] = static_cast<BYTE>((b[6] & 0x0F) | 0x40);  // version 4: random
    b[8] = static_cast<BYTE>((b[8] & 0x3F) | 0x80);  // the standard variant
    // Joined by shifts, highest byte first, so the version digit leads Data3 whatever the
    // machine's byte order.
    guid->Data1 = static_cast<DWORD>(b[0]) << 24 | static_cast<DWORD>(b[1]) << 16 |
                  static_cast<DWORD>(b[2]) << 8 | b[3];
    guid->Data2 = static_cast<WORD>(b[4] << 8 | b[5]);
    guid->Data3 = static_cast<WORD>(b[6] << 8 | b[7]);
    for (int i = 0; i < 8; ++i) {
        guid->Data4[i] = b[8 + i];
    }
    return S_OK;
}

}  // namespace

HRESULT CoCreateGuid(GUID* guid) {
    if (guid == nullptr) {
        return E_INVALIDARG;
    }
    const GuidSource& source = CurrentSource();
    return source ? source(guid) : SystemGuid(guid);
}

GuidSource SetGuidSource(GuidSource source) {
    GuidSource previous = std::move(CurrentSource());
    CurrentSource() = std::move(source);
    return previous;
}

}  // namespace workcal
