// The POSIX TZ rules that compiled zone files state for the years after their last stored
// change: what is read and refused, and the switches they give, checked against the C library
// reading the same text as its TZ.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CivilDay.h"
#include "platform/EpochSeconds.h"
#include "platform/PosixZoneRule.h"
#include "support/CLibraryZone.h"
#include "support/ZonePrinters.h"

namespace workcal {

namespace {

using zone::OffsetChange;
using zone::PosixZoneRule;

struct RuleCase {
    const char* text;
    std::int32_t standard;  // seconds east of UTC
    std::int32_t daylight;  // == standard: no daylight saving time
};

// Rules of the zones under test and of the forms that zone files use.
const RuleCase kRules[] = {
    {"CET-1CEST,M3.5.0,M10.5.0/3", 3600, 7200},              // Europe/Berlin
    {"EST5EDT,M3.2.0,M11.1.0", -18000, -14400},              // America/New_York
    {"NST3:30NDT,M3.2.0,M11.1.0", -12600, -9000},            // America/St_Johns
    {"IST-1GMT0,M10.5.0,M3.5.0/1", 3600, 0},                 // Europe/Dublin: negative
    {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", 37800, 39600},  // Australia/Lord_Howe
    {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", -7200, -3600},       // America/Nuuk: time -1
    {"EET-2EEST,M3.4.4/50,M10.4.4/50", 7200, 10800},         // Asia/Gaza: time 50 h
    {"<-04>4<-03>,M9.1.6/24,M4.1.6/24", -14400, -10800},     // America/Santiago
    {"IST-2IDT,M3.4.4/26,M10.5.0", 7200, 10800},             // Asia/Jerusalem
    {"<+0545>-5:45", 20700, 20700},                          // Asia/Kathmandu
    {"<-03>3", -10800, -10800},                              // America/Sao_Paulo
    {"UTC0", 0, 0},
    {"EST5EDT4,J60/2,J300/2", -18000, -14400},  // Julian days, 29 Feb not counted
    {"EST5EDT,59/2,299/2", -18000, -14400},     // zero-based days, counted
};
// Daylight saving time all year: it ends at the very instant it starts again.
constexpr const char* kAllYear = "EST5EDT,0/0,J365/25";

TEST(PosixZoneRule, ReadsTheOffsetsOfEachForm) {
    for (const RuleCase& c : kRules) {
        SCOPED_TRACE(c.text);
        std::string reason;
        const auto rule = PosixZoneRule::Parse(c.text, &reason);
        ASSERT_TRUE(rule.has_value()) << reason;
        EXPECT_EQ(rule->StandardOffset(), c.standard);
        EXPECT_EQ(rule->DaylightOffset(), c.daylight);
        EXPECT_EQ(rule->HasDaylightSaving(), c.standard != c.daylight);
    }
}

TEST(PosixZoneRule, RefusesWhatIsNoRuleAndSaysWhere) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"", "expected the standard time's name at character 1"},
        {"CE-1", "expected the standard time's name at character 3"},
        {"CET", "expected the standard time's offset at character 4"},
        {"CET-1CEST", "it names daylight saving time but not when it starts at character 10"},
        {"CET-1CEST,M3.5.0", "expected a ',' before the end of daylight saving time"},
        {"CET-1CEST,M13.5.0,M10.5.0", "expected a date (Jn, n or Mm.w.d)"},
        {"CET-1CEST,M3.6.0,M10.5.0", "expected a date (Jn, n or Mm.w.d)"},
        {"CET-1CEST,J0,M10.5.0", "expected a date (Jn, n or Mm.w.d)"},
        {"CET-1CEST,M3.5.0/168,M10.5.0", "expected a time of day"},
        {"CET-25", "expected the standard time's offset"},
        {"<+1>-1", "expected the standard time's name"},
        {"CET-1 ", "expected the daylight saving time's name at character 6"},
        {"CET-1CEST,M3.5.0,M10.5.0/3x", "unexpected text after the rule"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string reason;
        EXPECT_FALSE(PosixZoneRule::Parse(c.text, &reason).has_value());
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_EQ(reason.rfind("not a time zone rule (", 0), 0u) << reason;
    }
}

// The switches of 2000 to 2100 against the C library given the same rule as its TZ (glibc reads
// a TZ that names no file as a rule).
TEST(PosixZoneRule, SwitchesAsTheCLibraryReadsTheSameRule) {
    const std::int64_t from = EpochSecondsOf(civil::DayNumberOf(2000, 1, 1));
    const std::int64_t to = EpochSecondsOf(civil::DayNumberOf(2101, 1, 1));
    for (const RuleCase& c : kRules) {
        SCOPED_TRACE(c.text);
        const auto rule = PosixZoneRule::Parse(c.text);
        ASSERT_TRUE(rule.has_value());
        const CLibraryZone clib = CLibraryZone::OfRule(c.text);
        std::vector<OffsetChange> changes;
        EXPECT_EQ(rule->ChangesBetween(from, to, changes), clib.OffsetAt(from));
        std::vector<CLibraryZone::Change> expected = clib.Changes(from, to);
        std::vector<CLibraryZone::Change> got;
        for (const OffsetChange& change : changes) {
            got.push_back({change.instant, change.offsetAfter});
            ASSERT_EQ(rule->OffsetAt(change.instant - 1), clib.OffsetAt(change.instant - 1));
            ASSERT_EQ(rule->OffsetAt(change.instant), change.offsetAfter);
        }
        EXPECT_EQ(got, expected);
    }
}

TEST(PosixZoneRule, DaylightSavingTimeAllYearIsNoChange) {
    const auto rule = PosixZoneRule::Parse(kAllYear);
    ASSERT_TRUE(rule.has_value());
    std::vector<OffsetChange> changes;
    const std::int64_t from = EpochSecondsOf(civil::DayNumberOf(2030, 6, 1));
    EXPECT_EQ(rule->ChangesBetween(from, from + 20 * 366 * 86400LL, changes), -14400);
    EXPECT_EQ(changes, std::vector<OffsetChange>{});
    EXPECT_EQ(rule->OffsetAt(EpochSecondsOf(civil::DayNumberOf(2031, 1, 1), 5 * 3600)), -14400);
}

TEST(PosixZoneRule, KnownSwitches) {
    const auto berlin = PosixZoneRule::Parse("CET-1CEST,M3.5.0,M10.5.0/3");
    const auto dublin = PosixZoneRule::Parse("IST-1GMT0,M10.5.0,M3.5.0/1");
    const auto lordHowe = PosixZoneRule::Parse("<+1030>-10:30<+11>-11,M10.1.0,M4.1.0");
    ASSERT_TRUE(berlin && dublin && lordHowe);
    auto at = [](int y, unsigned m, int d, int h, int mi = 0) {
        return EpochSecondsOf(civil::DayNumberOf(y, m, d), h * 3600 + mi * 60);
    };
    std::vector<OffsetChange> changes;
    // 2038, past what the compiled files store: 28 March and 31 October at 01:00 UTC.
    berlin->ChangesBetween(at(2038, 1, 1, 0), at(2039, 1, 1, 0), changes);
    EXPECT_EQ(changes,
              (std::vector<OffsetChange>{{at(2038, 3, 28, 1), 7200}, {at(2038, 10, 31, 1), 3600}}));
    // Dublin's winter is its "daylight saving time", an hour behind its summer.
    changes.clear();
    dublin->ChangesBetween(at(2038, 1, 1, 0), at(2039, 1, 1, 0), changes);
    EXPECT_EQ(changes,
              (std::vector<OffsetChange>{{at(2038, 3, 28, 1), 3600}, {at(2038, 10, 31, 1), 0}}));
    // Lord Howe: half an hour, at 02:00 local both ways.
    changes.clear();
    lordHowe->ChangesBetween(at(2039, 1, 1, 0), at(2040, 1, 1, 0), changes);
    EXPECT_EQ(changes, (std::vector<OffsetChange>{{at(2039, 4, 3, 2) - 39600, 37800},
                                                  {at(2039, 10, 2, 2) - 37800, 39600}}));
}

}  // namespace

}  // namespace workcal
