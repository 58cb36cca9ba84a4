// The system's zone database, one zone at a time: the only code that sees the library behind it.
//
// Today that library is Howard Hinnant's date library as Debian builds it (libdate-tz, built
// with USE_OS_TZDB: it reads the compiled zone files of the system's tzdata in
// /usr/share/zoneinfo and has no code that downloads anything; CMake refuses a build of it that
// would, and ZoneDatabase.cpp asserts it). When the compiler's <chrono> has time zones
// (std::chrono::locate_zone), ZoneDatabase.cpp alone is rewritten over it; this header stays.
//
// The date library answers from what a compiled zone file stores: its changes of offset up to
// its last stored one (2037 in Debian's files) and, after that, the offset of that last change
// for ever. What the file says of the later years is its footer, a POSIX TZ rule
// ("CET-1CEST,M3.5.0,M10.5.0/3"); a ZoneSource applies that rule after the last stored change,
// as the C library does, so Berlin still changes its clocks in 2038.
//
// A ZoneSource never changes once opened, so any number of threads may read it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/OffsetChange.h"
#include "platform/PosixZoneRule.h"

namespace workcal {

namespace zonedb {

class ZoneSource {
public:
    // The zone `name` ("Europe/Berlin"); null, with the reason in `reason`, when the database
    // has no zone of that name or cannot be read.
    static std::shared_ptr<const ZoneSource> Open(const std::string& name,
                                                  std::string* reason = nullptr);

    const std::string& Name() const { return m_name; }

    // The offset in force at `instant` (seconds east of UTC): the database's own answer for
    // one instant.
    std::int32_t OffsetAt(std::int64_t instant) const;
    // The changes of offset at instants strictly between `from` and `to`, ascending, appended to
    // `out` (a change of the zone's name for its time or of its daylight-saving flag that keeps
    // the offset is none); the offset in force at `from` is returned.
    // REQUIRES: from <= to, both within the platform's years (100 to 9999) and a little beyond.
    std::int32_t ChangesBetween(std::int64_t from, std::int64_t to,
                                std::vector<zone::OffsetChange>& out) const;

    // The instant of the last change that the zone's file stores, after which its rule holds;
    // nothing when the file states no rule for the later years (its last offset then holds).
    std::optional<std::int64_t> RuleFrom() const;

private:
    ZoneSource() = default;

    std::string m_name;
    const void* m_zone = nullptr;  // the library's zone, which lives as long as the process
    std::optional<zone::PosixZoneRule> m_rule;  // the file's rule for after its stored changes
    std::int64_t m_ruleFrom = 0;                // the last stored change, when there is a rule
};

// The folder of compiled zone files that the database reads.
std::string ZoneFolder();
// The tzdata release of those files ("2026f"), as the folder's tzdata.zi states it; empty when
// it does not say.
std::string DatabaseVersion();
// The names of the database's zones, sorted.
std::vector<std::string> ZoneNames();

}  // namespace zonedb

}  // namespace workcal
