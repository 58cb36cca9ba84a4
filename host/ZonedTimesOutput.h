// The intervals of `workcal times` for a calendar with a time zone: instants written on the
// calendar's clock with their offsets (or in UTC), as they come from the walk.
#pragma once

#include <string>

#include "host/CalendarClock.h"
#include "service/InstantSink.h"

namespace workcal {

// Writes each interval when the next begins or the walk ends (the walk may still extend the last
// one): "Sat 2027-03-27 22:00+01:00 - Sun 2027-03-28 06:00+02:00    7:00" a line, a CSV line
// "start,end", or a JSON object per interval; the text goes out in blocks.
class ZonedIntervalWriter final : public CInstantSink {
public:
    ZonedIntervalWriter(const std::string& format, const CalendarClock& clock);

    void Add(std::chrono::sys_seconds start, std::chrono::sys_seconds end) override;
    void Extend(std::chrono::sys_seconds end) override { m_end = end; }

    // Writes the last interval and the total working time of the period.
    void Finish(long long totalSeconds);

private:
    enum class Format { text, csv, json };

    void flush();
    void append(const std::string& text);
    void write();

    const Format m_format;
    const CalendarClock& m_clock;
    bool m_pending = false;
    std::chrono::sys_seconds m_start{};
    std::chrono::sys_seconds m_end{};
    long long m_count = 0;
    std::string m_block;
};

}  // namespace workcal
