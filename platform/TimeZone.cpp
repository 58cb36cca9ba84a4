/*
 * Turns a zone name into a shared, unchanging object that answers offset and wall-clock questions.
 * Locate opens the database source and builds the table of the common years under one lock; later
 * queries read that table without locking. Beyond it, a single instant is asked of the source,
 * while a wall-clock time or a span of years gets a table built for that call.
 */
#include "platform/TimeZone.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/CivilDay.h"
#include "platform/DateConstants.h"
#include "platform/EpochSeconds.h"
#include "platform/ZoneDatabase.h"

namespace workcal {

namespace zone {

namespace {

// Offsets stay within a day of UTC, so two days around a span of local dates hold all of their
// instants.
constexpr std::int64_t kMargin = 2 * 86400;

std::int64_t StartOfYear(int year) {
    return EpochSecondsOf(civil::DayNumberOf(year, 1, 1));
}

int YearOf(std::int64_t seconds) {
    return civil::CivilOf(DayNumberOfEpochSeconds(seconds)).year;
}

std::shared_ptr<const ZoneTable> BuildTable(const zonedb::ZoneSource& source, int firstYear,
                                            int lastYear) {
    firstYear = std::clamp(firstYear, kOleDateFirstYear, kOleDateLastYear);
    lastYear = std::clamp(lastYear, firstYear, kOleDateLastYear);
    const std::int64_t from = StartOfYear(firstYear) - kMargin;
    // For 1900 to 2200 the table runs from 30 December 1899 to 3 January 2201, both at 00:00.
    const std::int64_t to = StartOfYear(lastYear + 1) + kMargin;
    std::vector<OffsetChange> changes;
    const std::int32_t first = source.ChangesBetween(from, to, changes);
    return std::make_shared<const ZoneTable>(from, to, first, changes);
}

}  // namespace

TimeZone::TimeZone(std::shared_ptr<const zonedb::ZoneSource> source,
                   std::shared_ptr<const ZoneTable> common)
    : m_source(std::move(source)), m_common(std::move(common)) {}

std::shared_ptr<const TimeZone> TimeZone::Locate(const std::string& name, std::string* reason) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const TimeZone>> located;
    // Held through opening and building, so threads asking for the same zone at once share one
    // object.
    std::lock_guard<std::mutex> lock(mutex);
    if (auto it = located.find(name); it != located.end()) {
        return it->second;
    }
    std::shared_ptr<const zonedb::ZoneSource> source = zonedb::ZoneSource::Open(name, reason);
    // A failure is not remembered: the next call tries again and gets its reason anew.
    if (!source) {
        return nullptr;
    }
    // Must come before the next statement, which moves `source` away.
    auto common = BuildTable(*source, kCommonFirstYear, kCommonLastYear);
    auto zone = std::make_shared<const TimeZone>(std::move(source), std::move(common));
    located.emplace(name, zone);
    return zone;
}

const std::string& TimeZone::Name() const {
    return m_source->Name();
}

std::shared_ptr<const ZoneTable> TimeZone::Table(int firstYear, int lastYear) const {
    firstYear = std::clamp(firstYear, kOleDateFirstYear, kOleDateLastYear);
    // Raised to firstYear before the test below: 2300 to 2150 would otherwise pass it and get a
    // table without 2300.
    lastYear = std::clamp(lastYear, firstYear, kOleDateLastYear);
    if (firstYear >= kCommonFirstYear && lastYear <= kCommonLastYear) {
        return m_common;
    }
    return BuildTable(*m_source, firstYear, lastYear);
}

std::int32_t TimeZone::OffsetAt(std::int64_t instant) const {
    if (m_common->Covers(instant)) {
        return m_common->OffsetAt(instant);
    }
    return m_source->OffsetAt(instant);
}

LocalInstants TimeZone::FromLocal(std::int64_t local) const {
    // The instants of `local` lie within a day of it.
    if (m_common->Covers(local - 86400) && m_common->Covers(local + 86400)) {
        return m_common->FromLocal(local);
    }
    // Wall-clock seconds read as if UTC give the local year; the neighbouring years bring in
    // switches around New Year, so 2250 builds 2249 to 2251.
    const int year = YearOf(local);
    return BuildTable(*m_source, year - 1, year + 1)->FromLocal(local);
}

std::string ZoneDatabaseFolder() {
    return zonedb::ZoneFolder();
}

std::string ZoneDatabaseVersion() {
    return zonedb::DatabaseVersion();
}

std::vector<std::string> ZoneNames() {
    return zonedb::ZoneNames();
}

}  // namespace zone

}  // namespace workcal
