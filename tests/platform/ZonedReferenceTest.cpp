// The brute-force reference of zoned working time (support/ZonedReference.h) on the cases whose
// answers are known by hand, and against the zone tables near every switch of the zones under
// test: two ways to the same instants that share no code.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/CivilDay.h"
#include "platform/EpochSeconds.h"
#include "platform/TimeZone.h"
#include "support/ZonePrinters.h"
#include "support/ZonedReference.h"

namespace workcal {

namespace {

constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 86400;

std::int64_t At(int y, unsigned m, int d, int h = 0, int mi = 0) {
    return EpochSecondsOf(civil::DayNumberOf(y, m, d), h * kHour + mi * 60);
}

// The same shifts on every date.
ShiftsOfDate Every(std::vector<SecondShift> shifts) {
    return [shifts](std::int64_t) { return shifts; };
}

// The shifts on one date only.
ShiftsOfDate On(int y, unsigned m, int d, std::vector<SecondShift> shifts) {
    const std::int64_t day = civil::DayNumberOf(y, m, d);
    return [day, shifts](std::int64_t dayNumber) {
        return dayNumber == day ? shifts : std::vector<SecondShift>{};
    };
}

constexpr int H(int hours, int minutes = 0) {
    return hours * 3600 + minutes * 60;
}

TEST(ZonedReference, KnownCases) {
    const struct {
        const char* name;
        const char* zone;
        ShiftsOfDate shifts;
        std::int64_t from;
        std::int64_t to;
        InstantIntervals expected;
    } cases[] = {
        // A 22:00-06:00 night in Berlin (22:00-24:00, then the next date's 00:00-06:00) lasts
        // 7 h on the night the clocks go forward and 9 h on the night they go back.
        {"night, forward",
         "Europe/Berlin",
         Every({{H(0), H(6)}, {H(22), H(24)}}),
         At(2027, 3, 27, 12),
         At(2027, 3, 28, 12),
         {{At(2027, 3, 27, 21), At(2027, 3, 28, 4)}}},
        {"night, back",
         "Europe/Berlin",
         Every({{H(0), H(6)}, {H(22), H(24)}}),
         At(2027, 10, 30, 12),
         At(2027, 10, 31, 12),
         {{At(2027, 10, 30, 20), At(2027, 10, 31, 5)}}},
        // A shift that starts in the repeated hour covers it whole, from its earlier instant.
        {"start repeated",
         "Europe/Berlin",
         On(2027, 10, 31, {{H(2, 30), H(8)}}),
         At(2027, 10, 30),
         At(2027, 11, 2),
         {{At(2027, 10, 31, 0, 30), At(2027, 10, 31, 7)}}},
        // One that ends in it ends at its later instant.
        {"end repeated",
         "Europe/Berlin",
         On(2027, 10, 31, {{H(0), H(2, 30)}}),
         At(2027, 10, 30),
         At(2027, 11, 2),
         {{At(2027, 10, 30, 22), At(2027, 10, 31, 1, 30)}}},
        // A time inside the skipped hour falls at the switch.
        {"end skipped",
         "Europe/Berlin",
         On(2027, 3, 28, {{H(0), H(2, 30)}}),
         At(2027, 3, 27),
         At(2027, 3, 30),
         {{At(2027, 3, 27, 23), At(2027, 3, 28, 1)}}},
        {"inside skipped",
         "Europe/Berlin",
         On(2027, 3, 28, {{H(2), H(2, 59)}}),
         At(2027, 3, 27),
         At(2027, 3, 30),
         {}},
        // 24:00 is the next date's 00:00, which Sao Paulo skipped on 15 October 2017.
        {"24:00 skipped",
         "America/Sao_Paulo",
         On(2017, 10, 14, {{H(20), H(24)}}),
         At(2017, 10, 13),
         At(2017, 10, 17),
         {{At(2017, 10, 14, 23), At(2017, 10, 15, 3)}}},
        // Apia skipped 30 December 2011: no work on it.
        {"date skipped",
         "Pacific/Apia",
         Every({{H(8), H(17)}}),
         At(2011, 12, 29, 12),
         At(2011, 12, 31, 12),
         {{At(2011, 12, 29, 18), At(2011, 12, 30, 3)},
          {At(2011, 12, 30, 18), At(2011, 12, 31, 3)}}},
        // Lord Howe goes back half an hour: an 8-hour day lasts 8.5 h.
        {"half an hour",
         "Australia/Lord_Howe",
         On(2027, 4, 4, {{H(0), H(8)}}),
         At(2027, 4, 2),
         At(2027, 4, 6),
         {{At(2027, 4, 3, 13), At(2027, 4, 3, 21, 30)}}},
        // The period cuts.
        {"cut",
         "Asia/Kolkata",
         Every({{H(9), H(17)}}),
         At(2027, 6, 1, 5),
         At(2027, 6, 1, 8),
         {{At(2027, 6, 1, 5), At(2027, 6, 1, 8)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CLibraryZone clib(c.zone);
        const ZonedReference reference(clib, c.from - 3 * kDay, c.to + 3 * kDay);
        EXPECT_EQ(reference.Intervals(c.shifts, c.from, c.to), c.expected);
    }
    const CLibraryZone berlin("Europe/Berlin");
    const ZonedReference march(berlin, At(2027, 3, 20), At(2027, 4, 5));
    EXPECT_EQ(march.WorkingSeconds(Every({{H(0), H(6)}, {H(22), H(24)}}), At(2027, 3, 27, 12),
                                   At(2027, 3, 28, 12)),
              7 * kHour);
}

// Near every switch of 2000 to 2040 in the zones under test, the reference's first instant at
// which the clocks show a local time (or later), and its first instant from which they never
// show an earlier one, are the zone table's earliest and latest instants of that local time.
TEST(ZonedReference, AgreesWithTheZoneTablesNearEverySwitch) {
    for (const char* name : {"Europe/Berlin", "America/New_York", "America/St_Johns",
                             "Asia/Kathmandu", "Australia/Lord_Howe", "Europe/Dublin",
                             "America/Sao_Paulo", "Pacific/Apia", "Africa/Casablanca"}) {
        SCOPED_TRACE(name);
        std::string reason;
        const auto zone = zone::TimeZone::Locate(name, &reason);
        ASSERT_NE(zone, nullptr) << reason;
        const auto table = zone->Table(2000, 2040);
        const CLibraryZone clib(name);
        for (std::size_t i = 0; i < table->Transitions().size(); ++i) {
            const std::int64_t t = table->Transitions()[i];
            if (t < At(2000, 1, 2) || t > At(2040, 12, 30)) {
                continue;
            }
            const std::int32_t a = table->Offsets()[i];
            const std::int32_t b = table->Offsets()[i + 1];
            const ZonedReference reference(clib, t - 30 * kHour, t + 30 * kHour);
            for (std::int64_t local = t + std::min(a, b) - kHour;
                 local <= t + std::max(a, b) + kHour; local += 60) {
                const zone::LocalInstants at = table->FromLocal(local);
                ASSERT_EQ(reference.EarliestAt(local), at.earliest) << "local " << local;
                ASSERT_EQ(reference.LatestAt(local), at.latest) << "local " << local;
            }
        }
    }
}

}  // namespace

}  // namespace workcal
