/*
 * Checks that generated ids carry the version and variant bits of a random GUID, and that a test
 * source can take over their generation. The source is in force only while its guard object lives,
 * so the failing case sits in a block of its own. The text hash is checked against a fixed value,
 * for order and character width, and for its spread over numbered texts.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/Guid.h"
#include "platform/StringHash.h"

namespace workcal {

namespace {

TEST(CoCreateGuid, MakesDifferentRandomVersionFourIds) {
    GUID a{};
    GUID b{};
    ASSERT_EQ(CoCreateGuid(&a), S_OK);
    ASSERT_EQ(CoCreateGuid(&b), S_OK);
    EXPECT_EQ(a.Data3 >> 12, 4) << "version 4";
    EXPECT_EQ(a.Data4[0] >> 6, 2) << "the standard variant";
    EXPECT_FALSE(a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3);
    EXPECT_EQ(CoCreateGuid(nullptr), E_INVALIDARG);
}

TEST(CoCreateGuid, ATestSourceStandsInUntilItIsRemoved) {
    {
        ScopedGuidSource failing([](GUID*) { return E_FAIL; });
        GUID g{};
        EXPECT_EQ(CoCreateGuid(&g), E_FAIL);
        EXPECT_EQ(g.Data1, 0u) << "a failure leaves the record as it was";
    }
    GUID g{};
    EXPECT_EQ(CoCreateGuid(&g), S_OK);
    // The version bits are masked out, since they alone would make the result non-zero even if
    // nothing random had been filled in.
    EXPECT_NE(g.Data1 | g.Data2 | (g.Data3 & 0x0FFF), 0u);
}

TEST(HashKey, EmptyTextHashesToZeroAndEveryCharacterCounts) {
    EXPECT_EQ(HashKey(L""), 0u);
    EXPECT_EQ(HashKey(nullptr), 0u);
    // 32-bit FNV-1a of the characters' four bytes each, low byte first.
    EXPECT_EQ(HashKey(L"a"), 0xF5E1D3E4u);
    EXPECT_NE(HashKey(L"Standard\r\n"), HashKey(L"Standard\r"));
    EXPECT_NE(HashKey(L"ab"), HashKey(L"ba"));
    EXPECT_NE(HashKey(L"\x10000"), HashKey(L"\x0001")) << "bytes above the lowest count";
}

TEST(HashKey, SpreadsNumberedTextsWithoutCollisions) {
    std::set<UINT> seen;
    std::set<UINT> topBits;
    for (int i = 0; i < 20000; ++i) {
        const UINT h = HashKey(std::to_wstring(i).c_str());
        seen.insert(h);
        // The top four bits, a number from 0 to 15.
        topBits.insert(h >> 28);
    }
    EXPECT_EQ(seen.size(), 20000u);
    EXPECT_EQ(topBits.size(), 16u) << "the values reach every sixteenth of the range";
}

}  // namespace

}  // namespace workcal
