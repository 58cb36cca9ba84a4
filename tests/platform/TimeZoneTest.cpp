// Time zones of the system's zone database, around every switch from 2000 to 2040 in ten zones
// that between them have every kind of switch: the zone tables against the C library
// (localtime_r with TZ set) and against the date library's own per-instant answers, local times
// to instants and back, skipped and repeated times, regular and irregular dates; and how the
// database is found, named and refused.
#include <gtest/gtest.h>

#include <date/tz.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/EpochSeconds.h"
#include "platform/File.h"
#include "platform/TimeZone.h"
#include "platform/ZoneDatabase.h"
#include "support/CLibraryZone.h"
#include "support/ZonePrinters.h"
#include "support/ZoneRuns.h"

namespace workcal {

// The tests read the date library as the zone database does: Debian's build, over the system's
// compiled zone files, with no code that downloads.
static_assert(USE_OS_TZDB == 1 && HAS_REMOTE_API == 0 && AUTO_DOWNLOAD == 0);

namespace {

using zone::LocalInstants;
using zone::TimeZone;
using zone::ZoneCursor;
using zone::ZoneTable;

constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 86400;

std::int64_t At(int y, unsigned m, int d, int h = 0, int mi = 0, int s = 0) {
    return EpochSecondsOf(civil::DayNumberOf(y, m, d), h * kHour + mi * 60 + s);
}

const std::int64_t kFrom = At(2000, 1, 1);
const std::int64_t kTo = At(2041, 1, 1);

// Berlin and New York: the usual switches; St John's: -3:30; Kolkata: +5:30 and none;
// Kathmandu: +5:45; Lord Howe: half an hour; Dublin: "daylight saving time" in winter; Sao Paulo:
// switches at midnight, none since 2019; Apia: a date skipped, a switch of a day; Casablanca:
// back an hour for Ramadan, then none.
const char* const kZones[] = {"Europe/Berlin",    "America/New_York",  "America/St_Johns",
                              "Asia/Kolkata",     "Asia/Kathmandu",    "Australia/Lord_Howe",
                              "Europe/Dublin",    "America/Sao_Paulo", "Pacific/Apia",
                              "Africa/Casablanca"};

std::shared_ptr<const TimeZone> Located(const std::string& name) {
    std::string reason;
    auto zone = TimeZone::Locate(name, &reason);
    EXPECT_NE(zone, nullptr) << name << ": " << reason;
    return zone;
}

std::vector<CLibraryZone::Change> ChangesOf(const ZoneTable& table, std::int64_t from,
                                            std::int64_t to) {
    std::vector<CLibraryZone::Change> changes;
    for (std::size_t i = 0; i < table.Transitions().size(); ++i) {
        if (table.Transitions()[i] > from && table.Transitions()[i] < to) {
            changes.push_back({table.Transitions()[i], table.Offsets()[i + 1]});
        }
    }
    return changes;
}

class ZoneSwitches : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        m_zone = Located(GetParam());
        ASSERT_NE(m_zone, nullptr);
        m_table = m_zone->Table(2000, 2040);
        m_changes = m_clib.Changes(kFrom, kTo);
    }

    // The offset before change i.
    std::int32_t before(std::size_t i) const {
        return i == 0 ? m_clib.OffsetAt(kFrom) : m_changes[i - 1].offsetAfter;
    }

    CLibraryZone m_clib{GetParam()};
    std::shared_ptr<const TimeZone> m_zone;
    std::shared_ptr<const ZoneTable> m_table;
    std::vector<CLibraryZone::Change> m_changes;  // 2000 to 2040, as the C library reads them
};

TEST_P(ZoneSwitches, TheTableHoldsTheCLibrarysChangesAndOffsets) {
    EXPECT_EQ(ChangesOf(*m_table, kFrom, kTo), m_changes);
    EXPECT_EQ(m_table->OffsetAt(kFrom), m_clib.OffsetAt(kFrom));
    ZoneCursor cursor(*m_table);
    for (const CLibraryZone::Change& change : m_changes) {
        for (std::int64_t t : {change.instant - 1, change.instant, change.instant + 1}) {
            ASSERT_EQ(m_table->OffsetAt(t), m_clib.OffsetAt(t)) << t;
            ASSERT_EQ(cursor.OffsetAt(t), m_clib.OffsetAt(t)) << t;
            ASSERT_EQ(m_zone->OffsetAt(t), m_clib.OffsetAt(t)) << t;
            ASSERT_EQ(m_zone->OffsetAt(AsSysSeconds(t)), m_clib.OffsetAt(t)) << t;
        }
    }
    std::mt19937_64 rng(1);
    for (int i = 0; i < 3000; ++i) {
        const std::int64_t t = kFrom + static_cast<std::int64_t>(rng() % (kTo - kFrom));
        ASSERT_EQ(m_table->OffsetAt(t), m_clib.OffsetAt(t)) << t;
    }
}

