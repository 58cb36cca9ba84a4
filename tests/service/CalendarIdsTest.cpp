/*
 * Checks how ids for new calendars are drawn and when a calendar may be deleted. A GUID source
 * feeds CreateGuidText, whose text NewCalendarId hashes; the hash read as a signed number becomes
 * the id, unless it is excluded or already in the set, in which case another GUID is drawn. The
 * tests replace the GUID source for the length of a scope, so the hashes are known beforehand, and
 * record message boxes instead of showing them. The closing test covers the refusals to delete and
 * their wording.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "platform/Guid.h"
#include "platform/StringHash.h"
#include "service/CalendarIds.h"
#include "support/MessageBoxRecorder.h"

namespace workcal {

namespace {

// GUIDs 00000001-1111-2222-3344-5566778899AA and so on, told apart by their first field.
GUID Numbered(DWORD first) {
    // Everything but the first field is fixed, so each number stands for exactly one text and
    // therefore one hash.
    return GUID{first, 0x1111, 0x2222, {0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA}};
}
// Hashes of their texts, worked out beforehand.
constexpr DWORD kNegativeIdGuid = 0x00000001;  // hash 3493109541: id -801857755
// The 32-bit hash read as signed: 3493109541 - 4294967296 = -801857755.
constexpr int kNegativeId = -801857755;
constexpr DWORD kPositiveIdGuid = 0x00000002;  // hash and id 862478118
// Below 2147483648, so the hash and the signed id are the same number.
constexpr int kPositiveId = 862478118;
constexpr DWORD kThirdGuid = 0x00000003;     // hash and id 1306392871
constexpr DWORD kExcludedGuid = 0x00008571;  // hash 5375: in the host's range 1..100000

// Hands out the given GUIDs in turn; 0 stands for a failed creation.
class GuidScript {
public:
    // The lambda keeps a pointer to this object, so a script must stay where it was constructed
    // while its source is installed.
    explicit GuidScript(std::deque<DWORD> firsts)
        : m_firsts(std::move(firsts)), m_source([this](GUID* g) {
              // A used-up script goes on with a valid GUID, so a draw too many shows up as the
              // unexpected id 1306392871 rather than as a read from an empty queue.
              const DWORD first = m_firsts.empty() ? kThirdGuid : m_firsts.front();
              if (!m_firsts.empty()) {
                  m_firsts.pop_front();
              }
              if (first == 0) {
                  return E_FAIL;
              }
              *g = Numbered(first);
              return S_OK;
          }) {}

private:
    // Declared before m_source, so it exists before the source can be called and outlives it on
    // destruction.
    std::deque<DWORD> m_firsts;
    ScopedGuidSource m_source;
};

std::deque<DWORD> Failures(int n) {
    return std::deque<DWORD>(static_cast<size_t>(n), 0);
}

TEST(CreateGuidText, FormatsFortyCharactersWithALowerCaseThirdGroupAndCrLf) {
    // The leading zeros and the letters in the fields make missing padding or a wrong case visible
    // in the expected text.
    ScopedGuidSource source([](GUID* g) {
        *g = GUID{0x0A1B2C3D, 0xBEEF, 0xCAFE, {0x01, 0xF2, 0x03, 0x04, 0x05, 0x06, 0x07, 0xD8}};
        return S_OK;
    });
    const CString text = CreateGuidText();
    EXPECT_EQ(Utf8FromCString(text), "{0A1B2C3D-BEEF-cafe-01F2-0304050607D8}\r\n");
    // 32 digits, 4 hyphens, 2 braces, and the CR and LF: 40.
    EXPECT_EQ(text.GetLength(), 40);
}

TEST(CreateGuidText, ASystemFailureIsShownAndGivesTheEmptyText) {
    MessageBoxRecorder messages;
    GuidScript script({0});
    EXPECT_TRUE(CreateGuidText().IsEmpty());
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"System Error creating Globally Unique ID"});
}

// S_OK alone is not enough: the GUID itself is looked at, and a zero one takes the same path as a
// failed call, with one message and an empty text.
TEST(CreateGuidText, AnAllZeroGuidIsAFailureWhateverTheResultCode) {
    MessageBoxRecorder messages;
    ScopedGuidSource zero([](GUID* g) {
        *g = GUID{};
        return S_OK;
    });
    EXPECT_TRUE(CreateGuidText().IsEmpty());
    EXPECT_EQ(messages.Count(), 1u);
}

TEST(NewCalendarId, IsTheSignedHashOfTheGuidText) {
    CCalendar set;
    {
        // The block ends this script before the next is installed, so the two sources never
        // overlap.
        GuidScript script({kPositiveIdGuid});
        EXPECT_EQ(NewCalendarId(set), kPositiveId);
    }
    GuidScript script({kNegativeIdGuid});
    EXPECT_EQ(NewCalendarId(set), kNegativeId) << "hashes with the top bit set are negative ids";
}

TEST(NewCalendarId, DrawsAgainForAnExcludedHashAndForAnIdInTheSet) {
    CCalendar set;
    set.AddNewCalendar(kNegativeId, L"Taken", false);
    MessageBoxRecorder messages;
    // Three draws: hash 5375 is excluded, -801857755 belongs to the calendar added above, and
    // 862478118 is accepted.
    GuidScript script({kExcludedGuid, kNegativeIdGuid, kPositiveIdGuid});
    EXPECT_EQ(NewCalendarId(set), kPositiveId);
    // Drawing again is silent; messages are for failed GUIDs and for giving up.
    EXPECT_EQ(messages.Count(), 0u);
    EXPECT_EQ(Utf8FromCString(set.Calendar(kNegativeId).GetName()), "Taken");
}

TEST(NewCalendarId, ShowsEveryGuidFailureAndGoesOnWhileFewerThanTenFailInARow) {
    CCalendar set;
    MessageBoxRecorder messages;
    std::deque<DWORD> script = Failures(9);
    script.push_back(kExcludedGuid);  // a GUID, though no id: the failures start counting again
    for (int i = 0; i < 9; ++i) {
        script.push_back(0);
    }
    script.push_back(kPositiveIdGuid);
    GuidScript guids(script);
    EXPECT_EQ(NewCalendarId(set), kPositiveId);
    // Nine failures on each side of the excluded GUID, each with its own message. If that GUID did
    // not reset the count, the tenth failure would have ended the search.
    EXPECT_EQ(messages.Count(), 18u);
}

TEST(NewCalendarId, GivesUpAfterTenFailedGuidsInARowAndSaysSo) {
    CCalendar set;
    MessageBoxRecorder messages;
    std::deque<DWORD> script = Failures(10);
    // Stays undrawn: the tenth failure ends the search before this usable GUID is reached.
    script.push_back(kPositiveIdGuid);
    GuidScript guids(script);
    EXPECT_EQ(NewCalendarId(set), -1);
    // Ten messages for the failures, at indexes 0 to 9, and a last one for giving up.
    ASSERT_EQ(messages.Count(), 11u);
    EXPECT_EQ(messages.Texts()[9], "System Error creating Globally Unique ID");
    EXPECT_EQ(messages.Texts()[10],
              "No new calendar id could be drawn: the system could not create a unique id.");
}

// Each draw succeeds here, so the count of failures never rises; the search needs a limit on the
// draws as well, or it would not end.
TEST(NewCalendarId, GivesUpWhenEveryDrawGivesAnIdInUse) {
    CCalendar set;
    set.AddNewCalendar(kNegativeId, L"Taken", false);
    MessageBoxRecorder messages;
    ScopedGuidSource same([](GUID* g) {
        *g = Numbered(kNegativeIdGuid);
        return S_OK;
    });
    EXPECT_EQ(NewCalendarId(set), -1);
    EXPECT_EQ(messages.Count(), 1u);
}

// Uses the real GUID source. With evenly spread hashes about half of the 200 ids are negative, so
// a run without one is practically impossible.
TEST(NewCalendarId, RandomDrawsAvoidTheExcludedValuesAndReachNegativeIds) {
    CCalendar set;
    bool negative = false;
    for (int i = 0; i < 200; ++i) {
        const int id = NewCalendarId(set);
        EXPECT_FALSE(id == 0 || id == -1 || (id >= 1 && id <= 100000)) << id;
        negative = negative || id < 0;
    }
    EXPECT_TRUE(negative);
}

TEST(IsExcludedCalendarIdHash, KeepsZeroMinusOneAndTheHostsRange) {
    struct Case {
        UINT hash;
        bool excluded;
    };
    // The pairs sit on both sides of each border. 0xFFFFFFFF is -1 as a signed id, which
    // NewCalendarId returns when it gives up, while 0xFFFFFFFE is -2 and may be used.
    for (const Case& c : {Case{0, true}, Case{1, true}, Case{100000, true}, Case{100001, false},
                          Case{0x7FFFFFFF, false}, Case{0x80000000, false}, Case{0xFFFFFFFE, false},
                          Case{0xFFFFFFFF, true}}) {
        EXPECT_EQ(IsExcludedCalendarIdHash(c.hash), c.excluded) << c.hash;
    }
}

TEST(DeleteRefusal, RefusesTheLastCalendarThenOneInUse) {
    CCalendar set;
    // The only calendar is also in use, so both reasons apply and the next check shows which one
    // comes first.
    set.AddNewCalendar(5, L"Only", true);
    EXPECT_EQ(DeleteRefusal(set, 5), CalendarDeleteRefusal::LastCalendar);
    set.AddNewCalendar(7, L"Free", false);
    EXPECT_EQ(DeleteRefusal(set, 5), CalendarDeleteRefusal::InUse);
    EXPECT_EQ(DeleteRefusal(set, 7), CalendarDeleteRefusal::None);
    EXPECT_EQ(DeleteRefusal(set, 9), CalendarDeleteRefusal::NoSuchCalendar);
    EXPECT_EQ(set.GetNumCalendars(), 2) << "asking creates no calendar";
    EXPECT_EQ(Utf8FromCString(DeleteRefusalText(CalendarDeleteRefusal::InUse)),
              "You cannot delete this calendar because\nit is either a default calendar or it is "
              "in use.");
    EXPECT_EQ(Utf8FromCString(DeleteRefusalText(CalendarDeleteRefusal::LastCalendar)),
              "You cannot delete the last calendar");
    // The two blanks inside the name must reach the question unchanged.
    EXPECT_EQ(Utf8FromCString(DeleteQuestionText(L"Night  (2)")),
              "Are you sure you want to delete this calendar:  Night  (2)");
}

}  // namespace

}  // namespace workcal
