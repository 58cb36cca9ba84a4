// A zone's UTC offsets as the C library reads them, localtime_r with TZ set: an answer for the
// zone tests that shares no code with the library's zone database (glibc reads the compiled zone
// files and their footer rule itself).
//
// TZ is process-wide: a CLibraryZone sets it (and calls tzset) whenever another zone was set
// last, so the tests that use it run on one thread.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace workcal {

class CLibraryZone {
public:
    struct Change {
        std::int64_t instant;  // seconds since 1970-01-01T00:00:00Z
        std::int32_t offsetAfter;
        bool operator==(const Change&) const = default;
    };

    // The zone of that name, read from its compiled file.
    explicit CLibraryZone(std::string name) : m_name(std::move(name)), m_tz(":" + m_name) {}
    // The zone that a POSIX TZ rule ("CET-1CEST,M3.5.0,M10.5.0/3") states.
    static CLibraryZone OfRule(const std::string& rule) { return CLibraryZone(rule, rule); }

    const std::string& Name() const { return m_name; }

    // Seconds east of UTC at `instant`.
    std::int32_t OffsetAt(std::int64_t instant) const {
        select();
        const auto t = static_cast<std::time_t>(instant);
        std::tm fields{};
        EXPECT_NE(localtime_r(&t, &fields), nullptr) << m_name << " at " << instant;
        return static_cast<std::int32_t>(fields.tm_gmtoff);
    }

    // The changes of offset in (from, to): found an hour at a time, then to the second by
    // bisection (a zone that changed twice within one hour and back would go unseen; none does).
    std::vector<Change> Changes(std::int64_t from, std::int64_t to) const {
        std::vector<Change> changes;
        std::int32_t before = OffsetAt(from);
        for (std::int64_t t = from; t < to;) {
            const std::int64_t next = std::min(t + 3600, to);
            if (OffsetAt(next) == before) {
                t = next;
                continue;
            }
            std::int64_t lo = t;  // offset `before` at lo, another one at hi
            std::int64_t hi = next;
            while (hi - lo > 1) {
                const std::int64_t mid = lo + (hi - lo) / 2;
                (OffsetAt(mid) == before ? lo : hi) = mid;
            }
            before = OffsetAt(hi);
            changes.push_back({hi, before});
            t = hi;
        }
        return changes;
    }

private:
    CLibraryZone(std::string name, std::string tz) : m_name(std::move(name)), m_tz(std::move(tz)) {}

    void select() const {
        static std::string selected;
        if (selected != m_tz) {
            setenv("TZ", m_tz.c_str(), 1);
            tzset();
            selected = m_tz;
        }
    }

    std::string m_name;
    std::string m_tz;  // the value of TZ that selects it
};

}  // namespace workcal