// Up to its last stored change (2037) the date library answers per instant what the table says;
// after it the library keeps that change's offset for ever, where the zone file's rule (and the
// C library) go on switching, and the table follows the rule.
TEST_P(ZoneSwitches, TheTableAgreesWithTheDateLibraryAsFarAsItStoresChanges) {
    const date::time_zone* library = date::locate_zone(GetParam());
    const date::sys_info last = library->get_info(date::sys_seconds{std::chrono::seconds{kTo}});
    const std::int64_t lastStored = std::max(kFrom, last.begin.time_since_epoch().count());
    auto libraryOffset = [&](std::int64_t t) {
        return library->get_info(date::sys_seconds{std::chrono::seconds{t}}).offset.count();
    };
    for (std::int64_t t = kFrom; t < lastStored;) {
        const date::sys_info info = library->get_info(date::sys_seconds{std::chrono::seconds{t}});
        for (std::int64_t probe :
             {t, t + 1, (t + std::min(info.end.time_since_epoch().count(), kTo)) / 2}) {
            ASSERT_EQ(m_table->OffsetAt(probe), libraryOffset(probe)) << probe;
        }
        t = info.end.time_since_epoch().count();
    }
    ASSERT_EQ(m_table->OffsetAt(lastStored), libraryOffset(lastStored));
    const std::optional<std::int64_t> ruleFrom = zonedb::ZoneSource::Open(GetParam())->RuleFrom();
    ASSERT_TRUE(ruleFrom.has_value()) << "every zone here states a rule for the later years";
    EXPECT_EQ(*ruleFrom, last.begin.time_since_epoch().count());
}

// Every local time near each switch, minute by minute (and a second either side of the
// switch's own times), against the C library's offsets: the instants at which it occurs, or the
// switch when it is skipped.
TEST_P(ZoneSwitches, LocalTimesNearEverySwitchMapToTheirInstants) {
    ZoneCursor cursor(*m_table);
    for (std::size_t i = 0; i < m_changes.size(); ++i) {
        const std::int64_t t = m_changes[i].instant;
        const std::int32_t a = before(i);
        const std::int32_t b = m_changes[i].offsetAfter;
        std::vector<std::int64_t> locals;
        for (std::int64_t local = t + std::min(a, b) - 2 * kHour;
             local <= t + std::max(a, b) + 2 * kHour; local += 60) {
            locals.push_back(local);
        }
        for (std::int64_t edge : {t + a, t + b}) {
            locals.insert(locals.end(), {edge - 1, edge, edge + 1});
        }
        for (std::int64_t local : locals) {
            // The instants at which the C library's clocks show `local`: it shows a local time
            // at instant local - o when its offset there is o.
            std::set<std::int64_t> at;
            for (std::int32_t o : {a, b}) {
                if (m_clib.OffsetAt(local - o) == o) {
                    at.insert(local - o);
                }
            }
            const LocalInstants expected =
                at.empty() ? LocalInstants{LocalInstants::Kind::skipped, t, t}
                           : LocalInstants{at.size() == 1 ? LocalInstants::Kind::once
                                                          : LocalInstants::Kind::repeated,
                                           *at.begin(), *at.rbegin()};
            ASSERT_EQ(m_table->FromLocal(local), expected) << "local " << local << " near " << t;
            ASSERT_EQ(cursor.FromLocal(local), expected) << "local " << local;
            ASSERT_EQ(m_zone->FromLocal(local), expected) << "local " << local;
            ASSERT_EQ(m_zone->FromLocal(AsLocalSeconds(local)), expected);
        }
    }
}

// Instant -> local -> instants gives the instant back (as the earlier or the later one of a
// repeated time), and a local time that occurs maps back to itself.
TEST_P(ZoneSwitches, InstantsRoundTripThroughLocalTime) {
    std::vector<std::int64_t> instants;
    for (const CLibraryZone::Change& change : m_changes) {
        for (std::int64_t t = change.instant - kDay; t <= change.instant + kDay; t += 15 * 60) {
            instants.push_back(t);
        }
        instants.insert(instants.end(), {change.instant - 1, change.instant});
    }
    std::mt19937_64 rng(2);
    for (int i = 0; i < 2000; ++i) {
        instants.push_back(kFrom + static_cast<std::int64_t>(rng() % (kTo - kFrom)));
    }
    for (std::int64_t t : instants) {
        const std::int64_t local = m_table->ToLocal(t);
        ASSERT_EQ(local, t + m_clib.OffsetAt(t));
        ASSERT_EQ(EpochSecondsOf(m_zone->ToLocal(AsSysSeconds(t))), local);
        const LocalInstants back = m_table->FromLocal(local);
        ASSERT_NE(back.kind, LocalInstants::Kind::skipped) << t;
        ASSERT_TRUE(back.earliest == t || back.latest == t) << t;
        ASSERT_EQ(m_table->ToLocal(back.earliest), local);
        ASSERT_EQ(m_table->ToLocal(back.latest), local);
    }
}

