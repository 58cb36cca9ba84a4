// The holiday import of files of about a megabyte, each beside libical's parse of the same text
// in the same run (the part of the work no cap can take away): common files (one event a date,
// yearly rules) and files made to keep an import busy (rules every minute, rules whose parts
// never meet, events over the whole range of dates, rules with many exceptions). The import of
// any of them, read or refused, is to stay within a few seconds; the label says which it was.
#include <benchmark/benchmark.h>
#include <libical/ical.h>

#include <functional>
#include <string>

#include "interchange/HolidayImport.h"

namespace workcal {

namespace {

constexpr size_t kFileBytes = 1 << 20;

std::string Event(int uid, const std::string& lines) {
    return "BEGIN:VEVENT\r\nUID:" + std::to_string(uid) + "\r\nDTSTAMP:20260101T000000Z\r\n" +
           lines + "END:VEVENT\r\n";
}

// A calendar of events made by `make` until it holds about a megabyte.
std::string MegabyteOf(const std::function<std::string(int)>& make) {
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n";
    for (int i = 0; text.size() < kFileBytes - 200; ++i) {
        text += Event(i, make(i));
    }
    return text + "END:VCALENDAR\r\n";
}

std::string Two(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

struct File {
    const char* name;
    std::function<std::string()> text;
};

const File kFiles[] = {
    {"one_date_each",
     [] {
         return MegabyteOf([](int i) {
             return "SUMMARY:Day " + std::to_string(i) + "\r\nDTSTART;VALUE=DATE:2026" +
                    Two(1 + i % 12) + Two(1 + i % 28) + "\r\n";
         });
     }},
    {"yearly_rules_since_1970",
     [] {
         return MegabyteOf([](int i) {
             return "SUMMARY:Holiday\r\nDTSTART;VALUE=DATE:1970" + Two(1 + i % 12) +
                    Two(1 + i % 28) + "\r\nRRULE:FREQ=YEARLY\r\n";
         });
     }},
    {"yearly_nth_weekday_rules",
     [] {
         return MegabyteOf([](int i) {
             return "DTSTART;VALUE=DATE:2000" + Two(1 + i % 12) +
                    "01\r\nRRULE:FREQ=YEARLY;BYMONTH=" + std::to_string(1 + i % 12) +
                    ";BYDAY=" + std::to_string(1 + i % 4) + "MO\r\n";
         });
     }},
    {"ten_minutely_rules",
     [] {
         std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n";
         for (int i = 0; i < 10; ++i) {
             text += Event(i, "DTSTART:20260101T000000\r\nRRULE:FREQ=MINUTELY\r\n");
         }
         return text + "END:VCALENDAR\r\n";
     }},
    {"monthly_rules_that_never_meet",
     [] {
         return MegabyteOf([](int) {
             std::string days;
             for (int d = -31; d <= -1; ++d) {
                 days += std::to_string(d) + (d < -1 ? "," : "");
             }
             return "DTSTART;VALUE=DATE:20260101\r\nRRULE:FREQ=MONTHLY;BYMONTHDAY=" + days +
                    ";BYSETPOS=60\r\n";
         });
     }},
    {"events_over_all_dates",
     [] {
         return MegabyteOf([](int) {
             return std::string("DTSTART;VALUE=DATE:01000101\r\nDURATION:P4000000D\r\n");
         });
     }},
    {"daily_rules_with_exceptions",
     [] {
         return MegabyteOf([](int i) {
             std::string lines = "DTSTART;VALUE=DATE:20260101\r\nRRULE:FREQ=DAILY\r\n";
             for (int k = 0; k < 40; ++k) {
                 lines +=
                     "EXDATE;VALUE=DATE:2026" + Two(1 + (i + k) % 12) + Two(1 + k % 28) + "\r\n";
             }
             return lines;
         });
     }},
    {"hourly_rules_without_their_saturdays",
     [] {
         return MegabyteOf([](int) {
             return std::string(
                 "DTSTART:20260101T080000\r\nRRULE:FREQ=HOURLY;INTERVAL=3\r\n"
                 "EXRULE:FREQ=WEEKLY;BYDAY=SA;BYHOUR=8,11,14,17,20,23\r\n");
         });
     }},
};

struct Period {
    const char* name;
    CivilDate first, last;
};
const Period kPeriods[] = {{"2026", {2026, 1, 1}, {2026, 12, 31}},
                           {"all_dates", {100, 1, 1}, {9999, 12, 31}}};

void BM_Import(benchmark::State& state, const File& file, const Period& period) {
    const std::string text = file.text();
    bool read = false;
    std::string reason;
    for (auto _ : state) {
        HolidayDates holidays;
        ICalendarError error;
        read = ReadHolidayDates(text, period.first, period.last, holidays, error);
        reason = error.reason;
        benchmark::DoNotOptimize(holidays);
    }
    state.SetLabel(read ? "read" : "refused: " + reason.substr(0, 48));
    state.counters["MiB"] = static_cast<double>(text.size()) / (1 << 20);
}

// The baseline: libical's parse of the same text, and nothing more.
void BM_LibicalParse(benchmark::State& state, const File& file) {
    const std::string text = file.text();
    icalerror_set_errors_are_fatal(0);
    for (auto _ : state) {
        icalcomponent* root = icalparser_parse_string(text.c_str());
        benchmark::DoNotOptimize(root);
        if (root != nullptr) {
            icalcomponent_free(root);
        }
    }
    state.counters["MiB"] = static_cast<double>(text.size()) / (1 << 20);
}

const bool kRegistered = [] {
    for (const File& file : kFiles) {
        benchmark::RegisterBenchmark((std::string("BM_LibicalParse/") + file.name).c_str(),
                                     BM_LibicalParse, file)
            ->Unit(benchmark::kMillisecond);
        for (const Period& period : kPeriods) {
            benchmark::RegisterBenchmark(
                (std::string("BM_Import/") + file.name + "/" + period.name).c_str(), BM_Import,
                file, period)
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

}  // namespace

}  // namespace workcal

using namespace workcal;

BENCHMARK_MAIN();
