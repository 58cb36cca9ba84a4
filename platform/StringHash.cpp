/*
 * Folds a zero-terminated wide text into one number, four xor-and-multiply rounds per character,
 * with products wrapping modulo 2^32.
 */
#include "platform/StringHash.h"

namespace workcal {

namespace {

constexpr UINT kFnvOffsetBasis = 2166136261u;
constexpr UINT kFnvPrime = 16777619u;

}  // namespace

UINT HashKey(const wchar_t* key) {
    if (key == nullptr || *key == L'\0') {
        return 0;  // nothing to hash: the id draws reject 0
    }
    UINT hash = kFnvOffsetBasis;
    for (; *key != L'\0'; ++key) {
        const auto ch = static_cast<UINT>(*key);
        // Zero bytes get their round too: 'A' is xored once but multiplied four times.
        for (int shift = 0; shift < 32; shift += 8) {
            hash ^= (ch >> shift) & 0xFFu;
            hash *= kFnvPrime;
        }
    }
    return hash;
}

}  // namespace workcal