// Every date of 2000 to 2040: regular (one offset for 00:00 through 24:00) unless a switch
// touches one of its times; skipped when none of its times occurs.
TEST_P(ZoneSwitches, DatesAreRegularUnlessASwitchTouchesThem) {
    // The local times each switch makes irregular: from the lower to the higher of its two
    // local times (the skipped or the repeated ones).
    auto touched = [&](std::int64_t dayStart) {
        for (std::size_t i = 0; i < m_changes.size(); ++i) {
            const std::int64_t t = m_changes[i].instant;
            const std::int64_t lo = t + std::min(before(i), m_changes[i].offsetAfter);
            const std::int64_t hi = t + std::max(before(i), m_changes[i].offsetAfter);
            if (lo <= dayStart + kDay && hi > dayStart) {
                return true;
            }
        }
        return false;
    };
    std::vector<std::int64_t> irregular;
    std::vector<std::optional<std::int32_t>> offsets;
    ZoneCursor cursor(*m_table);
    const std::int64_t firstDay = civil::DayNumberOf(2000, 1, 2);
    const std::int64_t lastDay = civil::DayNumberOf(2040, 12, 30);
    for (std::int64_t day = firstDay; day <= lastDay; ++day) {
        const std::int64_t dayStart = EpochSecondsOf(day);
        std::optional<std::int32_t> expected;
        if (!touched(dayStart)) {
            // The offset o at which the clocks show the date's 00:00: the C library's offset at
            // instant dayStart - o is o.
            std::int32_t o = m_clib.OffsetAt(dayStart);
            for (int i = 0; i < 3; ++i) {
                o = m_clib.OffsetAt(dayStart - o);
            }
            expected = o;
        } else {
            irregular.push_back(day);
        }
        ASSERT_EQ(m_table->DayOffset(day), expected) << day;
        ASSERT_EQ(cursor.DayOffset(day), expected) << day;
        offsets.push_back(expected);
    }
    ExpectRuns(*m_table, firstDay, offsets);
    std::vector<std::int64_t> listed;
    for (std::int64_t day : m_table->IrregularDays()) {
        if (day >= firstDay && day <= lastDay) {
            listed.push_back(day);
        }
    }
    EXPECT_EQ(listed, irregular);
    // Of these zones only Apia skipped a date, 30 December 2011.
    std::vector<std::int64_t> skipped;
    for (std::int64_t day : m_table->SkippedDays()) {
        if (day >= firstDay && day <= lastDay) {
            skipped.push_back(day);
        }
    }
    EXPECT_EQ(skipped, std::string(GetParam()) == "Pacific/Apia"
                           ? std::vector<std::int64_t>{civil::DayNumberOf(2011, 12, 30)}
                           : std::vector<std::int64_t>{});
}

INSTANTIATE_TEST_SUITE_P(TenZones, ZoneSwitches, testing::ValuesIn(kZones),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '/', '_');
                             return name;
                         });

