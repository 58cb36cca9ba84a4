/*
 * Turns a stream of working intervals into text, CSV or JSON on standard output. Add holds one
 * interval back, and flush formats it when the next Add or Finish comes, so that Extend can still
 * move its end. The formatted text gathers in one block, which is written when it reaches kBlock
 * bytes and again at the end of Finish. The constructor writes the opening of the CSV or JSON and
 * Finish closes it, so Finish has to follow the last Add; without it the held interval and the
 * rest of the block are not written.
 */
#include "host/ZonedTimesOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/Duration.h"
#include "host/Session.h"
#include "host/TextOutput.h"
#include "platform/CivilDay.h"
#include "platform/EpochSeconds.h"

namespace workcal {

namespace {

// A threshold rather than a cap: append adds its whole text first and then compares, so a block
// may run somewhat past 65536 bytes. The constructor reserves 256 more for that.
constexpr size_t kBlock = 1 << 16;

// "Sat 2027-03-27 " of a wall-clock time.
std::string DayText(std::int64_t local) {
    const std::int64_t day = DayNumberOfEpochSeconds(local);
    return WeekdayName(static_cast<int>(civil::WeekdayOf(day)) + 1).substr(0, 3) + " " +
           IsoLocal(local).substr(0, 10) + " ";
}

// "22:00", or "22:00:30" when it has seconds.
std::string ClockText(std::int64_t local) {
    const int second = SecondOfDayOfEpochSeconds(local);
    // In 2027-03-27T22:00:30 the time starts at character 11; 8 characters give 22:00:30 and 5
    // give 22:00.
    return IsoLocal(local).substr(11, second % 60 != 0 ? 8 : 5);
}

}  // namespace

// A format other than csv or json is taken as text. The clock is kept by reference and has to
// outlive the writer.
ZonedIntervalWriter::ZonedIntervalWriter(const std::string& format, const CalendarClock& clock)
    : m_format(format == "csv" ? Format::csv : (format == "json" ? Format::json : Format::text)),
      m_clock(clock) {
    m_block.reserve(kBlock + 256);
    if (m_format == Format::csv) {
        append("start,end\n");
    } else if (m_format == Format::json) {
        append("{\"intervals\": [");
    }
}

void ZonedIntervalWriter::Add(std::chrono::sys_seconds start, std::chrono::sys_seconds end) {
    // Must come before the assignments below, since flush formats the previous interval from
    // m_start and m_end.
    flush();
    m_start = start;
    m_end = end;
    m_pending = true;
}

// The total is the caller's figure, not a sum made here, and CSV leaves it out. With no intervals
// the JSON list closes on the same line, as "intervals": [].
void ZonedIntervalWriter::Finish(long long totalSeconds) {
    flush();
    if (m_format == Format::json) {
        append((m_count > 0 ? "\n], " : "], ") + std::string("\"total_seconds\": ") +
               std::to_string(totalSeconds) + "}\n");
    } else if (m_format == Format::text) {
        append("Total " + HoursAndMinutes(totalSeconds) + " in " + std::to_string(m_count) +
               " interval" + (m_count == 1 ? "" : "s") + "\n");
    }
    write();
}

void ZonedIntervalWriter::flush() {
    if (!m_pending) {
        return;
    }
    m_pending = false;
    // Elapsed time between instants, not the difference of the clock readings: 22:00+01:00 to
    // 06:00+02:00 is 7 hours, though the clock moves on by 8.
    const long long seconds = (m_end - m_start).count();
    switch (m_format) {
        case Format::csv:
            append(m_clock.Iso(m_start) + "," + m_clock.Iso(m_end) + "\n");
            break;
        case Format::json:
            // m_count goes up only after the switch, so it is 0 for the first interval alone,
            // which gets no comma before it.
            append(std::string(m_count > 0 ? "," : "") + "\n  {\"start\": \"" +
                   m_clock.Iso(m_start) + "\", \"end\": \"" + m_clock.Iso(m_end) +
                   "\", \"seconds\": " + std::to_string(seconds) + "}");
            break;
        case Format::text: {
            const std::int64_t a = m_clock.Local(m_start);
            const std::int64_t b = m_clock.Local(m_end);
            std::string line = DayText(a) + ClockText(a) + m_clock.OffsetText(m_start) + " - ";
            std::string endText = ClockText(b) + m_clock.OffsetText(m_end);
            if (DayNumberOfEpochSeconds(a) != DayNumberOfEpochSeconds(b)) {
                endText = DayText(b) + endText;
            }
            // 26 is the width of an end with its date: 15 for "Sun 2027-03-28 ", 5 for "06:00" and
            // 6 for "+02:00". The max keeps resize from cutting an end that is longer, as one with
            // seconds can be.
            endText.resize(std::max<size_t>(endText.size(), 26), ' ');
            const std::string duration = HoursAndMinutes(seconds);
            line += endText + " " +
                    std::string(duration.size() < 6 ? 6 - duration.size() : 0, ' ') + duration +
                    "\n";
            append(line);
            break;
        }
    }
    ++m_count;
}

void ZonedIntervalWriter::append(const std::string& text) {
    m_block += text;
    if (m_block.size() >= kBlock) {
        write();
    }
}

// Output that cannot be written ends the command at once rather than after the period.
void ZonedIntervalWriter::write() {
    // Flushing each block brings out a write error now instead of leaving it in stdio's buffer. An
    // empty block passes, as fwrite then returns the 0 it is compared with.
    if (std::fwrite(m_block.data(), 1, m_block.size(), stdout) != m_block.size() ||
        std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        Fail(std::string("cannot write the output: ") + std::strerror(errno));
    }
    m_block.clear();
}

}  // namespace workcal
