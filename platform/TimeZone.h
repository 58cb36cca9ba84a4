// A time zone of the system's zone database, by its IANA name ("Europe/Berlin"): the zone of a
// zoned calendar, whose shifts are wall-clock times of each date in it.
//
// Locate finds a zone once per process and shares it; a TimeZone never changes, so any number
// of threads may use it. It answers per instant and per wall-clock time anywhere in the
// platform's years (100 to 9999), and gives the flat tables (platform/ZoneTable.h) that walks
// through dates read instead of asking the database per date. Instants and wall-clock times are
// whole seconds since 1970-01-01 00:00 (platform/EpochSeconds.h), as int64 or as
// std::chrono::sys_seconds / local_seconds.
//
// Behind it is platform/ZoneDatabase.h, the one place that sees the library holding the zone
// database; this interface is the same whichever library that is (a <chrono> with
// std::chrono::locate_zone may replace today's).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ZoneTable.h"

namespace workcal {

namespace zonedb {
class ZoneSource;
}

namespace zone {

class TimeZone {
public:
    // The zone named `name`, exactly as the database spells it ("Europe/Berlin", "UTC",
    // "America/Argentina/Buenos_Aires"); null, with the reason in `reason` (a sentence for the
    // user, naming the zone meant when only the letter case differs), when there is no such zone
    // or the database cannot be read. "localtime", the machine's own setting, names no zone.
    static std::shared_ptr<const TimeZone> Locate(const std::string& name,
                                                  std::string* reason = nullptr);

    const std::string& Name() const;

    // A table that covers every wall-clock time of the years first..last (kept within the
    // platform's years 100 to 9999) and every instant within two days of them. The table of
    // the common years is built when the zone is located and shared; another is built per call,
    // at a cost of about a microsecond per change of offset it holds.
    std::shared_ptr<const ZoneTable> Table(int firstYear, int lastYear) const;
    // The shared table of the common years, kCommonFirstYear..kCommonLastYear.
    const ZoneTable& CommonYears() const { return *m_common; }
    static constexpr int kCommonFirstYear = 1900;
    static constexpr int kCommonLastYear = 2200;

    // The offset in force at `instant`, seconds east of UTC.
    std::int32_t OffsetAt(std::int64_t instant) const;
    // The wall-clock time the zone's clocks show at `instant`.
    std::int64_t ToLocal(std::int64_t instant) const { return instant + OffsetAt(instant); }
    // The instants at which the zone's clocks show `local` (see LocalInstants).
    LocalInstants FromLocal(std::int64_t local) const;

    std::int32_t OffsetAt(std::chrono::sys_seconds instant) const {
        return OffsetAt(instant.time_since_epoch().count());
    }
    std::chrono::local_seconds ToLocal(std::chrono::sys_seconds instant) const {
        return std::chrono::local_seconds{
            std::chrono::seconds{ToLocal(instant.time_since_epoch().count())}};
    }
    LocalInstants FromLocal(std::chrono::local_seconds local) const {
        return FromLocal(local.time_since_epoch().count());
    }

    // For Locate: a zone of the database and its table of the common years.
    TimeZone(std::shared_ptr<const zonedb::ZoneSource> source,
             std::shared_ptr<const ZoneTable> common);

private:
    std::shared_ptr<const zonedb::ZoneSource> m_source;
    std::shared_ptr<const ZoneTable> m_common;
};

// The zone database itself: the folder of compiled zone files it reads (the system's tzdata,
// /usr/share/zoneinfo; nothing is ever downloaded), the tzdata release of those files ("2026f",
// empty when they do not say), and the names of its zones, sorted.
std::string ZoneDatabaseFolder();
std::string ZoneDatabaseVersion();
std::vector<std::string> ZoneNames();

}  // namespace zone

}  // namespace workcal