TEST(TimeZone, KnownSwitchesOfTheZonesUnderTest) {
    const struct {
        const char* zone;
        std::int64_t local;
        LocalInstants expected;
    } cases[] = {
        // Berlin, 28 March 2027: 02:00 to 03:00 CET never shows; 02:30 falls at the switch.
        {"Europe/Berlin",
         At(2027, 3, 28, 2, 30),
         {LocalInstants::Kind::skipped, At(2027, 3, 28, 1), At(2027, 3, 28, 1)}},
        {"Europe/Berlin",
         At(2027, 3, 28, 3),
         {LocalInstants::Kind::once, At(2027, 3, 28, 1), At(2027, 3, 28, 1)}},
        // 31 October 2027: 02:30 shows twice, in summer time and in winter time.
        {"Europe/Berlin",
         At(2027, 10, 31, 2, 30),
         {LocalInstants::Kind::repeated, At(2027, 10, 31, 0, 30), At(2027, 10, 31, 1, 30)}},
        // Lord Howe goes back half an hour: 01:30 to 02:00 shows twice.
        {"Australia/Lord_Howe",
         At(2027, 4, 4, 1, 45),
         {LocalInstants::Kind::repeated, At(2027, 4, 3, 14, 45), At(2027, 4, 3, 15, 15)}},
        // Dublin's winter is "daylight saving time": it still goes back in October.
        {"Europe/Dublin",
         At(2027, 10, 31, 1, 30),
         {LocalInstants::Kind::repeated, At(2027, 10, 31, 0, 30), At(2027, 10, 31, 1, 30)}},
        // Apia went from -10 to +14 as 29 December 2011 ended: nothing of the 30th showed.
        {"Pacific/Apia",
         At(2011, 12, 30, 12),
         {LocalInstants::Kind::skipped, At(2011, 12, 30, 10), At(2011, 12, 30, 10)}},
        // Sao Paulo went forward at midnight: 00:30 of 15 October 2017 never showed.
        {"America/Sao_Paulo",
         At(2017, 10, 15, 0, 30),
         {LocalInstants::Kind::skipped, At(2017, 10, 15, 3), At(2017, 10, 15, 3)}},
        // and no longer switches: 2027 is -3 all year.
        {"America/Sao_Paulo",
         At(2027, 11, 7, 0, 30),
         {LocalInstants::Kind::once, At(2027, 11, 7, 3, 30), At(2027, 11, 7, 3, 30)}},
        // Kathmandu, +5:45.
        {"Asia/Kathmandu",
         At(2027, 6, 1, 12),
         {LocalInstants::Kind::once, At(2027, 6, 1, 6, 15), At(2027, 6, 1, 6, 15)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        auto zone = Located(c.zone);
        ASSERT_NE(zone, nullptr);
        EXPECT_EQ(zone->FromLocal(c.local), c.expected);
    }
}

// After 2037 the date library (over Debian's compiled files) keeps one offset for ever; the
// zone file's rule, which the C library follows, goes on switching, and so does the zone.
TEST(TimeZone, PastTheFilesLastStoredChangeItsRuleHolds) {
    auto berlin = Located("Europe/Berlin");
    ASSERT_NE(berlin, nullptr);
    const std::int64_t summer2039 = At(2039, 7, 1, 12);
    EXPECT_EQ(date::locate_zone("Europe/Berlin")
                  ->get_info(date::sys_seconds{std::chrono::seconds{summer2039}})
                  .offset.count(),
              3600);
    EXPECT_EQ(berlin->OffsetAt(summer2039), 7200);
    EXPECT_EQ(berlin->FromLocal(At(2039, 3, 27, 2, 30)).kind, LocalInstants::Kind::skipped);
}

// Far from the common years the zone answers as the C library does: before 1900 from its stored
// changes (local mean time), up to 9999 by the file's rule.
TEST(TimeZone, AnswersAnywhereInThePlatformsYears) {
    for (const char* name : {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe"}) {
        SCOPED_TRACE(name);
        auto zone = Located(name);
        ASSERT_NE(zone, nullptr);
        const CLibraryZone clib(name);
        for (int year : {1850, 1893, 2250, 2500, 5000, 9999}) {
            for (std::int64_t t = At(year, 1, 1); t < At(year, 12, 31); t += 7 * kDay + 3 * kHour) {
                ASSERT_EQ(zone->OffsetAt(t), clib.OffsetAt(t)) << year << " " << t;
                const LocalInstants back = zone->FromLocal(zone->ToLocal(t));
                ASSERT_TRUE(back.earliest == t || back.latest == t) << t;
            }
            const std::shared_ptr<const ZoneTable> table = zone->Table(year, year);
            EXPECT_EQ(ChangesOf(*table, At(year, 1, 1), At(year + 1, 1, 1) - 1),
                      clib.Changes(At(year, 1, 1), At(year + 1, 1, 1) - 1));
        }
    }
}

// A table covers the years asked for (kept to the platform's), with a day to spare either side;
// the common years' table is shared.
TEST(TimeZone, TablesCoverTheirYearsAndTheCommonYearsAreShared) {
    auto zone = Located("Europe/Berlin");
    ASSERT_NE(zone, nullptr);
    const struct {
        int first;
        int last;
        bool common;
    } cases[] = {
        {2000, 2099, true},
        {TimeZone::kCommonFirstYear, TimeZone::kCommonLastYear, true},
        {2150, TimeZone::kCommonLastYear + 1, false},
        {TimeZone::kCommonFirstYear - 1, 2000, false},
        {2190, 2300, false},
        {100, 100, false},
        {9999, 9999, false},
        {-5, 20000, false},  // kept to 100 .. 9999
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        const auto table = zone->Table(c.first, c.last);
        EXPECT_EQ(table.get() == &zone->CommonYears(), c.common);
        const int first = std::clamp(c.first, 100, 9999);
        const int last = std::clamp(c.last, 100, 9999);
        EXPECT_LE(table->CoveredFrom(), At(first, 1, 1) - kDay);
        EXPECT_GE(table->CoveredTo(), At(last + 1, 1, 1) + kDay);
        EXPECT_LE(table->FirstCoveredDay(), civil::DayNumberOf(first, 1, 1));
        EXPECT_GE(table->LastCoveredDay(), civil::DayNumberOf(last, 12, 31));
    }
    EXPECT_EQ(TimeZone::Locate("Europe/Berlin"), zone);  // one per name
    EXPECT_EQ(zone->Name(), "Europe/Berlin");
}

TEST(TimeZone, ANameThatIsNoZoneIsRefusedWithTheReason) {
    const struct {
        std::string name;
        const char* reason;
    } cases[] = {
        {"Mars/Olympus",
         "no time zone is named \"Mars/Olympus\" (time zones are named as in the "
         "zone database, such as \"Europe/Berlin\" or \"America/New_York\")"},
        {"europe/berlin",
         "no time zone is named \"europe/berlin\" (did you mean \"Europe/Berlin\"?)"},
        {"", "no time zone is named \"\""},
        {"Europe/../Europe/Berlin", "no time zone is named \"Europe/../Europe/Berlin\""},
        {"../../etc/passwd", "no time zone is named \"../../etc/passwd\""},
        {"/usr/share/zoneinfo/UTC", "no time zone is named \"/usr/share/zoneinfo/UTC\""},
        {"Europe/Berlin ", "no time zone is named \"Europe/Berlin \""},
        {std::string("Europe/Berlin\n\x01", 15),
         "no time zone is named \"Europe/Berlin\\x0A\\x01\""},
        {"posixrules", "no time zone is named \"posixrules\""},
        {"tzdata.zi", "no time zone is named \"tzdata.zi\""},
        {"localtime", "\"localtime\" is this machine's own setting, not the name of a time zone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        EXPECT_EQ(TimeZone::Locate(c.name, &reason), nullptr);
        EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
    }
    // Names of every kind the database has.
    for (const char* name : {"UTC", "Etc/GMT+5", "America/Argentina/Buenos_Aires", "US/Eastern",
                             "America/Port-au-Prince", "EST5EDT"}) {
        EXPECT_NE(Located(name), nullptr);
    }
}

std::string FileText(const std::string& path) {
    std::string text;
    EXPECT_TRUE(ReadFile(path, &text)) << path;
    return text;
}

// The zone database is the system's tzdata: the date library is Debian's build, which reads the
// compiled files of /usr/share/zoneinfo (asserted above, and by cmake), its zones are those
// files, and nothing in this process can download a zone database.
TEST(TimeZoneDatabase, ReadsTheSystemsTzdataAndNeverDownloads) {
    EXPECT_EQ(zone::ZoneDatabaseFolder(), "/usr/share/zoneinfo");
    const std::vector<std::string> names = zone::ZoneNames();
    EXPECT_GT(names.size(), 300u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    for (const std::string& name : names) {
        ASSERT_EQ(FileText("/usr/share/zoneinfo/" + name).rfind("TZif", 0), 0u) << name;
    }
    // Every zone that tzdata's own table lists is there.
    std::istringstream table(FileText("/usr/share/zoneinfo/zone1970.tab"));
    int listed = 0;
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::string codes, coordinates, name;
        fields >> codes >> coordinates >> name;
        EXPECT_TRUE(std::binary_search(names.begin(), names.end(), name)) << name;
        ++listed;
    }
    EXPECT_GT(listed, 300);
    // The release those files are of.
    const std::string version = zone::ZoneDatabaseVersion();
    EXPECT_EQ(FileText("/usr/share/zoneinfo/tzdata.zi").rfind("# version " + version + "\n", 0), 0u)
        << version;
    EXPECT_EQ(version.size(), 5u) << version;  // "2026f"
    // Having located zones and answered for them, the process has the date library loaded and
    // no network library with which it could fetch a database.
    ASSERT_NE(Located("Europe/Berlin"), nullptr);
    const std::string maps = FileText("/proc/self/maps");
    EXPECT_NE(maps.find("libdate-tz.so"), std::string::npos);
    EXPECT_EQ(maps.find("libcurl"), std::string::npos);
}

}  // namespace

}  // namespace workcal
