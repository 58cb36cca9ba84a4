// The OLE Automation date conversions against the rules recorded from the platform (golden rows
// copied into tests/data by make_golden_subset.py), plus the forms the editor's time boxes feed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/CivilDay.h"
#include "platform/OleAuto.h"
#include "platform/String.h"
#include "support/TestData.h"

namespace workcal {

namespace {

// Collects mismatches so that a broken rule shows a few examples, not thousands of failures.
class Mismatches {
public:
    // Keeps the first 25 texts but counts each mismatch, so the total reported stays right when
    // the list is cut.
    void Add(const std::string& what) {
        if (m_items.size() < 25) {
            m_items.push_back(what);
        }
        ++m_count;
    }
    // Has to be called once at the end of a test: the collected mismatches are reported nowhere
    // else, and a test that left the call out would pass.
    void ExpectNone() const {
        std::string all;
        for (const std::string& item : m_items) {
            all += item + "\n";
        }
        EXPECT_EQ(m_count, 0) << all;
    }

private:
    // Holds at most 25 texts, so its size can be smaller than m_count.
    std::vector<std::string> m_items;
    int m_count = 0;
};

// The cast to unsigned makes a negative code print as the usual eight digits: -2147352571 becomes
// 0x80020005.
std::string Hex(std::int32_t hr) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08x", static_cast<unsigned>(hr));
    return buffer;
}

// Formats in US English and hands the result code back through hr. On failure it returns "-",
// which the golden rows of refused values must hold too, as the text is compared whatever the
// code.
std::string FormatDate(double value, ULONG flags, HRESULT* hr) {
    BSTR text = nullptr;
    *hr = VarBstrFromDate(value, LANG_EN_US, flags, &text);
    if (FAILED(*hr)) {
        return "-";
    }
    std::string out = Utf8FromWide(text);
    // The string belongs to the caller and has to be freed, but only after it has been copied to
    // UTF-8.
    SysFreeString(text);
    return out;
}

// The value means something only when hr is a success code.
struct ParseResult {
    HRESULT hr;
    double value;
};

// The language is fixed to US English, so the month comes first in a date whatever the machine's
// settings are. The value starts at 0.0, so a test of what a failed call leaves behind has to call
// the function itself.
ParseResult Parse(const std::wstring& text, ULONG flags = 0) {
    ParseResult r{0, 0.0};
    r.hr = VarDateFromStr(text.c_str(), LANG_EN_US, flags, &r.value);
    return r;
}

TEST(VarDateFromStr, MatchesGoldenRowsBitForBit) {
    TsvFile file("parse.tsv");
    // A guard against a cut or empty file, which would otherwise pass with hardly a comparison
    // made.
    ASSERT_GT(file.Rows().size(), 4000u);
    Mismatches mismatches;
    // One set of flags with the names of the two columns that hold its expected code and bits.
    struct Column {
        ULONG flags;
        const char* hr;
        const char* bits;
    };
    const Column columns[] = {{0, "hr_0", "bits_0"},
                              {VAR_TIMEVALUEONLY, "hr_time", "bits_time"},
                              {VAR_DATEVALUEONLY, "hr_date", "bits_date"}};
    for (const TsvRow& row : file.Rows()) {
        std::string input = TsvFile::Unescape(row["input"]);
        std::wstring wide = CStringFromUtf8(input).StdString();
        for (const Column& column : columns) {
            ParseResult r = Parse(wide, column.flags);
            std::int32_t expectedHr = HresultFrom(row[column.hr]);
            // The code is compared first, and the bits only when both sides agree on success, as a
            // refused text has no value to compare.
            if (r.hr != expectedHr) {
                mismatches.Add("'" + input + "' flags " + std::to_string(column.flags) + ": hr " +
                               Hex(r.hr) + ", expected " + Hex(expectedHr));
            } else if (SUCCEEDED(r.hr) &&
                       BitsOf(r.value) != std::stoull(row[column.bits], nullptr, 16)) {
                // Seventeen significant digits tell any two doubles apart, so a difference in the
                // last bit shows in the message.
                char buffer[64];
                std::snprintf(buffer, sizeof buffer, "%.17g", r.value);
                mismatches.Add("'" + input + "' flags " + std::to_string(column.flags) + ": " +
                               buffer + ", expected bits " + row[column.bits]);
            }
        }
        // Parses once more without flags and formats the result, which checks the two conversions
        // as a chain.
        ParseResult r = Parse(wide);
        if (SUCCEEDED(r.hr)) {
            HRESULT hr;
            std::string text = FormatDate(r.value, 0, &hr);
            if (text != row["fmt_0"]) {
                mismatches.Add("'" + input + "' formats as '" + text + "', expected '" +
                               row["fmt_0"] + "'");
            }
        }
    }
    mismatches.ExpectNone();
}

TEST(VarDateFromStr, AcceptsTheFormsTheTimeBoxesProduce) {
    struct Case {
        const wchar_t* text;
        int hour, minute, second;
    };
    // A dot separates fields just as a colon does, so 7.5 is five past seven and not half past. PM
    // adds twelve hours only below 12, so 0:30 PM is 12:30 and 12:00 PM stays noon; AM after 13:00
    // changes nothing.
    const Case cases[] = {
        {L"7:0", 7, 0, 0},
        {L"7:30 PM", 19, 30, 0},
        {L"7 :0 PM", 19, 0, 0},
        {L"7:30.5", 7, 30, 5},
        {L"12:00:00 AM", 0, 0, 0},
        {L"12:00 PM", 12, 0, 0},
        {L"0:30 PM", 12, 30, 0},
        {L"13:00 AM", 13, 0, 0},
        {L"7.5", 7, 5, 0},
        {L"  7:00  ", 7, 0, 0},
        {L"7:00PM", 19, 0, 0},
        {L"007:007", 7, 7, 0},
        {L"7 PM", 19, 0, 0},
        {L"7:00 a", 7, 0, 0},
        {L"7:00 p", 19, 0, 0},
        {L"23:59:59", 23, 59, 59},
        {L"\u00a07:05\u3000PM", 19, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8FromWide(c.text));
        ParseResult r = Parse(c.text);
        ASSERT_EQ(r.hr, S_OK);
        // Summed as hours, then minutes, then seconds. The comparison is bit for bit, and another
        // order of adding could round the last bit differently.
        double expected = c.hour / 24.0 + c.minute / 1440.0 + c.second / 86400.0;
        EXPECT_EQ(BitsOf(r.value), BitsOf(expected));
    }
}

TEST(VarDateFromStr, RejectsTextsOutsideItsGrammarAndLeavesTheOutputAlone) {
    // Several of these lie next to an accepted form: 7 alone is refused although 7 PM is read, and
    // 7:30:15.5 although 7:30.5 is. Fields out of range are refused rather than carried over, as
    // with 7:60 or 29 February 2021.
    const wchar_t* const texts[] = {
        L"",          L"7",         L"24:00",      L"7:60", L"7:00:60", L"7.",        L".5",
        L"7:30:15.5", L"AM 7:00",   L"7:00 AM PM", L"a.m.", L"noon",    L"7:00Z",     L"2/29/2021",
        L"0/1/2021",  L"3/1/10000", L"3/1",        L"7 30", L"7,5",     L"2021-03-01"};
    for (const wchar_t* text : texts) {
        SCOPED_TRACE(Utf8FromWide(text));
        // A marker that has to survive the failed call.
        double value = 1234.5;
        EXPECT_EQ(VarDateFromStr(text, LOCALE_USER_DEFAULT, 0, &value), DISP_E_TYPEMISMATCH);
        EXPECT_EQ(value, 1234.5);
    }
}

TEST(VarDateFromStr, ReadsDatesWithTwoDigitYearsAndNegativeDayCounts) {
    struct Case {
        const wchar_t* text;
        double expected;
    };
    // Two-digit years up to 49 fall in the 2000s and from 50 in the 1900s, while a year of three
    // digits is taken as written. Before day 0 the time is subtracted from the day: 29 December
    // 1899 is -1, and 18:00 makes it -1.75, not -0.25.
    const Case cases[] = {
        {L"3/1/49", static_cast<double>(civil::DayNumberOf(2049, 3, 1))},
        {L"3/1/50", static_cast<double>(civil::DayNumberOf(1950, 3, 1))},
        {L"3/1/100", static_cast<double>(civil::DayNumberOf(100, 3, 1))},
        {L"12/29/1899 6:00 AM", -1.25},
        {L"12/29/1899 18:00", -1.75},
        {L"2:30 PM 3/1/2021", 44256.0 + 14 / 24.0 + 30 / 1440.0},  // summed left to right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8FromWide(c.text));
        ParseResult r = Parse(c.text);
        ASSERT_EQ(r.hr, S_OK);
        EXPECT_EQ(r.value, c.expected);
    }
}

TEST(VarBstrFromDate, MatchesGoldenRows) {
    TsvFile file("format.tsv");
    ASSERT_GT(file.Rows().size(), 3400u);
    Mismatches mismatches;
    struct Column {
        ULONG flags;
        const char* hr;
        const char* text;
    };
    const Column columns[] = {{0, "hr_0", "text_0"},
                              {VAR_TIMEVALUEONLY, "hr_time", "text_time"},
                              {VAR_DATEVALUEONLY, "hr_date", "text_date"}};
    for (const TsvRow& row : file.Rows()) {
        // The input is rebuilt from its bits, so no decimal rounding comes between the recorded
        // value and the one tested.
        double value = DoubleFromBits(row["bits"]);
        for (const Column& column : columns) {
            if (row[column.text] == "*") {
                continue;  // a doubted answer, checked by its own test
            }
            HRESULT hr;
            std::string text = FormatDate(value, column.flags, &hr);
            if (hr != HresultFrom(row[column.hr]) || text != row[column.text]) {
                mismatches.Add(row["value"] + " flags " + std::to_string(column.flags) + ": '" +
                               text + "', expected '" + row[column.text] + "'");
            }
        }
    }
    mismatches.ExpectNone();
}

TEST(VarBstrFromDate, SplitsNegativeCountsAndRoundsToTheSecond) {
    struct Case {
        double value;
        ULONG flags;
        const char* expected;
    };
    // The whole part gives the day and the size of the fraction gives the time, also below zero.
    // For -2.9999999 the day is -2, 28 December 1899, and the time rounds up to 24:00, so the text
    // shows midnight on the 29th. For 44256.6 the fraction 0.6 is 14.4 hours, which is 2:24 PM.
    const Case cases[] = {
        {-1.25, 0, "12/29/1899 6:00:00 AM"},
        {-0.5, 0, "12:00:00 PM"},
        {-1.0000115740740741, 0, "12/29/1899 12:00:01 AM"},
        {1.99999999, 0, "1/1/1900 12:00:00 AM"},  // the carry reaches the next day
        {-2.9999999, 0, "12/29/1899 12:00:00 AM"},
        {0.999999, 0, "12:00:00 AM"},             // no date: the day part is 0
        {0.5 + 0.5 / 86400.0, 0, "12:00:01 PM"},  // half a second rounds up
        {0.5 + 0.49 / 86400.0, 0, "12:00:00 PM"},
        {1.0, 0, "12/31/1899"},
        {-657434.0, 0, "1/1/100"},
        {0.25, VAR_DATEVALUEONLY, "12/30/1899"},  // the platform's date of day 0
        {2.0, VAR_TIMEVALUEONLY, ""},             // a whole day has no time of day
        {44256.6, VAR_TIMEVALUEONLY, "2:24:00 PM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        HRESULT hr;
        EXPECT_EQ(FormatDate(c.value, c.flags, &hr), c.expected);
        EXPECT_EQ(hr, S_OK);
    }
    HRESULT hr;
    // One day before 1 January 100, the first date allowed. The upper limit, 1 January 10000, is
    // itself already outside, and a value that is not a number is refused as well.
    FormatDate(-657435.0, 0, &hr);
    EXPECT_EQ(hr, E_INVALIDARG);
    FormatDate(2958466.0, 0, &hr);
    EXPECT_EQ(hr, E_INVALIDARG);
    FormatDate(std::nan(""), 0, &hr);
    EXPECT_EQ(hr, E_INVALIDARG);
}

TEST(SystemTimeToVariantTime, MatchesGoldenRows) {
    TsvFile file("st2vt.tsv");
    ASSERT_GT(file.Rows().size(), 80u);
    Mismatches mismatches;
    for (const TsvRow& row : file.Rows()) {
        SYSTEMTIME st{};
        st.wYear = static_cast<WORD>(std::stoul(row["year"]));
        st.wMonth = static_cast<WORD>(std::stoul(row["month"]));
        st.wDay = static_cast<WORD>(std::stoul(row["day"]));
        st.wHour = static_cast<WORD>(std::stoul(row["hour"]));
        st.wMinute = static_cast<WORD>(std::stoul(row["minute"]));
        st.wSecond = static_cast<WORD>(std::stoul(row["second"]));
        st.wMilliseconds = static_cast<WORD>(std::stoul(row["ms"]));
        double value = 1234.5678;  // the golden probe's sentinel: left alone on failure
        int ret = SystemTimeToVariantTime(&st, &value);
        // The value is compared even when the call fails, so a change to the output on failure
        // counts as a mismatch.
        if (ret != std::stoi(row["ret"]) ||
            BitsOf(value) != std::stoull(row["bits"], nullptr, 16)) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%.17g", value);
            // A row has no input text to quote, so the message gives its line in the data file.
            mismatches.Add("line " + std::to_string(row.Line()) + ": ret " + std::to_string(ret) +
                           " value " + buffer + ", expected " + row["d"]);
        }
    }
    mismatches.ExpectNone();
}

TEST(VariantTimeToSystemTime, MatchesGoldenRows) {
    TsvFile file("vt2st.tsv");
    ASSERT_GT(file.Rows().size(), 190u);
    Mismatches mismatches;
    for (const TsvRow& row : file.Rows()) {
        SYSTEMTIME st;
        // Fills all the fields before the call. They are compared whatever the call returns, so a
        // field that it leaves unwritten shows up as this number.
        const WORD unwritten = 61166;
        st.wYear = st.wMonth = st.wDay = st.wHour = st.wMinute = st.wSecond = st.wMilliseconds =
            st.wDayOfWeek = unwritten;
        int ret = VariantTimeToSystemTime(DoubleFromBits(row["bits"]), &st);
        // Result and fields are joined into one text, so that a single comparison covers them all
        // and the message shows the whole moment.
        std::string got = std::to_string(ret) + " " + std::to_string(st.wYear) + "-" +
                          std::to_string(st.wMonth) + "-" + std::to_string(st.wDay) + " " +
                          std::to_string(st.wHour) + ":" + std::to_string(st.wMinute) + ":" +
                          std::to_string(st.wSecond) + "." + std::to_string(st.wMilliseconds) +
                          " dow " + std::to_string(st.wDayOfWeek);
        std::string expected = row["ret"] + " " + row["year"] + "-" + row["month"] + "-" +
                               row["day"] + " " + row["hour"] + ":" + row["minute"] + ":" +
                               row["second"] + "." + row["ms"] + " dow " + row["dayofweek"];
        if (got != expected) {
            mismatches.Add(row["value"] + ": " + got + ", expected " + expected);
        }
    }
    mismatches.ExpectNone();
}

// A value a hair below 1 January 10000 would round up into a year no date has; it is the last
// second of 31 December 9999 instead, so that its fields and its text stay in range.
TEST(VariantTimeToSystemTime, AValueJustBelowTheUpperBoundStaysIn9999) {
    // The second value lies 0.00000579 days, about 0.5003 seconds, before the bound, so plain
    // rounding already gives 23:59:59. The other two are closer, the last being the largest double
    // below the bound, and would round up to midnight.
    for (double value : {2958465.9999999902, 2958465.99999421, std::nextafter(2958466.0, 0.0)}) {
        SCOPED_TRACE(value);
        SYSTEMTIME st{};
        ASSERT_TRUE(VariantTimeToSystemTime(value, &st));
        // Weekdays count from 0 for Sunday, so 5 is a Friday.
        EXPECT_TRUE(st.wYear == 9999 && st.wMonth == 12 && st.wDay == 31 && st.wHour == 23 &&
                    st.wMinute == 59 && st.wSecond == 59 && st.wDayOfWeek == 5);
        HRESULT hr;
        EXPECT_EQ(FormatDate(value, 0, &hr), "12/31/9999 11:59:59 PM");
        EXPECT_EQ(FormatDate(value, VAR_DATEVALUEONLY, &hr), "12/31/9999");
        EXPECT_EQ(FormatDate(value, VAR_TIMEVALUEONLY, &hr), "11:59:59 PM");
    }
}

// Whatever the conversion writes, the parser reads back to the same date and time to the second
// (those of the parts the text shows): near both ends of the range, around midnights, and at
// random over the whole range.
TEST(VarBstrFromDate, EveryTextItWritesParsesBack) {
    std::vector<double> values;
    for (double edge :
         {-657434.0, -657434.5, -657435.0, 0.0, 1.0, -1.0, 44256.0, 2958465.0, 2958466.0}) {
        double v = edge;
        for (int i = 0; i < 40; ++i) {
            // Steps to the neighbouring double on the side of zero, forty times from each edge.
            // The edge 0.0 has no such neighbour and just adds zeros.
            v = std::nextafter(v, 0.0);
            values.push_back(v);
        }
        // Offsets in days: 5.787e-6 is just under half a second, where the rounding turns, and
        // 1.1574e-5 just under a whole one.
        for (double offset : {1e-9, 1e-7, 5e-6, 5.787e-6, 1.1574e-5}) {
            values.push_back(edge - offset);
            values.push_back(edge + offset);
        }
    }
    // A fixed seed, so that a failure can be repeated with the same values.
    std::mt19937_64 random(20260101);
    std::uniform_real_distribution<double> anyDate(kOleDateLowerBound, kOleDateUpperBound);
    for (int i = 0; i < 200000; ++i) {
        values.push_back(anyDate(random));
    }
    auto dateOf = [](const SYSTEMTIME& st) { return std::tuple(st.wYear, st.wMonth, st.wDay); };
    auto timeOf = [](const SYSTEMTIME& st) { return std::tuple(st.wHour, st.wMinute, st.wSecond); };
    Mismatches mismatches;
    for (double value : values) {
        // Time-only texts are not part of the loop: a whole day such as 2.0 gives an empty text
        // there, which the parser refuses.
        for (ULONG flags : {0u, static_cast<ULONG>(VAR_DATEVALUEONLY)}) {
            HRESULT hr;
            const std::string text = FormatDate(value, flags, &hr);
            if (FAILED(hr)) {
                continue;  // out of range: no text at all
            }
            const ParseResult back = Parse(CStringFromUtf8(text).GetString());
            SYSTEMTIME written{};
            SYSTEMTIME read{};
            // The original value goes through the same conversion to fields as the one read back,
            // so both are rounded alike. A part is compared only if the text shows it: 44256.6
            // written as a date alone has no colon, and its 14:24 is not expected back.
            const bool same =
                back.hr == S_OK && VariantTimeToSystemTime(value, &written) &&
                VariantTimeToSystemTime(back.value, &read) &&
                (text.find('/') == std::string::npos || dateOf(written) == dateOf(read)) &&
                (text.find(':') == std::string::npos || timeOf(written) == timeOf(read));
            if (!same) {
                char buffer[32];
                std::snprintf(buffer, sizeof buffer, "%.17g", value);
                mismatches.Add(std::string(buffer) + " flags " + std::to_string(flags) + ": '" +
                               text + "' does not read back");
            }
        }
    }
    mismatches.ExpectNone();
}

// Every day from 1 January 100 to 31 December 9999: fields to day count and back, the counts
// consecutive and the weekdays cycling.
TEST(SystemTimeToVariantTime, EveryDayOfTheRangeRoundTrips) {
    // The day count of 1 January 100. It runs on over months and years without being set again, so
    // a skipped or doubled day would put the following dates off as well.
    double expected = -657434.0;
    // Below zero while no weekday is known: the first day's is taken as converted, and the later
    // ones have to follow from it.
    int expectedWeekday = -1;
    for (int year = 100; year <= 9999; ++year) {
        for (int month = 1; month <= 12; ++month) {
            int days = static_cast<int>(civil::DaysInMonth(year, static_cast<unsigned>(month)));
            for (int day = 1; day <= days; ++day) {
                SYSTEMTIME st{};
                st.wYear = static_cast<WORD>(year);
                st.wMonth = static_cast<WORD>(month);
                st.wDay = static_cast<WORD>(day);
                double value = 0;
                ASSERT_TRUE(SystemTimeToVariantTime(&st, &value));
                ASSERT_EQ(value, expected) << year << "-" << month << "-" << day;
                SYSTEMTIME back{};
                ASSERT_TRUE(VariantTimeToSystemTime(value, &back));
                // A whole day count has to come back as exactly midnight, with no stray second
                // from rounding.
                ASSERT_TRUE(back.wYear == year && back.wMonth == month && back.wDay == day &&
                            back.wHour == 0 && back.wMinute == 0 && back.wSecond == 0)
                    << year << "-" << month << "-" << day;
                if (expectedWeekday >= 0) {
                    ASSERT_EQ(back.wDayOfWeek, expectedWeekday);
                }
                // After Saturday, 6, the count goes back to 0.
                expectedWeekday = (back.wDayOfWeek + 1) % 7;
                expected += 1.0;
            }
        }
    }
    // The loop adds one more after the last day, so the last count checked is one less: that of 31
    // December 9999.
    EXPECT_EQ(expected - 1.0, 2958465.0);
}

}  // namespace

}  // namespace workcal
